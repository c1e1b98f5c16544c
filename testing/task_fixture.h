// Test support for the judge's commands on small task folders: a scratch
// folder holding TASK/ with two tests, the kit's own solutions copied in,
// and a TMPDIR of its own that must be left empty.
#ifndef SUSPECTS_TESTING_TASK_FIXTURE_H
#define SUSPECTS_TESTING_TASK_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/run_program.h"

namespace kit_testing {

// Suspect 1 is the robber. / Suspect 1 is honest, 3 and 5 are robbers.
inline const std::string ExampleN3 = "3\r\n0\r\n1\r\n1\r\n";
inline const std::string TestN5 = "5\r\n1\r\n1\r\n0\r\n1\r\n0\r\n";

inline size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

class TaskFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(TempDir());
    std::filesystem::permissions(TempDir(), std::filesystem::perms::all);
    Write("task/tests/01-n3-example", ExampleN3);
    Write("task/tests/02-n5", TestN5);
  }
  // No run may leave a build, sandbox or scratch folder behind.
  void TearDown() override { EXPECT_TRUE(std::filesystem::is_empty(TempDir())) << "scratch folders left"; }

  std::string TempDir() const { return dir_.PathOf("tmp"); }
  std::string TaskDir() const { return dir_.PathOf("task"); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(dir_.PathOf(name)).parent_path());
    dir_.Write(name, bytes);
  }
  // A solution of the kit's own task (KIT_TASK_DIR), copied under solutions/.
  void CopyKitSolution(const std::string& from, const std::string& to) const {
    Write("task/solutions/" + to, kit_testing::ReadFileBytes(std::string(KIT_TASK_DIR) + "/solutions/" + from));
  }
  void WriteProgram(const std::string& name, const std::string& bytes) const {
    Write(name, bytes);
    std::filesystem::permissions(dir_.PathOf(name), std::filesystem::perms(0755));
  }

  kit_testing::ScratchDir dir_;
};

}  // namespace kit_testing

#endif

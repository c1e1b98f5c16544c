// Test support for runs of the judge: a scratch folder to run it in, with
// a TMPDIR of its own that every run must leave empty, and two small tests.
#ifndef SUSPECTS_TESTING_JUDGE_FIXTURE_H
#define SUSPECTS_TESTING_JUDGE_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/run_program.h"

namespace kit_testing {

// Suspect 1 is the robber. / Suspect 1 is honest, 3 and 5 are robbers.
inline const std::string ExampleN3 = "3\r\n0\r\n1\r\n1\r\n";
inline const std::string TestN5 = "5\r\n1\r\n1\r\n0\r\n1\r\n0\r\n";

class JudgeScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(TempDir());
    std::filesystem::permissions(TempDir(), std::filesystem::perms::all);
  }
  // No run may leave a build, sandbox or scratch folder behind.
  void TearDown() override { EXPECT_TRUE(std::filesystem::is_empty(TempDir())) << "scratch folders left"; }

  std::string TempDir() const { return dir_.PathOf("tmp"); }
  // A file under the scratch folder, with the folders it needs.
  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(dir_.PathOf(name)).parent_path());
    dir_.Write(name, bytes);
  }
  void WriteProgram(const std::string& name, const std::string& bytes) const {
    Write(name, bytes);
    std::filesystem::permissions(dir_.PathOf(name), std::filesystem::perms(0755));
  }
  // A run of the judge with these arguments: no standard input, and
  // TMPDIR the fixture's.
  RunOptions JudgeOptions(const std::vector<std::string>& args) const {
    RunOptions options;
    options.args = args;
    options.stdin_null = true;
    options.env = {"TMPDIR=" + TempDir()};
    return options;
  }

  ScratchDir dir_;
};

}  // namespace kit_testing

#endif

// Test support for the judge's commands on small task folders: the judge's
// scratch folder holding TASK/ with two tests, and the kit's own solutions
// copied in (from KIT_TASK_DIR, which the test defines).
#ifndef SUSPECTS_TESTING_TASK_FIXTURE_H
#define SUSPECTS_TESTING_TASK_FIXTURE_H

#include <string>

#include "testing/judge_fixture.h"
#include "testing/run_program.h"

namespace kit_testing {

inline size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

class TaskFolderTest : public JudgeScratchTest {
 protected:
  void SetUp() override {
    JudgeScratchTest::SetUp();
    Write("task/tests/01-n3-example", ExampleN3);
    Write("task/tests/02-n5", TestN5);
  }

  std::string TaskDir() const { return dir_.PathOf("task"); }
  // A solution of the kit's own task, copied under solutions/.
  void CopyKitSolution(const std::string& from, const std::string& to) const {
    Write("task/solutions/" + to, ReadFileBytes(std::string(KIT_TASK_DIR) + "/solutions/" + from));
  }
};

}  // namespace kit_testing

#endif

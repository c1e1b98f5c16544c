// A test set: a folder whose files are the tests, run in name order.
#ifndef SUSPECTS_TOOLS_JUDGE_TEST_FOLDER_H
#define SUSPECTS_TOOLS_JUDGE_TEST_FOLDER_H

#include <string>
#include <vector>

#include "tools/judge/test_file.h"

namespace judge {

struct TestCase {
  std::string name;   // the file's name
  std::string bytes;  // its content, copied as Input.Txt
  TestSize size;
};

// Every file in dir but those whose names begin with ".", sorted by name.
// Throws UsageError for a missing or empty folder, an entry that is not a
// file and a file that cannot be read.
std::vector<TestCase> LoadTestSet(const std::string& dir);

}  // namespace judge

#endif

// A test set: a folder whose files are the tests, run in name order, each
// read as the grader reads "Input.Txt".
#ifndef SUSPECTS_TOOLS_JUDGE_TEST_FOLDER_H
#define SUSPECTS_TOOLS_JUDGE_TEST_FOLDER_H

#include <optional>
#include <string>
#include <vector>

#include "grader/input_reader.h"

namespace judge {

// What the table shows of a test.
struct TestSize {
  int n = 0;                    // as read, even when the grader refuses it
  std::optional<int> robbers;   // none when n lies outside 1 to 10000
};

struct TestCase {
  std::string name;   // the file's name
  std::string bytes;  // its content, copied as Input.Txt
  input_reader::Reading reading;
  std::string problem;  // why the grader refuses it; "" when it accepts it
  TestSize size;
};

// Every file in dir but those whose names begin with ".", sorted by name;
// or, when dir is a file, that one test. Throws UsageError for a missing or
// empty folder, an entry that is not a file and a file that cannot be read.
std::vector<TestCase> LoadTestSet(const std::string& dir);

// The names of the tests in the folder dir, as LoadTestSet takes them.
// Throws UsageError for a folder that is missing, cannot be read or holds
// no tests.
std::vector<std::string> TestNames(const std::string& dir);

// Throws UsageError naming the first test the grader refuses and why
// ("test 'DIR/NAME' is refused by the grader: ..."), and how many more.
void RefuseBadTests(const std::vector<TestCase>& tests, const std::string& dir);

}  // namespace judge

#endif

// What a test file holds for the table: the number of suspects and of
// robbers, read the way the grader reads "Input.Txt".
#ifndef SUSPECTS_TOOLS_JUDGE_TEST_FILE_H
#define SUSPECTS_TOOLS_JUDGE_TEST_FILE_H

#include <optional>
#include <string>

namespace judge {

struct TestSize {
  int n = 0;                    // as read, even when the grader refuses it
  std::optional<int> robbers;   // none when n lies outside 1 to 10000
};

// bytes: the whole test file. N is read even when the grader refuses it;
// the robbers are those the grader counts before it accepts or refuses
// the test (a kind missing at the end counts as a robber).
TestSize ReadTestSize(const std::string& bytes);

}  // namespace judge

#endif

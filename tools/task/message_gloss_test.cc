// Each of the grader's error lines glossed, with the numbers taken from
// the line, the log line before it or the refused call.
#include "tools/task/message_gloss.h"

#include <gtest/gtest.h>

#include "grader/messages.h"

namespace {

using namespace Grader;

// Runs GlossOf over a table of error lines built from the grader's own message constants and
// compares each English gloss in full. Line and RefusedTest build the contexts, the second adding
// the call's arguments to the first.
struct GlossCase {
  task::ErrorContext error;
  std::string gloss;
};

// N defaults to 5, hence the "1..5" in the expected texts; passing 0 means N is unknown and gives
// "1..N".
task::ErrorContext Line(const std::string& line, int32_t n = 5, const std::string& before = "") {
  task::ErrorContext error;
  error.line = line;
  error.line_before = before;
  error.n = n;
  return error;
}

task::ErrorContext RefusedTest(int32_t i, int32_t j) {
  task::ErrorContext error = Line(MsgBadTest);
  // Without this flag GlossOf ignores test_i and test_j and gives the general wording.
  error.test_known = true;
  error.test_i = i;
  error.test_j = j;
  return error;
}

TEST(MessageGloss, TellsEachErrorLineNamingTheCall) {
  // In Test(1,6) suspect 1 is within 1..5, so 6 is blamed; in Test(0,2) it is 0. A line before
  // that is not a Result call leaves the gloss without a number, and a line that is no error gives
  // an empty gloss.
  const GlossCase cases[] = {
      {RefusedTest(1, 6), "Test(1,6): suspect 6 is not in 1..5"},
      {RefusedTest(0, 2), "Test(0,2): suspect 0 is not in 1..5"},
      {RefusedTest(3, 3), "Test(3,3): the same suspect twice"},
      {Line(MsgBadTest), "Test with a suspect not in 1..5 or the same suspect twice"},
      {Line(MsgBadTest, 0), "Test with a suspect not in 1..N or the same suspect twice"},
      {Line(std::string(MsgNamedBefore) + "4" + MsgNamedBeforeEnd), "Result(4) named twice"},
      {Line(std::string("12") + MsgNotARobber), "Result(12): suspect 12 is honest"},
      {Line(MsgBadResult, 5, "Result(7)"), "Result(7): suspect 7 is not in 1..5"},
      {Line(MsgBadResult, 5, "Test(1,2,1,1)"), "Result with a suspect not in 1..5"},
      {Line(MsgTestAfterResult), "Test after Result"},
      {Line(MsgTooManyTests), "more than 20000 Test calls"},
      {Line(MsgSecondInit), "Init called twice"},
      {Line(MsgInitAfterResult), "Init after Result"},
      {Line(MsgNoInitYet), "Test or Result before Init"},
      {Line(MsgBadN), "the test's N is not in 1..10000"},
      {Line(std::string("3") + MsgKindUndefined), "the test gives no kind for suspect 3"},
      {Line(MsgTooManyRobbers), "the test has too many robbers"},
      {Line("Result(1)"), ""},
      {Line(""), ""},
  };
  for (const GlossCase& c : cases) {
    // The expected gloss is printed to tell which row failed.
    EXPECT_EQ(task::GlossOf(c.error), c.gloss) << c.gloss;
  }
}

}  // namespace

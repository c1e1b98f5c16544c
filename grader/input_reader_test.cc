// Reading a test file the way the grader reads "Input.Txt": each case's
// reading, what is said to be wrong, and the same bytes given to the grader
// itself, which must accept or refuse them just as the reading says.
#include "grader/input_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grader/messages.h"
#include "testing/run_program.h"

namespace {

using input_reader::Outcome;
using Kinds = std::vector<uint8_t>;

// One table of input bytes serves two tests. The first compares the fields that ReadInput fills,
// and the text Problem makes of them, with the values written in the table. The second turns the
// same reading into the log line and exit code it implies, then runs the real grader on the same
// bytes and compares. A mistake shared by the reader and the table therefore still shows up
// against the grader. The cases name their fields, so initializers must keep the order of
// declaration.
struct ReadCase {
  const char* what;
  std::string bytes;
  Outcome outcome;
  int32_t n;
  // Holds only the kinds accepted before a stop: the kind that is refused is not among them.
  Kinds kinds;
  int32_t robbers = 0;
  // Stays 0 for a stop on N, and also when no single suspect is to blame, as with too many
  // robbers.
  int32_t stopped_at = 0;
  int32_t past_end = 0;
  // Left empty for a refused test, it matches any text, so only the presence of a problem is
  // checked.
  std::string problem = "";  // a part of the problem; "" for an accepted test
};

// Kinds are cut to 8 bits before they are judged: 256 gives 0, 257 and -255 give 1, -1 gives 255.
// The cut token is 31 zeros and a 1, exactly 32 bytes, so the x falls to the line skip and the
// value is 1. With LF alone, the skip after N finds no CR and runs to the end, which leaves all 3
// kinds to read as 0.
const ReadCase kCases[] = {
    {.what = "the example", .bytes = "3\r\n0\r\n1\r\n1\r\n", .outcome = Outcome::Accepted, .n = 3,
     .kinds = {0, 1, 1}, .robbers = 1},
    {.what = "blanks and empty lines before values",
     .bytes = "  5\r\n\r\n1\r\n 0\r\n1\r\n1\r\n0\r\n", .outcome = Outcome::Accepted, .n = 5,
     .kinds = {1, 0, 1, 1, 0}, .robbers = 2},
    {.what = "text after a value on its line", .bytes = "3 suspects\r\n1 honest\r\n0 robber\r\n1\r\n",
     .outcome = Outcome::Accepted, .n = 3, .kinds = {1, 0, 1}, .robbers = 1},
    {.what = "CR alone ends a line too", .bytes = "3\r1\r1\r0\r", .outcome = Outcome::Accepted,
     .n = 3, .kinds = {1, 1, 0}, .robbers = 1},
    {.what = "only the low 8 bits of a kind count", .bytes = "4\r\n256\r\n257\r\n1\r\n1\r\n",
     .outcome = Outcome::Accepted, .n = 4, .kinds = {0, 1, 1, 1}, .robbers = 1},
    {.what = "hexadecimal and signed values", .bytes = "$3\r\n$100\r\n+1\r\n-255\r\n",
     .outcome = Outcome::Accepted, .n = 3, .kinds = {0, 1, 1}, .robbers = 1},
    {.what = "lines after the last kind are not read", .bytes = "2\r\n1\r\n1\r\nx\r\n",
     .outcome = Outcome::Accepted, .n = 2, .kinds = {1, 1}},
    {.what = "a token cut after 32 bytes, its rest skipped with the line",
     .bytes = "3\r\n" + std::string(31, '0') + "1x\r\n1\r\n0\r\n", .outcome = Outcome::Accepted,
     .n = 3, .kinds = {1, 1, 0}, .robbers = 1},
    {.what = "missing kinds at the end are robbers", .bytes = "5\r\n1\r\n1\r\n1\r\n",
     .outcome = Outcome::Accepted, .n = 5, .kinds = {1, 1, 1, 0, 0}, .robbers = 2, .past_end = 2},
    {.what = "1Ah ends the data", .bytes = "3\r\n1\r\n\x1A" "1\r\n1\r\n",
     .outcome = Outcome::TooManyRobbers, .n = 3, .kinds = {1, 0, 0}, .robbers = 2, .past_end = 2,
     .problem = "too many robbers: 2 among 3 suspects, at most 1 (2 kinds missing at the end"},
    {.what = "LF alone: the first skip takes the rest", .bytes = "3\n1\n1\n1\n",
     .outcome = Outcome::TooManyRobbers, .n = 3, .kinds = {0, 0, 0}, .robbers = 3, .past_end = 3,
     .problem = "LF-only line ends; the grader needs CR LF (it reads: too many robbers: 3 among 3"},
    {.what = "half of an even N", .bytes = "4\r\n0\r\n0\r\n1\r\n1\r\n",
     .outcome = Outcome::TooManyRobbers, .n = 4, .kinds = {0, 0, 1, 1}, .robbers = 2,
     .problem = "too many robbers: 2 among 4 suspects, at most 1"},
    {.what = "a malformed kind", .bytes = "3\r\n1x\r\n1\r\n1\r\n", .outcome = Outcome::NotANumber,
     .n = 3, .kinds = {}, .stopped_at = 1,
     .problem = "the kind of suspect 1 is not a 32-bit integer: '1x'"},
    {.what = "a malformed N, its bytes shown", .bytes = "\xB5" "3\x7F\r\n", .outcome = Outcome::NotANumber,
     .n = 0, .kinds = {}, .problem = "N is not a 32-bit integer: '\\xB53\\x7F'"},
    {.what = "a kind past 32 bits", .bytes = "1\r\n4294967296\r\n", .outcome = Outcome::NotANumber,
     .n = 1, .kinds = {}, .stopped_at = 1},
    {.what = "a kind neither 0 nor 1 stops the reading", .bytes = "4\r\n0\r\n1\r\n2\r\nx\r\n",
     .outcome = Outcome::KindUndefined, .n = 4, .kinds = {0, 1}, .robbers = 1, .stopped_at = 3,
     .problem = "the kind of suspect 3 is 2, neither 0 (robber) nor 1 (honest)"},
    {.what = "a kind of -1 keeps its low 8 bits", .bytes = "3\r\n1\r\n-1\r\n",
     .outcome = Outcome::KindUndefined, .n = 3, .kinds = {1}, .stopped_at = 2,
     .problem = "the kind of suspect 2 is 255"},
    {.what = "N above the limit", .bytes = "10001\r\n1\r\n", .outcome = Outcome::BadN, .n = 10001,
     .kinds = {}, .problem = "N is 10001, not 1 to 10000"},
    {.what = "a negative N", .bytes = "-3\r\n", .outcome = Outcome::BadN, .n = -3, .kinds = {},
     .problem = "N is -3, not 1 to 10000"},
    {.what = "an empty file", .bytes = "", .outcome = Outcome::BadN, .n = 0, .kinds = {},
     .problem = "no N: the file holds no number"},
};

TEST(InputReader, ReadsAsTheGraderDoes) {
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.what);
    input_reader::Reading r = input_reader::ReadInput(c.bytes);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.n, c.n);
    EXPECT_EQ(r.kinds, c.kinds);
    EXPECT_EQ(r.robbers, c.robbers);
    EXPECT_EQ(r.stopped_at, c.stopped_at);
    EXPECT_EQ(r.past_end, c.past_end);
    // The bare_lf flag is not compared by itself; it shows only through the prefix that Problem
    // puts before a reason.
    const std::string problem = input_reader::Problem(r);
    if (c.outcome == Outcome::Accepted) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem, "");
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

// The log's second line, or the exit code, that the grader's setup leaves
// for a reading.
struct GraderEnd {
  int exit_code = 0;
  // Empty for a stop on a malformed number, which ends the run after the opening line with no
  // message in the log.
  std::string second_line;  // "" when the log has one line
};

// Accepted and refused tests both exit with 0, so the log line has to tell them apart; only a
// malformed number changes the exit code, to 106.
GraderEnd ExpectedEnd(const input_reader::Reading& r) {
  switch (r.outcome) {
    case Outcome::Accepted: return {0, "Ok!"};
    case Outcome::NotANumber: return {106, ""};
    case Outcome::BadN: return {0, Grader::MsgBadN};
    case Outcome::KindUndefined: return {0, std::to_string(r.stopped_at) + Grader::MsgKindUndefined};
    case Outcome::TooManyRobbers: return {0, Grader::MsgTooManyRobbers};
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return {};
}

TEST(InputReader, TheGraderAgrees) {
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // Taken from the reading, not from the table's outcome, so it is ReadInput itself that is held
    // against the grader.
    const GraderEnd expected = ExpectedEnd(input_reader::ReadInput(c.bytes));
    kit_testing::ScratchDir dir;
    dir.Write("Input.Txt", c.bytes);
    kit_testing::RunOptions options;
    // A single Init is enough, because the setup reads and judges the whole test inside that call.
    options.env.push_back("GRADER_CALLS=I");
    options.stdin_null = true;
    kit_testing::RunResult run = kit_testing::RunProgram(CALL_SCRIPT_BIN, dir.path(), options);
    EXPECT_EQ(run.exit_code, expected.exit_code) << run.out;
    const std::string log = dir.Read("Output.Txt");
    const size_t first_end = log.find("\r\n");
    // A missing line end has to stop the test here: npos + 2 wraps round to 1, and the substr
    // below would compare the wrong text.
    ASSERT_NE(first_end, std::string::npos);
    const std::string rest = log.substr(first_end + 2);
    // Later lines, such as the logged Init call, are left out. When nothing follows the first
    // line, find gives npos and substr gives "", which is what a stop with 106 expects.
    EXPECT_EQ(rest.substr(0, rest.find("\r\n")), expected.second_line);
  }
}

}  // namespace

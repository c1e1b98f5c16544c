// One run of a solution linked with the grader, in a fresh folder, and what
// it must leave behind: the log, the verdict, the exit code and the output.
// Shared by the grader's tests and the tests of solutions.
#ifndef SUSPECTS_TESTING_GRADER_RUN_H
#define SUSPECTS_TESTING_GRADER_RUN_H

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "grader/input_reader.h"
#include "grader/rules.h"
#include "testing/run_program.h"
#include "testing/stop_message.h"

namespace kit_testing {

using Lines = std::vector<std::string>;

// Readable UTF-8 lines as the grader writes them: Windows-1251, CR LF.
inline std::string Bytes(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return kit_testing::Cp1251(text);
}

inline const std::string kReading = "Чтение входных данных...";
inline const std::string kPassed = "Test is passed!\r\n";
inline const std::string kNotPassed = "Test is not passed...\r\n";

// The worked example: three suspects, the first a robber. The generator is
// seeded with 3 and draws 0, 1, 1, 0, ...
inline const std::string kWorked = "3\r\n0\r\n1\r\n1\r\n";
inline const Lines kStart = {kReading, "Ok!", "Init(3)"};

// The worked example's log: its start, then more.
inline Lines Started(const Lines& more) {
  Lines lines = kStart;
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// One end-to-end case: "Input.Txt" (none when empty optional), the calls
// for the program, and what the run must leave behind.
struct Case {
  std::string name;
  std::optional<std::string> input;
  std::string calls;
  std::optional<Lines> log;           // nullopt: no "Output.Txt" is written
  std::optional<std::string> result;  // nullopt: no "Result.Txt" is written
  int exit_code = 0;
  std::string out = "";  // readable; stop messages masked
};

// Cases print as their names in test listings.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

inline std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

struct Outcome {
  kit_testing::RunResult run;
  bool log_exists = false;
  std::string log;
  bool result_exists = false;
  std::string result;
};

inline Outcome RunIn(const kit_testing::ScratchDir& dir, const std::string& program,
                     const std::string& calls, kit_testing::RunOptions options = {}) {
  options.env.push_back("GRADER_CALLS=" + calls);
  options.stdin_null = options.stdin_bytes.empty();
  Outcome outcome;
  outcome.run = kit_testing::RunProgram(program, dir.path(), options);
  outcome.log_exists = dir.Exists("Output.Txt");
  outcome.log = dir.Read("Output.Txt");
  outcome.result_exists = dir.Exists("Result.Txt");
  outcome.result = dir.Read("Result.Txt");
  return outcome;
}

inline void ExpectCase(const std::string& program, const Case& c) {
  kit_testing::ScratchDir dir;
  if (c.input) dir.Write("Input.Txt", *c.input);
  Outcome got = RunIn(dir, program, c.calls);
  EXPECT_EQ(got.run.exit_code, c.exit_code);
  EXPECT_EQ(MaskStopLocation(got.run.out), kit_testing::Cp1251(c.out));
  EXPECT_EQ(got.log_exists, c.log.has_value());
  if (c.log) {
    EXPECT_EQ(got.log, Bytes(*c.log));
  }
  EXPECT_EQ(got.result_exists, c.result.has_value());
  if (c.result) {
    EXPECT_EQ(got.result, *c.result);
  }
}

// Runs a solution on a test the grader accepts and checks everything the
// task asks of a solving run: exit code 0, nothing on standard output,
// "Test is passed!", at most max_tests Test calls, and the robbers named
// exactly, in ascending order.
inline void ExpectSolves(const std::string& program, const std::string& input, long max_tests) {
  const input_reader::Reading test = input_reader::ReadInput(input);
  ASSERT_EQ(input_reader::Problem(test), "");
  kit_testing::ScratchDir dir;
  dir.Write("Input.Txt", input);
  kit_testing::RunResult run = kit_testing::RunProgram(program, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.Read("Result.Txt"), kPassed);

  long tests = 0;
  std::vector<int> named;
  const std::string log = dir.Read("Output.Txt");
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    if (line.starts_with("Test(")) tests++;
    if (line.starts_with("Result(")) named.push_back(std::stoi(line.substr(7)));
    start = end + 2;
  }
  EXPECT_LE(tests, max_tests);

  std::vector<int> robbers;
  for (size_t i = 0; i < test.kinds.size(); i++) {
    if (test.kinds[i] == Grader::KindRobber) robbers.push_back(static_cast<int>(i + 1));
  }
  EXPECT_EQ(named, robbers);
}

}  // namespace kit_testing

#endif

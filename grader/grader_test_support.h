// What the grader's tests share: one run of a call-sequence program in a
// fresh folder, and the expected bytes of a run written as readable lines.
#ifndef SUSPECTS_GRADER_GRADER_TEST_SUPPORT_H
#define SUSPECTS_GRADER_GRADER_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testing/run_program.h"

namespace grader_testing {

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

// The run-time stop message with its location left out, which is the
// runtime's business: "Runtime error 002 at ....".
inline std::string StopMessage(const std::string& code) {
  return "Runtime error " + code + " at ????:????.\r\n";
}
inline std::string MaskLocation(std::string out) {
  const std::string head = "Runtime error 000 at ";
  size_t at = out.find("Runtime error ");
  if (at != std::string::npos && out.size() >= at + head.size() + 9) {
    for (size_t k = at + head.size(); k < at + head.size() + 9; k++) {
      if (out[k] != ':') out[k] = '?';
    }
  }
  return out;
}

// One end-to-end case: "Input.Txt" (none when empty optional), the calls
// for the program, and what the run must leave behind.
struct Case {
  Case(std::string name_, std::optional<std::string> input_, std::string calls_,
       std::optional<Lines> log_, std::optional<std::string> result_, int exit_code_ = 0,
       std::string out_ = "")
      : name(std::move(name_)), input(std::move(input_)), calls(std::move(calls_)),
        log(std::move(log_)), result(std::move(result_)), exit_code(exit_code_),
        out(std::move(out_)) {}

  std::string name;
  std::optional<std::string> input;
  std::string calls;
  std::optional<Lines> log;            // nullopt: no "Output.Txt" is written
  std::optional<std::string> result;   // nullopt: no "Result.Txt" is written
  int exit_code;
  std::string out;                     // readable; stop messages masked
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
  EXPECT_EQ(MaskLocation(got.run.out), kit_testing::Cp1251(c.out));
  EXPECT_EQ(got.log_exists, c.log.has_value());
  if (c.log) {
    EXPECT_EQ(got.log, Bytes(*c.log));
  }
  EXPECT_EQ(got.result_exists, c.result.has_value());
  if (c.result) {
    EXPECT_EQ(got.result, *c.result);
  }
}

}  // namespace grader_testing

#endif

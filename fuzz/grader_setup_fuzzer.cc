// Fuzz target: the grader's setup over arbitrary "Input.Txt" bytes. Each
// input is one run of a solution that calls Init and stops, on the
// in-memory platform: the run's end comes back here, and the runtime's and
// the grader's state are reset before the next one. The outcome is
// predicted from the bytes with the token model (the exit code, the log,
// the verdict, what reached the console) and compared.
#include <string>
#include <string_view>

#include "fuzz/grader_in_memory.h"
#include "fuzz/token_model.h"
#include "grader/messages.h"
#include "grader/rules.h"
#include "runtime/platform_memory.h"

namespace {

const std::string Passed = std::string(Grader::MsgPassed) + "\r\n";
const std::string NotPassed = std::string(Grader::MsgNotPassed) + "\r\n";
const std::string Malformed = "Runtime error 106 at ";

// The outcome of a run. The strings keep their room from one input to the
// next, so that a prediction allocates nothing once they have grown.
struct Outcome {
  int32_t exit_code;
  std::string log;
  const std::string* verdict;
};

void AddLine(std::string& log, std::string_view text) {
  log += text;
  log += "\r\n";
}

// What the setup must make of the bytes, by the input rules alone.
void Predict(std::string_view input, Outcome& expected) {
  fuzz_model::TokenReader reader(input);
  expected.log.clear();
  AddLine(expected.log, Grader::MsgReadingInput);
  expected.exit_code = 0;
  expected.verdict = &NotPassed;
  auto read_value = [&reader]() {
    std::optional<int32_t> value = reader.ReadInt();
    if (value.has_value()) reader.SkipLine();
    return value;
  };
  std::optional<int32_t> n = read_value();
  if (!n.has_value()) {
    expected.exit_code = 106;
    return;
  }
  if (*n < 1 || *n > Grader::MaxSuspects) return AddLine(expected.log, Grader::MsgBadN);
  int32_t robbers = 0;
  for (int32_t i = 1; i <= *n; i++) {
    std::optional<int32_t> kind = read_value();
    if (!kind.has_value()) {
      expected.exit_code = 106;
      return;
    }
    uint8_t low = static_cast<uint8_t>(*kind);
    if (low > 1) {
      expected.log += std::to_string(i);
      return AddLine(expected.log, Grader::MsgKindUndefined);
    }
    robbers += low == 0;
  }
  if (2 * robbers >= *n) return AddLine(expected.log, Grader::MsgTooManyRobbers);
  AddLine(expected.log, "Ok!");
  AddLine(expected.log, "Init(" + std::to_string(*n) + ")");
  if (robbers == 0) expected.verdict = &Passed;
}

void Finding(const char* what, std::string_view got, std::string_view expected) {
  fuzz_grader::Finding("grader_setup_fuzzer", what, got, expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > MemoryFileSize) return -1;
  static Outcome expected;
  Predict(std::string_view(reinterpret_cast<const char*>(data), size), expected);
  fuzz_grader::GraderRun run = fuzz_grader::RunSetup(data, size);

  if (run.exit_code != expected.exit_code) {
    Finding("wrong exit code", std::to_string(run.exit_code), std::to_string(expected.exit_code));
  }
  // A malformed number is a run-time stop: its message, and nothing else,
  // goes to the console.
  bool stop_message = run.console.substr(0, Malformed.size()) == Malformed &&
                      run.console.size() == Malformed.size() + 12;
  if (expected.exit_code == 106 ? !stop_message : !run.console.empty()) {
    Finding("wrong console", run.console, expected.exit_code == 106 ? Malformed + "SSSS:OOOO.\r\n" : "");
  }
  if (run.log != expected.log) Finding("wrong log", run.log, expected.log);
  if (run.verdict != *expected.verdict) Finding("wrong verdict", run.verdict, *expected.verdict);
  if (MemoryOpenHandles() != 0) Finding("a file left open", std::to_string(MemoryOpenHandles()), "0");
  return 0;
}

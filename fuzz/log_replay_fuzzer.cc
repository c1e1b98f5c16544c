// Fuzz target: the judge's replay of a protocol log against the grader
// itself, run in this process on the in-memory platform. An input is a
// small test and then either a log or a solution's calls:
//
//   byte 0   N = 1 + byte % 8; bit 3 chooses the half (log or calls)
//   byte 1   the kinds of suspects 1 to N, bit i - 1 (1 honest), with
//            robbers made honest from the last one on until they are
//            fewer than half
//   rest     a log, or calls (see RunCalls)
//
// A log the replay accepts must be one the grader writes: a solution that
// makes the log's Test and Result calls and writes its other lines itself
// must leave exactly these bytes and pass. A run of calls must pass
// exactly when the replay accepts the log it leaves.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/grader_in_memory.h"
#include "grader/grader.h"
#include "grader/messages.h"
#include "grader/rules.h"
#include "runtime/runtime.h"
#include "tools/judge/log_replay.h"

namespace {

// One step of the solution: a Test or Result call, or bytes of its own
// written to the log.
struct Step {
  char kind;  // 'T', 'R' or 'W'
  int32_t i;
  int32_t j;
  std::string bytes;
};

// What the solution does, set before each run: the run leaves its frames by
// a long jump, so they hold nothing that needs a destructor.
std::vector<Step> Steps;

void RunSteps() {
  int32_t n = 0;
  Init(n);
  for (size_t k = 0; k < Steps.size(); k++) {
    const Step& step = Steps[k];
    int32_t x = 0;
    int32_t y = 0;
    if (step.kind == 'T') Test(step.i, step.j, x, y);
    if (step.kind == 'R') Result(step.i);
    if (step.kind != 'W') continue;
    for (char c : step.bytes) WriteChar(Output, c);
    EndWrite(Output);
    CheckIO();
  }
}

void Finding(const char* what, std::string_view got, std::string_view expected) {
  fuzz_grader::Finding("log_replay_fuzzer", what, got, expected);
}

std::string InputText(const std::vector<uint8_t>& kinds) {
  std::string text = std::to_string(kinds.size()) + "\r\n";
  for (uint8_t kind : kinds) text += std::to_string(kind) + "\r\n";
  return text;
}

std::vector<uint8_t> Kinds(uint8_t count_byte, uint8_t kind_bits) {
  int32_t n = 1 + count_byte % 8;
  std::vector<uint8_t> kinds(n);
  int32_t robbers = 0;
  for (int32_t i = 0; i < n; i++) {
    kinds[i] = (kind_bits >> i) & 1;
    robbers += kinds[i] == Grader::KindRobber;
  }
  for (int32_t i = n - 1; Grader::TooManyRobbers(robbers, n); i--) {
    if (kinds[i] == Grader::KindRobber) {
      kinds[i] = Grader::KindHonest;
      robbers--;
    }
  }
  return kinds;
}

fuzz_grader::GraderRun Run(const std::vector<uint8_t>& kinds) {
  std::string input = InputText(kinds);
  return fuzz_grader::RunSolution(reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                                  RunSteps);
}

bool Passed(const fuzz_grader::GraderRun& run) {
  return run.verdict == std::string(Grader::MsgPassed) + "\r\n";
}

// The solution that would leave this log: its lines after the first three,
// each a call when it is the grader's Test or Result line, else bytes of
// the solution's own (with their line end, if any).
void StepsOfLog(std::string_view log) {
  Steps.clear();
  int number = 0;
  for (size_t start = 0; start < log.size();) {
    size_t lf = log.find('\n', start);
    size_t end = lf == std::string_view::npos ? log.size() : lf + 1;
    std::string line(log.substr(start, end - start));
    start = end;
    if (++number <= 3) continue;
    Step step{'W', 0, 0, line};
    int32_t x = 0;
    int32_t y = 0;
    char close = 0;
    if (sscanf(line.c_str(), "Test(%d,%d,%d,%d%c", &step.i, &step.j, &x, &y, &close) == 5) step.kind = 'T';
    if (sscanf(line.c_str(), "Result(%d%c", &step.i, &close) == 2) step.kind = 'R';
    Steps.push_back(step);
  }
}

void CheckAcceptedLog(const std::vector<uint8_t>& kinds, std::string_view log) {
  judge::ReplayedLog replayed = judge::ReplayLog(kinds, log);
  if (!replayed.matches) return;
  StepsOfLog(log);
  fuzz_grader::GraderRun run = Run(kinds);
  if (run.log != log) Finding("the replay accepts a log the grader does not write", log, run.log);
  if (!Passed(run)) Finding("the replay accepts the log of a run that does not pass", run.verdict, "passed");
}

// Calls from bytes, two to a step: 0 Test(a, b), 1 Result(a), 2 a line of
// the solution's own, 3 Result for every robber not named yet; a and b are
// suspects 1 to N+1 taken from the second byte (N+1 is out of range).
void StepsOfCalls(const std::vector<uint8_t>& kinds, const uint8_t* data, size_t size) {
  Steps.clear();
  const int32_t n = static_cast<int32_t>(kinds.size());
  for (size_t k = 0; k + 1 < size; k += 2) {
    int32_t a = 1 + (data[k + 1] >> 4) % (n + 1);
    int32_t b = 1 + (data[k + 1] & 15) % (n + 1);
    switch (data[k] % 4) {
      case 0: Steps.push_back({'T', a, b, ""}); break;
      case 1: Steps.push_back({'R', a, 0, ""}); break;
      case 2: Steps.push_back({'W', 0, 0, "a note " + std::to_string(a) + "\r\n"}); break;
      case 3:
        for (int32_t i = 1; i <= n; i++) {
          if (kinds[i - 1] == Grader::KindRobber) Steps.push_back({'R', i, 0, ""});
        }
        break;
    }
  }
}

void CheckRunOfCalls(const std::vector<uint8_t>& kinds, const uint8_t* data, size_t size) {
  StepsOfCalls(kinds, data, size);
  fuzz_grader::GraderRun run = Run(kinds);
  std::string log(run.log);
  judge::ReplayedLog replayed = judge::ReplayLog(kinds, log);
  if (replayed.matches != Passed(run)) {
    Finding(replayed.matches ? "the replay accepts the log of a run that does not pass"
                             : "the replay rejects the log of a run that passes",
            replayed.mismatch, log);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return -1;
  std::vector<uint8_t> kinds = Kinds(data[0], data[1]);
  if ((data[0] & 8) == 0) {
    CheckAcceptedLog(kinds, std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
  } else {
    CheckRunOfCalls(kinds, data + 2, size - 2);
  }
  return 0;
}

// The Kattis output validator: the interactor as Kattis, problemtools and
// DOMjudge run an interactive problem's validator.
//
//   validator input_file answer_file feedback_dir/ < requests > replies
//
// The solution's requests come on standard input and the replies go out
// on standard output. The validator works in feedback_dir, where the test
// is copied into "Input.Txt" and the grader's log and verdict stay beside
// judgemessage.txt, which says the verdict. Exit 42 passed, at once after
// the last reply. Exit 43 not passed, once the solution's side of the
// channel has ended and a moment after (see ReadToEnd): a validator that
// ends first with 43 wins over the solution's own end, so waiting lets a
// solution that then crashes or exits with a code other than 0 be told as
// a run-time error. A test that the grader refuses is the validator's
// failure, not the solution's: exit 1 with the reason in
// judgemessage.txt, as for any other failure of its own.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "grader/input_reader.h"
#include "grader/rules.h"
#include "interactor/interactor.h"
#include "protocol/protocol.h"
#include "runtime/runtime.h"
#include "tools/export/adaptors/verdict_message.h"

namespace {

constexpr int Accepted = 42;
constexpr int WrongAnswer = 43;
constexpr int ValidatorFailed = 1;

[[noreturn]] void Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "validator: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
  _exit(ValidatorFailed);
}

std::string ReadTest(const std::string& path) {
  int in = open(path.c_str(), O_RDONLY);
  if (in < 0) Fail("cannot read", path);
  std::string bytes;
  char buffer[65536];
  ssize_t n = 0;
  while ((n = read(in, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  if (n < 0) Fail("cannot read", path);
  close(in);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) Fail("cannot write", path);
  if (write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("cannot write", path);
  if (close(out) != 0) Fail("cannot write", path);
}

// DOMjudge's runpipe hands the end of the solution's output on to the
// validator as soon as it reads it, before it has seen the solution's
// process end; a validator that then exits at once is often noted as the
// first to end (in runs of runpipe with a crashing solution, from 1 in 8
// to 5 in 6 of them), and its 43 wins over the crash. This pause lets
// runpipe note the solution's end first. problemtools holds its end of
// the pipe until it has seen the solution end, so there it only costs the
// pause.
constexpr long EndMarginNs = 200L * 1000 * 1000;

// Whatever the solution still sends, up to its end, and the margin.
void ReadToEnd() {
  char buffer[65536];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  struct timespec margin = {0, EndMarginNs};
  while (nanosleep(&margin, &margin) != 0 && errno == EINTR) {
  }
}

void Report(const InteractorOutcome& outcome) {
  bool verdict_reached = ExitCode == 0 || ExitCode == Protocol::SolutionFailedExit ||
                         ExitCode == Protocol::SolutionSilentExit;
  if (!verdict_reached) return;  // the interactor's own failure
  bool passed = outcome.VerdictWritten != 0 && outcome.Passed != 0;
  WriteFile("judgemessage.txt", VerdictMessage(outcome) + "\n");
  if (passed) _exit(Accepted);
  ReadToEnd();
  _exit(WrongAnswer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: validator input_file answer_file feedback_dir/\n");
    return ValidatorFailed;
  }
  const std::string feedback = argv[3];
  const std::string test = ReadTest(argv[1]);
  if (chdir(feedback.c_str()) != 0) Fail("cannot enter", feedback);
  const std::string refused = input_reader::Problem(input_reader::ReadInput(test));
  if (!refused.empty()) {
    std::fprintf(stderr, "validator: the grader refuses the test %s: %s\n", argv[1], refused.c_str());
    WriteFile("judgemessage.txt", "the grader refuses this test: " + refused + "\n");
    _exit(ValidatorFailed);
  }
  WriteFile(Grader::InputFileName, test);
  // The replies keep standard output's pipe; the runtime's own messages
  // go to standard error, away from the channel.
  int replies = dup(1);
  if (replies < 0 || dup2(2, 1) < 0) Fail("cannot set up", "the reply channel");
  StartProgram();
  InteractorEnded = Report;
  ServeSolution(0, replies);
}

// The Kattis output validator: the interactor as Kattis, problemtools and
// DOMjudge run an interactive problem's validator.
//
//   validator input_file answer_file feedback_dir/ < requests > replies
//
// The solution's requests come on standard input and the replies go out
// on standard output. The validator works in feedback_dir, where the test
// is copied into "Input.Txt" and the grader's log and verdict stay beside
// judgemessage.txt, which says the verdict. Exit 42 passed, 43 not; the
// exit comes at once after the last reply, without waiting for the
// solution to end. Any other exit code is the validator's own failure.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "interactor/interactor.h"
#include "interactor/protocol.h"
#include "runtime/runtime.h"
#include "tools/export/adaptors/verdict_text.h"

namespace {

constexpr int Accepted = 42;
constexpr int WrongAnswer = 43;
constexpr int ValidatorFailed = 1;

[[noreturn]] void Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "validator: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
  _exit(ValidatorFailed);
}

void CopyFile(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY);
  if (in < 0) Fail("cannot read", from);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) Fail("cannot write", to);
  char buffer[65536];
  ssize_t n = 0;
  while ((n = read(in, buffer, sizeof buffer)) > 0) {
    if (write(out, buffer, static_cast<size_t>(n)) != n) Fail("cannot write", to);
  }
  if (n < 0) Fail("cannot read", from);
  close(in);
  if (close(out) != 0) Fail("cannot write", to);
}

void Report(const InteractorOutcome& outcome) {
  bool verdict_reached = ExitCode == 0 || ExitCode == Protocol::SolutionFailedExit ||
                         ExitCode == Protocol::SolutionSilentExit;
  if (!verdict_reached) return;  // the interactor's own failure
  bool passed = outcome.VerdictWritten != 0 && outcome.Passed != 0;
  FILE* message = std::fopen("judgemessage.txt", "w");
  if (message == nullptr) Fail("cannot write", "judgemessage.txt");
  std::fprintf(message, "%s\n", VerdictText(outcome).c_str());
  if (std::fclose(message) != 0) Fail("cannot write", "judgemessage.txt");
  _exit(passed ? Accepted : WrongAnswer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: validator input_file answer_file feedback_dir/\n");
    return ValidatorFailed;
  }
  const std::string feedback = argv[3];
  CopyFile(argv[1], feedback + "/Input.Txt");
  if (chdir(feedback.c_str()) != 0) Fail("cannot enter", feedback);
  // The replies keep standard output's pipe; the runtime's own messages
  // go to standard error, away from the channel.
  int replies = dup(1);
  if (replies < 0 || dup2(2, 1) < 0) Fail("cannot set up", "the reply channel");
  StartProgram();
  InteractorEnded = Report;
  ServeSolution(0, replies);
}

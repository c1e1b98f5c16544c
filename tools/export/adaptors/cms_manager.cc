// The CMS manager: the interactor as CMS's Communication task type runs
// it, in its own sandbox folder, with the test on standard input.
//
//   manager FROM_USER TO_USER    (CMS: manager u0_to_m m_to_u0)
//
// The test is copied into "Input.Txt" here, and the interactor serves the
// user process over the two FIFOs, opened here: the one to the user first,
// as the stub opens its end of it first. A user process that has not
// opened both by the connect limit never will (it died before its main);
// after that the wait is CMS's to bound, which ends the user process at
// its time limit, whatever an administrator set it to. The grader's log
// and verdict stay in this folder, as the linked grader writes them.
//
// What CMS reads: the outcome (1.0 passed, 0.0 not) on the first line of
// standard output and a message in ASCII on the first line of standard
// error; the exit code is 0 whatever the verdict, as CMS takes any other
// for its own failure.
// Only a failure of the interactor itself (its log could not be written,
// say) keeps its run-time stop and exit code.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "interactor/channel.h"
#include "interactor/interactor.h"
#include "interactor/protocol.h"
#include "runtime/runtime.h"
#include "tools/export/adaptors/verdict_text.h"
#include "tools/task/task_limits.h"

namespace {

// Longer than CMS lets the user process of this task live (2 TL + 1 s of
// wall time); a stub connects at the start of its main.
constexpr int32_t ConnectLimitMs = (2 * task::TimeLimitSeconds + 2) * 1000;

bool CopyTest() {
  int fd = open("Input.Txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  char buffer[65536];
  ssize_t n = 0;
  bool written = true;
  while (written && (n = read(0, buffer, sizeof buffer)) > 0) {
    written = write(fd, buffer, static_cast<size_t>(n)) == n;
  }
  return close(fd) == 0 && written && n == 0;
}

void Report(const InteractorOutcome& outcome) {
  bool verdict_reached = ExitCode == 0 || ExitCode == Protocol::SolutionFailedExit ||
                         ExitCode == Protocol::SolutionSilentExit;
  if (!verdict_reached) return;  // the interactor's own failure: CMS reports it
  bool passed = outcome.VerdictWritten != 0 && outcome.Passed != 0;
  std::printf("%s\n", passed ? "1.0" : "0.0");
  std::fprintf(stderr, "%s\n", VerdictText(outcome).c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

// The user's end of a FIFO: 0, or what stopped the open.
int32_t Connect(const char* path, bool for_writing, int32_t& handle) {
  int32_t result = OpenChannel(path, for_writing, handle);
  if (result == ChannelFailed) {
    std::fprintf(stderr, "manager: cannot open %s: %s\n", path, std::strerror(errno));
    _exit(2);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: manager FROM_USER TO_USER\n");
    return 2;
  }
  if (!CopyTest()) {
    std::fprintf(stderr, "manager: cannot copy the test into Input.Txt: %s\n", std::strerror(errno));
    return 2;
  }
  StartProgram();
  int32_t from_user = -1;
  int32_t to_user = -1;
  ArmTimeLimit(ConnectLimitMs);
  bool connected = Connect(argv[2], true, to_user) == 0 && Connect(argv[1], false, from_user) == 0;
  DisarmTimeLimit();
  if (!connected) {
    std::printf("0.0\n");
    std::fprintf(stderr, "Test is not passed... (the solution never connected)\n");
    return 0;
  }
  InteractorEnded = Report;
  ServeSolution(from_user, to_user);
}

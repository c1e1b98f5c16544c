// The CMS manager: the interactor as CMS's Communication task type runs
// it, with the test on standard input.
//
//   manager FROM_USER TO_USER    (CMS: manager u0_to_m m_to_u0)
//
// CMS gives the manager a folder it can read but not write, where only
// its own output files may be written, and one process with one thread.
// So the manager writes no file: it is built on the in-memory platform,
// the test read from standard input becomes the grader's "Input.Txt" in
// memory, and the grader's log and verdict stay there. (Real files could
// not even be named: the case rule would write the log into CMS's
// output.txt.)
//
// The interactor serves the user process over the two FIFOs, opened here:
// the one to the user first, as the stub opens its end of it first. A user
// process that has not opened both by the connect limit never will (it
// died before its main); after that the wait is CMS's to bound, which ends
// the user process at its time limit, whatever an administrator set it to.
//
// What CMS reads: the outcome (1.0 passed, 0.0 not) on the first line of
// standard output and a message in ASCII on the first line of standard
// error; the exit code is 0 whatever the verdict, as CMS takes any other
// for its own failure. Nothing follows the message: CMS decodes standard
// error as UTF-8, which the grader's Windows-1251 log is not.
// Only a failure of the manager itself (a test it cannot hold, say) is a
// line on standard error and a non-zero exit code.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "grader/rules.h"
#include "interactor/channel.h"
#include "interactor/interactor.h"
#include "protocol/protocol.h"
#include "runtime/platform_memory.h"
#include "runtime/runtime.h"
#include "tools/export/adaptors/verdict_message.h"
#include "tools/task/task_limits.h"

namespace {

constexpr int ManagerFailed = 2;

// Longer than CMS lets the user process of this task live (2 TL + 1 s of
// wall time); a stub connects at the start of its main.
constexpr int32_t ConnectLimitMs = (2 * task::TimeLimitSeconds + 2) * 1000;

// The test as read from standard input; a file of the in-memory platform
// holds no more.
uint8_t TestBytes[MemoryFileSize];
int32_t TestSize;

int32_t FromUser = -1;
int32_t ToUser = -1;

bool VerdictReached;
InteractorOutcome Outcome;

[[noreturn]] void Fail(const char* what, const char* why) {
  std::fprintf(stderr, "manager: %s: %s\n", what, why);
  std::fflush(stderr);
  _exit(ManagerFailed);
}

void ReadTest() {
  for (;;) {
    if (TestSize == MemoryFileSize) {
      uint8_t extra = 0;
      ssize_t more = read(0, &extra, 1);
      if (more == 0) return;
      Fail("cannot hold the test", "it is larger than a file of the grader can be");
    }
    ssize_t got = read(0, TestBytes + TestSize, static_cast<size_t>(MemoryFileSize - TestSize));
    if (got == 0) return;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail("cannot read the test from standard input", std::strerror(errno));
    TestSize += static_cast<int32_t>(got);
  }
}

// The user's end of a FIFO: 0, or what stopped the open.
int32_t Connect(const char* path, bool for_writing, int32_t& handle) {
  int32_t result = OpenChannel(path, for_writing, handle);
  if (result == ChannelFailed) Fail(path, std::strerror(errno));
  return result;
}

// The interactor's end: the outcome kept for after the run.
void Record(const InteractorOutcome& outcome) {
  VerdictReached = ExitCode == 0 || ExitCode == Protocol::SolutionFailedExit ||
                   ExitCode == Protocol::SolutionSilentExit;
  Outcome = outcome;
}

void Serve() {
  InteractorEnded = Record;
  ServeSolution(FromUser, ToUser);
}

void Report(const char* outcome, const std::string& message) {
  std::printf("%s\n", outcome);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
}

std::string MemoryFile(const char* name) {
  int32_t count = 0;
  const uint8_t* bytes = MemoryFileBytes(name, count);
  return bytes == nullptr ? "" : std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: manager FROM_USER TO_USER\n");
    return ManagerFailed;
  }
  ReadTest();
  MemoryReset();
  MemoryPutFile(Grader::InputFileName, TestBytes, TestSize);

  ArmTimeLimit(ConnectLimitMs);
  bool connected = Connect(argv[2], true, ToUser) == 0 && Connect(argv[1], false, FromUser) == 0;
  DisarmTimeLimit();
  if (!connected) {
    Report("0.0", "Test is not passed... (the solution never connected)");
    return 0;
  }

  int32_t code = MemoryRunProgram(Serve);
  if (!VerdictReached) {
    char stop[StopMessageLength + 1] = "";
    if (ErrorAddr.Known) FormatStopMessage(stop);
    std::fprintf(stderr, "manager: the grader failed with exit code %d: %.*s\n", static_cast<int>(code),
                 static_cast<int>(std::strcspn(stop, "\r\n")), stop);
    return code != 0 ? code : ManagerFailed;
  }
  bool passed = Outcome.VerdictWritten != 0 && Outcome.Passed != 0;
  Report(passed ? "1.0" : "0.0", VerdictMessage(Outcome, MemoryFile(Grader::LogFileName)));
  return 0;
}

// The judge's ending signals, in a child process of the test: the first
// asks for a stop and the process goes on; a second ends it at once, as
// that signal would without a handler.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tools/judge/stop_signals.h"

namespace {

// The child's exit status: 1 when the first signal did not ask for a
// stop, 2 when the second did not end it.
int StatusAfter(int first, int second) {
  pid_t pid = fork();
  if (pid == 0) {
    judge::InstallStopHandlers();
    raise(first);
    if (!judge::StopRequested || judge::StopSignal != first) _exit(1);
    raise(second);
    _exit(2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(StopSignals, ASecondSignalEndsTheJudgeAtOnce) {
  const struct {
    int first, second;
  } cases[] = {{SIGINT, SIGINT}, {SIGTERM, SIGHUP}, {SIGHUP, SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    int status = StatusAfter(c.first, c.second);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.second);
  }
}

}  // namespace

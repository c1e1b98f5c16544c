// Starting a program: what it is started with, and a start that fails
// before the program runs.
#include "tools/judge/child_process.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

using judge::StartRequest;

// Runs request to its end with standard output captured, as RunChild does.
judge::ChildRun RunCaptured(StartRequest request) {
  int out[2];
  EXPECT_EQ(pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
  request.fds = {-1, out[1], out[1]};
  judge::Started started = judge::StartProcess(request);
  close(out[1]);
  judge::ChildRun run;
  run.started = started.pid > 0;
  run.error = started.error;
  if (run.started) {
    std::atomic<bool> interrupted{false};
    judge::WaitWithLimits(started, {10.0, 0}, interrupted, {{out[0], &run.out}}, run);
  }
  close(out[0]);
  return run;
}

TEST(StartProcess, GivesTheProgramItsOwnGroupFolderDescriptorsAndLimits) {
  int stray = open("/dev/null", O_RDONLY);  // without close-on-exec: still not inherited
  ASSERT_GE(stray, 3);
  StartRequest request;
  request.argv = {"/bin/sh", "-c",
                  "set -- $(cat /proc/$$/stat); echo \"$5 $1\"; pwd; ls /proc/self/fd; "
                  "ulimit -f; echo \"$GIVEN\""};
  request.dir = "/proc";
  request.rlimits = {{RLIMIT_FSIZE, {1024 * 1024, 1024 * 1024}}};
  request.env = {"GIVEN=yes"};
  judge::ChildRun run = RunCaptured(request);
  close(stray);
  ASSERT_TRUE(run.started) << run.error;
  std::string text = run.out.Text();
  std::string group = text.substr(0, text.find(' '));
  std::string pid = text.substr(text.find(' ') + 1, text.find('\n') - text.find(' ') - 1);
  EXPECT_EQ(group, pid) << "the program leads its own group";
  // ls shows its own descriptors: 0 to 2, and the one it opened the list with.
  EXPECT_EQ(text.substr(text.find('\n') + 1), "/proc\n0\n1\n2\n3\n2048\nyes\n");
  EXPECT_EQ(run.exit_code, 0);
}

TEST(StartProcess, NamesWhatFailedBeforeTheProgramRan) {
  struct Case {
    const char* what;
    const char* program;
    const char* dir;
    rlim_t cpu_soft;  // over the hard limit of 4: refused
    std::string error;
  };
  const Case cases[] = {
      {"no such program", "/nonexistent/program", "", 1,
       "cannot run /nonexistent/program: No such file or directory"},
      {"no such folder", "/bin/true", "/nonexistent", 1,
       "cannot run /bin/true: No such file or directory"},
      {"a limit above its hard limit", "/bin/true", "", 5,
       "cannot limit /bin/true: Invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRequest request;
    request.argv = {c.program};
    request.dir = c.dir;
    request.rlimits = {{RLIMIT_CPU, {c.cpu_soft, 4}}};
    judge::ChildRun run = RunCaptured(request);
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.error, c.error);
  }
  // Each failed child has been reaped.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace

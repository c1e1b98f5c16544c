// Starting a program: what it is started with, and a start that fails
// before the program runs.
#include "tools/judge/child_process.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "testing/run_program.h"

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

// The line of a /proc/PID/status text after "Field:", or "".
std::string StatusLine(const std::string& status, const std::string& field) {
  std::string text = "\n" + status;
  size_t at = text.find("\n" + field + ":");
  if (at == std::string::npos) return "";
  at += field.size() + 2;
  return text.substr(at, text.find('\n', at) - at);
}

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The user of every thread of this process.
std::vector<std::string> ThreadUsers() {
  std::vector<std::string> users;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    users.push_back(StatusLine(FileText(task.path() / "status"), "Uid"));
  }
  return users;
}

// A root judge drops to nobody in the child alone: the judge's other
// threads stay root. The program starts with no signal ignored or blocked,
// whatever the judge's thread had, in a session of its own, with a
// descriptor left closed where asked.
TEST(StartProcess, GivesASessionOfItsOwnDefaultSignalsAndTheUserAskedFor) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGUSR2, &ignore, nullptr), 0);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, nullptr), 0);
  std::atomic<bool> done{false};
  std::thread other([&done] {
    while (!done) usleep(1000);
  });
  const bool root = kit_testing::IsRoot();
  const gid_t extra_group = 4242;
  ASSERT_TRUE(!root || setgroups(1, &extra_group) == 0);
  const std::vector<std::string> users_before = ThreadUsers();

  StartRequest request;
  request.argv = {"/bin/sh", "-c",
                  // Read by the shell itself: around the start of a command it
                  // blocks its signals for a while.
                  "while IFS= read -r line; do printf '%s\\n' \"$line\"; done < /proc/$$/status; "
                  "set -- $(cat /proc/$$/stat); echo \"Session: $6 $1\"; "
                  "[ -e /proc/$$/fd/3 ] || echo 'Fd3: closed'; [ -e /proc/$$/fd/4 ] && echo 'Fd4: open'"};
  request.new_session = true;
  request.as_nobody_if_root = true;
  request.clear_env = true;
  judge::ChildRun run;
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
  request.fds = {StartRequest::NullFd, out[1], out[1], StartRequest::ClosedFd, StartRequest::NullFd};
  judge::Started started = judge::StartProcess(request);
  close(out[1]);
  if (started.pid > 0) {
    std::atomic<bool> interrupted{false};
    judge::WaitWithLimits(started, {10.0, 0}, interrupted, {{out[0], &run.out}}, run);
  }
  close(out[0]);
  EXPECT_EQ(ThreadUsers(), users_before);
  done = true;
  other.join();
  sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
  signal(SIGUSR2, SIG_DFL);
  if (root) setgroups(0, nullptr);

  ASSERT_GT(started.pid, 0) << started.error;
  ASSERT_EQ(run.exit_code, 0) << run.out.Text();
  std::string status = run.out.Text();
  std::string user = std::to_string(root ? judge::NobodyId : getuid());
  std::string group = std::to_string(root ? judge::NobodyId : getgid());
  EXPECT_EQ(StatusLine(status, "Uid"), "\t" + user + "\t" + user + "\t" + user + "\t" + user);
  EXPECT_EQ(StatusLine(status, "Gid"), "\t" + group + "\t" + group + "\t" + group + "\t" + group);
  if (root) {
    EXPECT_EQ(StatusLine(status, "Groups"), "\t ") << "in no supplementary group";
  }
  EXPECT_EQ(StatusLine(status, "SigIgn"), "\t0000000000000000");
  EXPECT_EQ(StatusLine(status, "SigBlk"), "\t0000000000000000");
  std::string session = StatusLine(status, "Session");  // " SID PID"
  size_t space = session.find(' ', 1);
  EXPECT_EQ(session.substr(1, space - 1), session.substr(space + 1)) << "it leads its own session";
  EXPECT_EQ(StatusLine(status, "Fd3"), " closed");
  EXPECT_EQ(StatusLine(status, "Fd4"), " open");
}

// Also as nobody, whose change of user clears the kernel's death signal.
TEST(StartProcess, EndsWithTheThreadThatStartedIt) {
  judge::Started started;
  std::thread starter([&started] {
    StartRequest request;
    request.argv = {"/bin/sleep", "30"};
    request.as_nobody_if_root = true;
    started = judge::StartProcess(request);
  });
  starter.join();
  ASSERT_GT(started.pid, 0) << started.error;
  judge::ChildRun run;
  std::atomic<bool> interrupted{false};
  judge::WaitWithLimits(started, {0, 0, 5.0}, interrupted, {}, run);
  EXPECT_EQ(run.overrun, judge::Overrun::None);
  EXPECT_EQ(run.signal, SIGKILL);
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

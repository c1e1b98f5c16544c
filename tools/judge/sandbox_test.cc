// The sandbox with plain programs in it (/bin/sh scripts): what it shows
// and hides, its limits, its output caps, its channel on descriptors 3 and
// 4, and that nothing of it outlives a run.
#include "tools/judge/sandbox.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/run_program.h"
#include "tools/judge/process_tree.h"

namespace fs = std::filesystem;

namespace {

const std::atomic<bool> NotInterrupted{false};

class Sandbox : public ::testing::Test {
 protected:
  // As the judge: whatever a run leaves behind becomes this process's child.
  static void SetUpTestSuite() { judge::EnableOrphanReaping(); }

  void SetUp() override {
    files_ = judge::PrepareSandboxFiles(SANDBOX_INIT_BIN, "/bin/sh");
    std::string problem = judge::SandboxProblem(files_, limits_);
    ASSERT_EQ(problem, "") << "bubblewrap cannot make a sandbox on this machine";
  }

  void TearDown() override {
    judge::RemoveSandboxFiles(files_);
    EXPECT_EQ(judge::Descendants(getpid()).size(), 0u) << "a process of the sandbox is left";
  }

  judge::ChildRun Sh(const std::string& script, const judge::SandboxIo& io = {}) {
    return judge::RunInSandbox(files_, limits_, {"-c", script}, io, NotInterrupted);
  }

  // Sh, with the working folder copied into Kept() when the script ends.
  judge::ChildRun ShKeepingWork(const std::string& script) {
    judge::SandboxIo io;
    io.copy_work_to = Kept();
    return Sh(script, io);
  }
  std::string Kept() const { return dir_.PathOf("kept"); }

  judge::SandboxFiles files_;
  judge::SandboxLimits limits_;
  kit_testing::ScratchDir dir_;
};

struct ViewCase {
  const char* what;
  std::string script;
  std::string out;
};

TEST_F(Sandbox, ShowsItsOwnSmallWorldOnly) {
  setenv("SANDBOX_TEST_SECRET", "judge's", 1);
  dir_.Write("secret", "x");
  // Folders of the judge's side, each tried from inside.
  std::string hidden;
  for (const std::string& path : {dir_.path(), std::string(BUILD_TREE), files_.folder,
                                  std::string("/home"), std::string("/root"), std::string("/etc")}) {
    hidden += "test -e '" + path + "' && echo 'sees " + path + "'; ";
  }
  const ViewCase cases[] = {
      {"an unprivileged user", "id -u; id -g", "65534\n65534\n"},
      {"a cleared environment", "echo \"${HOME-none} ${SANDBOX_TEST_SECRET-none}\"", "none none\n"},
      {"an empty working folder", "pwd; ls -A | wc -l", "/box\n0\n"},
      {"nothing of the judge's side", hidden, ""},
      {"its own binary", "ls /sandbox", "sandbox_init\nsh\n"},
      {"a read-only system and binary",
       "echo x > /usr/x || echo no usr; echo x > /sandbox/sh || echo no binary", "no usr\nno binary\n"},
      {"writable /tmp and working folder", "echo a > /tmp/a && echo b > b && cat /tmp/a b", "a\nb\n"},
      {"no memory that no process maps",
       "python3 -c 'import os\ntry: os.memfd_create(\"x\")\nexcept PermissionError: print(\"refused\")'",
       "refused\n"},
      {"no System V shared memory or message queues",
       "ipcmk -M 4096 >/dev/null 2>&1 || echo refused; ipcmk -Q >/dev/null 2>&1 || echo refused",
       "refused\nrefused\n"},
      {"a cap on open files", "ulimit -n", "256\n"},
      {"nothing else writable",
       "for d in / /dev /dev/shm /sandbox /proc /usr; do (echo x > $d/x) 2>/dev/null && echo $d; done", ""},
      {"its own PIDs", "tr '\\0' ' ' < /proc/1/cmdline; echo", "/sandbox/sandbox_init 64 /sandbox/sh -c "},
      {"loopback only", "grep -c : /proc/net/dev", "1\n"},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.what);
    judge::ChildRun run = Sh(c.script);
    ASSERT_TRUE(run.started) << run.error;
    if (std::string(c.what) == "its own PIDs") {
      EXPECT_EQ(run.out.Text().rfind(c.out, 0), 0u) << run.out.Text();
    } else {
      EXPECT_EQ(run.out.Text(), c.out) << run.err.Text();
    }
  }
}

TEST_F(Sandbox, ReachesNoListenerOutside) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  std::string port = std::to_string(ntohs(address.sin_port));

  judge::ChildRun run = Sh(
      "python3 -c 'import socket; socket.create_connection((\"127.0.0.1\", " + port +
      "), timeout=2)' 2>&1 | tail -1");
  EXPECT_NE(run.out.Text().find("ConnectionRefusedError"), std::string::npos) << run.out.Text();
  EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "the sandbox reached the listener";
  close(listener);
}

TEST_F(Sandbox, PassesTheChannelAsDescriptors3And4AndNothingElse) {
  int replies[2], requests[2];
  ASSERT_EQ(pipe2(replies, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(requests, O_CLOEXEC), 0);
  ASSERT_EQ(write(replies[1], "ping\n", 5), 5);
  close(replies[1]);
  judge::SandboxIo io;
  io.fd3 = replies[0];
  io.fd4 = requests[1];
  judge::ChildRun run =
      Sh("read line <&3; echo \"got $line\" >&4; ls /proc/self/fd | tr '\\n' ' '", io);
  char got[32] = {};
  ASSERT_EQ(read(requests[0], got, sizeof got - 1), 9);
  EXPECT_STREQ(got, "got ping\n");
  // ls's own descriptor for the folder it lists is the 5.
  EXPECT_EQ(run.out.Text(), "0 1 2 3 4 5 ");
  close(requests[0]);
}

struct EndCase {
  std::string script;
  int exit_code;
  int signal;
};

TEST_F(Sandbox, TellsHowTheProgramEnded) {
  const EndCase cases[] = {
      {"exit 0", 0, 0},
      {"exit 3", 3, 0},
      {"kill -SEGV $$", -1, SIGSEGV},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.script);
    judge::ChildRun run = Sh(c.script);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(run.overrun, judge::Overrun::None);
  }
}

TEST_F(Sandbox, KillsWhatTheProgramLeavesBehind) {
  // A child in a session of its own and an orphan of a double fork, both
  // asleep when the script ends; TearDown finds no process left.
  judge::ChildRun run = ShKeepingWork(
      "echo early > early; setsid sh -c 'sleep 5; echo late > late' & "
      "(sh -c 'sleep 5; echo late > late2' &) ; echo started");
  EXPECT_EQ(run.out.Text(), "started\n");
  EXPECT_EQ(run.overrun, judge::Overrun::None);
  EXPECT_TRUE(fs::exists(Kept() + "/early"));
}

struct LimitCase {
  const char* what;
  judge::SandboxLimits limits;
  std::string script;
  judge::Overrun overrun;
};

TEST_F(Sandbox, HoldsAllItsProcessesToTheLimitsTogether) {
  judge::SandboxLimits wall_only;
  wall_only.time_s = 0;
  wall_only.wall_s = 0.3;
  judge::SandboxLimits cpu_only;
  cpu_only.time_s = 1;
  cpu_only.wall_s = 60;
  // The memory cases have time enough to fill it on a loaded machine.
  judge::SandboxLimits memory;
  memory.memory_kib = 100 * 1024;
  memory.wall_s = 60;
  // Each child alone keeps below the limit; together they do not.
  const std::string busy_children =
      "for c in 1 2 3 4; do (i=0; while [ $i -lt 3000000 ]; do i=$((i+1)); done) & done; wait";
  const std::string big_children =
      "for c in 1 2 3; do (x=$(head -c 45000000 /dev/zero | tr '\\0' a); sleep 10) & done; wait";
  // Shared memory is no process's anonymous memory, but it costs as much.
  const std::string shared_memory =
      "python3 -c 'import mmap, time\nm = mmap.mmap(-1, 150 << 20)\n"
      "for i in range(150): m.write(b\"x\" * (1 << 20))\ntime.sleep(10)'";
  judge::SandboxLimits files;
  files.memory_kib = 80 * 1024;
  files.file_kib = 60 * 1024;
  files.wall_s = 60;
  const std::string two_files =
      "head -c 50000000 /dev/zero > a; head -c 50000000 /dev/zero > /tmp/b; sleep 10";
  const LimitCase cases[] = {
      {"wall time", wall_only, "sleep 10", judge::Overrun::Time},
      {"files in its folders", files, two_files, judge::Overrun::Memory},
      {"shared memory", memory, shared_memory, judge::Overrun::Memory},
      {"CPU time of all children", cpu_only, busy_children, judge::Overrun::CpuTime},
      {"memory of all children", memory, big_children, judge::Overrun::Memory},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    limits_ = c.limits;
    judge::ChildRun run = Sh(c.script);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.overrun, c.overrun);
    EXPECT_EQ(run.signal, SIGKILL);
    EXPECT_EQ(judge::Descendants(getpid()).size(), 0u);
  }
}

TEST_F(Sandbox, StopsAForkBombAtTheProcessCap) {
  limits_.processes = 16;
  judge::ChildRun run = Sh("for i in $(seq 200); do sleep 5 & done; wait");
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.err.Text().find("fork"), std::string::npos) << run.err.Text();
  EXPECT_EQ(run.overrun, judge::Overrun::None);
}

TEST_F(Sandbox, CapsFilesAndOutput) {
  limits_.file_kib = 1024;
  judge::ChildRun run = ShKeepingWork(
      "head -c 3000000 /dev/zero > big; head -c 3000000 /dev/zero > /tmp/big; "
      "head -c 1000000 /dev/zero; head -c 1000000 /dev/zero >&2");
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_LE(fs::file_size(Kept() + "/big"), 1024u * 1024u);
  // Each file alone below the cap, together above it: the folder is full.
  EXPECT_EQ(ShKeepingWork("for i in 1 2 3; do head -c 400000 /dev/zero > s$i 2>/dev/null || echo full; done").out.Text(),
            "full\n");
  // Each stream whole as it went, a mebibyte, but only its start and end kept.
  for (const judge::Capture* stream : {&run.out, &run.err}) {
    EXPECT_GE(stream->Total(), 1000000u);
    EXPECT_LT(stream->Text().size(), judge::Capture::Cap + judge::Capture::TailCap + 64);
  }
}

TEST_F(Sandbox, DiesWithTheJudge) {
  // A judge killed while its solution sleeps: nothing of the sandbox may
  // stay behind (its orphans come back to this process, the subreaper).
  pid_t judge_pid = fork();
  ASSERT_GE(judge_pid, 0);
  if (judge_pid == 0) {
    Sh("sleep 30");
    _exit(0);
  }
  auto sleeping = [] {
    for (pid_t pid : judge::Descendants(getpid())) {
      if (kit_testing::ReadFileBytes("/proc/" + std::to_string(pid) + "/comm") == "sleep\n") return true;
    }
    return false;
  };
  for (int i = 0; i < 500 && !sleeping(); i++) usleep(10000);
  ASSERT_TRUE(sleeping()) << "the sandbox did not start";
  kill(judge_pid, SIGKILL);
  int status;
  waitpid(judge_pid, &status, 0);
  for (int i = 0; i < 500 && !judge::Descendants(getpid()).empty(); i++) {
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
    usleep(10000);
  }
  EXPECT_EQ(judge::Descendants(getpid()).size(), 0u) << "the sandbox outlived its judge";
}

TEST_F(Sandbox, EndsAtOnceWhenInterrupted) {
  std::atomic<bool> interrupted{true};
  judge::ChildRun run = judge::RunInSandbox(files_, limits_, {"-c", "sleep 10"}, {}, interrupted);
  EXPECT_EQ(run.overrun, judge::Overrun::Interrupted);
}

TEST_F(Sandbox, SaysWhatStopsIt) {
  // A program the sandbox cannot start.
  dir_.Write("not-a-program", "just text\n");
  judge::SandboxFiles text = judge::PrepareSandboxFiles(SANDBOX_INIT_BIN, dir_.PathOf("not-a-program"));
  judge::ChildRun run = judge::RunInSandbox(text, limits_, {}, {}, NotInterrupted);
  judge::RemoveSandboxFiles(text);
  EXPECT_FALSE(run.started);
  EXPECT_EQ(run.error, "cannot run the solution in the sandbox: Exec format error");

  // A bwrap that the kernel refuses its namespaces.
  dir_.Write("bwrap", "#!/bin/sh\necho 'bwrap: No permissions to create new namespace' >&2\nexit 1\n");
  fs::permissions(dir_.PathOf("bwrap"), fs::perms(0755));
  judge::SandboxFiles refused = files_;
  refused.bwrap = dir_.PathOf("bwrap");
  EXPECT_EQ(judge::SandboxProblem(refused, limits_),
            "the sandbox could not be made: bwrap: No permissions to create new namespace");

  // No bwrap at all.
  std::string path = std::getenv("PATH");
  setenv("PATH", dir_.PathOf("empty").c_str(), 1);
  try {
    judge::PrepareSandboxFiles(SANDBOX_INIT_BIN, "/bin/sh");
    ADD_FAILURE() << "no error without bwrap";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "--isolate needs bubblewrap: no bwrap on PATH (Debian package bubblewrap)");
  }
  setenv("PATH", path.c_str(), 1);
}

}  // namespace

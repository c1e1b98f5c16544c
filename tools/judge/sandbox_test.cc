// The sandbox with plain programs in it (/bin/sh scripts): what it shows
// and hides, its limits, its output caps, its channel on descriptors 3 and
// 4, and that nothing of it outlives a run.
#include "tools/judge/sandbox.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "tools/judge/process_tree.h"
#include "tools/judge/sandbox_job.h"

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
    judge::EndThreadSandbox();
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
      {"no System V shared memory or message queues",
       "ipcmk -M 4096 >/dev/null 2>&1 || echo refused; ipcmk -Q >/dev/null 2>&1 || echo refused",
       "refused\nrefused\n"},
      {"a cap on open files", "ulimit -n", "256\n"},
      {"nothing else writable",
       "for d in / /dev /dev/shm /sandbox /proc /usr; do (echo x > $d/x) 2>/dev/null && echo $d; done", ""},
      {"its own PIDs", "tr '\\0' ' ' < /proc/1/cmdline; echo", "/sandbox/sandbox_init \n"},
      {"its first process out of reach",
       "cat /proc/1/mem 2>/dev/null || echo no memory; ls /proc/1/fd 2>/dev/null || echo no descriptors",
       "no memory\nno descriptors\n"},
      {"loopback only", "grep -c : /proc/net/dev", "1\n"},
      {"no capability and no new privileges",
       "grep -E '^Cap(Inh|Prm|Eff|Bnd|Amb)' /proc/self/status | cut -f2 | sort -u; grep NoNewPrivs /proc/self/status",
       "0000000000000000\nNoNewPrivs:\t1\n"},
      {"no mount and no nested user namespace",
       "mount -t tmpfs none /tmp 2>/dev/null || echo no mount; unshare -U true 2>/dev/null || echo no namespace",
       "no mount\nno namespace\n"},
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

struct CallCase {
  const char* call;
  std::string python;  // an expression: raises OSError, or returns -1 with errno set, when refused
  const char* result;  // "EPERM", or "allowed"
};

// Each call made from Python in one run, its result printed as its errno's name.
std::string CallsScript(const std::vector<CallCase>& cases) {
  std::string script =
      "import ctypes, errno, mmap, os, signal, socket\n"
      "libc = ctypes.CDLL(None, use_errno=True)\n"
      "def sys(*args): return libc.syscall(*[ctypes.c_long(a) for a in args])\n"
      "def run(name, f):\n"
      "  try: r = f()\n"
      "  except OSError as e: return print(name, errno.errorcode[e.errno])\n"
      "  print(name, errno.errorcode[ctypes.get_errno()] if r == -1 else 'allowed')\n";
  for (const CallCase& c : cases) script += "run('" + std::string(c.call) + "', lambda: " + c.python + ")\n";
  return script;
}

TEST_F(Sandbox, RefusesTheCallsThatEscapeItsCount) {
  // Each refused call is one that, allowed, would succeed or fail
  // otherwise than with EPERM.
  const std::string nr_shmget = std::to_string(__NR_shmget), nr_msgget = std::to_string(__NR_msgget),
                    nr_io_uring = std::to_string(__NR_io_uring_setup), nr_ptrace = std::to_string(__NR_ptrace),
                    nr_readv = std::to_string(__NR_process_vm_readv),
                    nr_writev = std::to_string(__NR_process_vm_writev),
                    nr_getfd = std::to_string(__NR_pidfd_getfd), nr_kcmp = std::to_string(__NR_kcmp);
  const std::vector<CallCase> cases = {
      {"memfd_create", "os.memfd_create('x')", "EPERM"},
      {"shmget", "sys(" + nr_shmget + ", 0, 4096, 0o1600)", "EPERM"},
      {"msgget", "sys(" + nr_msgget + ", 0, 0o1600)", "EPERM"},
      {"io_uring_setup", "sys(" + nr_io_uring + ", 4, ctypes.addressof(ctypes.create_string_buffer(120)))",
       "EPERM"},
      {"socket", "socket.socket(socket.AF_UNIX)", "EPERM"},
      {"socketpair", "socket.socketpair()", "EPERM"},
      {"shared anonymous mapping", "mmap.mmap(-1, 4096)", "EPERM"},
      {"shared mapping of /dev/zero", "mmap.mmap(os.open('/dev/zero', os.O_RDWR), 4096)", "EPERM"},
      {"private anonymous mapping", "mmap.mmap(-1, 4096, flags=mmap.MAP_PRIVATE)", "allowed"},
      {"sched_setaffinity", "os.sched_setaffinity(0, os.sched_getaffinity(0))", "EPERM"},
      {"SIGCHLD ignored", "signal.signal(signal.SIGCHLD, signal.SIG_IGN)", "EPERM"},
      {"SIGCHLD read", "signal.getsignal(signal.SIGCHLD)", "allowed"},
      {"SIGUSR1 ignored", "signal.signal(signal.SIGUSR1, signal.SIG_IGN)", "allowed"},
      {"ptrace", "sys(" + nr_ptrace + ", 16, 0, 0, 0)", "EPERM"},
      {"process_vm_readv", "sys(" + nr_readv + ", os.getpid(), 0, 0, 0, 0, 0)", "EPERM"},
      {"process_vm_writev", "sys(" + nr_writev + ", os.getpid(), 0, 0, 0, 0, 0)", "EPERM"},
      {"pidfd_open", "os.pidfd_open(os.getpid())", "EPERM"},
      {"pidfd_getfd", "sys(" + nr_getfd + ", -1, 0, 0)", "EPERM"},
      {"kcmp", "sys(" + nr_kcmp + ", os.getpid(), os.getpid(), 0, 0, 0)", "EPERM"},
  };
  judge::ChildRun run = Sh("python3 -c \"$(cat <<'EOF'\n" + CallsScript(cases) + "EOF\n)\"");
  ASSERT_TRUE(run.started) << run.error;
  std::string out = run.out.Text();
  for (const CallCase& c : cases) {
    EXPECT_NE(out.find(std::string(c.call) + " " + c.result + "\n"), std::string::npos)
        << c.call << " should be " << c.result << ":\n" << out << run.err.Text();
  }
}

TEST_F(Sandbox, KillsAProgramCallingAsAnotherArchitecture) {
#if defined(__x86_64__)
  // getpid under the x32 numbering.
  judge::ChildRun run = Sh("python3 -c 'import ctypes; ctypes.CDLL(None).syscall(0x40000000 + 39)'; echo $?");
  EXPECT_EQ(run.out.Text(), std::to_string(128 + SIGSYS) + "\n") << run.err.Text();
#else
  GTEST_SKIP() << "only x86-64 has a second numbering to try";
#endif
}

struct HideCase {
  std::vector<std::string> asked;  // to hide, in this order
  std::string script;
  std::string out;
};

TEST_F(Sandbox, HidesTheFoldersItIsAskedToHide) {
  // Folders of the system it shows; they stay as they are outside.
  fs::create_directory_symlink("/usr/share/doc", dir_.PathOf("doc"));
  const HideCase cases[] = {
      {{"/usr/share/doc"}, "ls -A /usr/share/doc | wc -l; ls /usr/share | grep -c ^doc$", "0\n1\n"},
      {{"/usr/share/doc/bubblewrap/copyright"}, "ls -A /usr/share/doc/bubblewrap | wc -l; test -d /usr/share/doc/dash && echo dash",
       "0\ndash\n"},
      // Through a link into /usr, and a folder within one already hidden.
      {{dir_.PathOf("doc"), "/usr/share/doc/dash"}, "ls -A /usr/share/doc | wc -l", "0\n"},
      {{"/usr/share/doc/dash", "/usr/share/doc"}, "ls -A /usr/share/doc | wc -l", "0\n"},
      {{"/usr/share/doc/none-such", dir_.path()}, "ls /usr/share/doc | grep -c ^dash$", "1\n"},
  };
  for (const HideCase& c : cases) {
    SCOPED_TRACE(c.asked[0]);
    judge::SandboxFiles files = files_;
    for (const std::string& path : c.asked) judge::HideFromSandbox(files, path);
    judge::ChildRun run = judge::RunInSandbox(files, limits_, {"-c", c.script}, {}, NotInterrupted);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.out.Text(), c.out) << run.err.Text();
  }
  EXPECT_TRUE(fs::exists("/usr/share/doc/dash"));
}

TEST_F(Sandbox, RefusesToHideTheSystemItRuns) {
  for (const char* path : {"/usr", "/", "/usr/share/.."}) {
    SCOPED_TRACE(path);
    judge::SandboxFiles files = files_;
    try {
      judge::HideFromSandbox(files, path);
      ADD_FAILURE() << "hidden";
    } catch (const std::runtime_error& error) {
      std::string real = fs::canonical(path).string();
      EXPECT_EQ(std::string(error.what()),
                "cannot hide '" + real + "' from the solution: the sandbox shows /usr to run programs; "
                "keep the tests outside it");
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
  // Refused at the socket, before any connection is tried.
  EXPECT_NE(run.out.Text().find("PermissionError"), std::string::npos) << run.out.Text();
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

// Every process of a run on the CPU it is given, children too.
TEST_F(Sandbox, KeepsARunOnItsOneCpu) {
  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  judge::SandboxIo io;
  io.cpu = 0;
  while (!CPU_ISSET(io.cpu, &mine)) io.cpu++;
  judge::ChildRun run = Sh("nproc; sh -c nproc", io);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.out.Text(), "1\n1\n");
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

judge::SandboxLimits LimitsOf(double time_s, double wall_s, long memory_kib = 256 * 1024) {
  judge::SandboxLimits limits;
  limits.time_s = time_s;
  limits.wall_s = wall_s;
  limits.memory_kib = memory_kib;
  return limits;
}

// The sandbox's processes outside any run: bwrap and its keeper.
std::vector<pid_t> KeptSandbox() { return judge::Descendants(getpid()); }

struct NextRunCase {
  const char* what;
  judge::SandboxLimits limits;
  std::string left;  // what a run leaves behind
  std::string next;  // what the next run on the same sandbox does
  std::string out;   // and says
};

// One run after another on the same sandbox: the next finds nothing the
// last left, is neither slowed nor killed by it, and is charged nothing
// of what it used.
TEST_F(Sandbox, GivesTheNextRunNothingOfTheLast) {
  const judge::SandboxLimits one_second = LimitsOf(1, 60), memory = LimitsOf(5, 60, 100 * 1024);
  // 0.55 s of CPU time, of the limit's 1 s.
  const std::string spin = "python3 -c 'import time\nwhile time.process_time() < 0.55: pass'";
  const std::string sleeps = "for i in $(seq 40); do sleep 5 & done";
  const NextRunCase cases[] = {
      {"a file and a FIFO in the working folder", limits_, "echo x > left; mkfifo fifo; (echo x > fifo &)",
       "ls -A | wc -l", "0\n"},
      {"a file in /tmp", limits_, "echo x > /tmp/left", "ls -A /tmp | wc -l", "0\n"},
      {"a file in /dev/shm", limits_, "echo x > /dev/shm/left", "ls -A /dev/shm | wc -l", "0\n"},
      {"a System V semaphore", limits_, "ipcmk -S 1 >/dev/null", "ipcs -s | grep -c '^0x' || true", "0\n"},
      {"a sleeper in a session of its own and a double-forked one", limits_,
       "setsid sh -c 'sleep 30' & (sleep 30 &); echo", "cat /proc/[0-9]*/comm | grep -c sleep || true", "0\n"},
      {"a process that would kill the next run", limits_, "setsid sh -c 'sleep 0.3; kill -9 -1' &",
       "sleep 1; echo alive", "alive\n"},
      {"its CPU time", one_second, spin, spin + "; echo ok", "ok\n"},
      {"its memory in the working folder", memory, "head -c 60000000 /dev/zero > big",
       "head -c 60000000 /dev/zero > big; echo ok", "ok\n"},
      {"its processes", limits_, sleeps, sleeps + "; echo ok", "ok\n"},
  };
  for (const NextRunCase& c : cases) {
    SCOPED_TRACE(c.what);
    limits_ = c.limits;
    judge::ChildRun left = Sh(c.left);
    ASSERT_TRUE(left.started) << left.error;
    std::vector<pid_t> kept = KeptSandbox();
    judge::ChildRun next = Sh(c.next);
    ASSERT_TRUE(next.started) << next.error;
    EXPECT_EQ(next.out.Text(), c.out) << next.err.Text();
    EXPECT_EQ(next.overrun, judge::Overrun::None) << next.cpu_ms << " ms of CPU time";
    EXPECT_EQ(next.exit_code, 0);
    EXPECT_EQ(KeptSandbox(), kept) << "the sandbox was made anew";
  }
}

// A run that goes after the keeper, from inside its namespace: it finds no
// other process, and whatever it signals or traces, the next run on the
// same sandbox runs as ever.
TEST_F(Sandbox, KeepsItsKeeperOutOfEveryRunsReach) {
  const std::string hunt =
      "import ctypes, os, signal\n"
      "libc = ctypes.CDLL(None, use_errno=True)\n"
      "me = {os.getpid(), os.getppid(), 1}\n"
      "seen = [p for p in os.listdir('/proc') if p.isdigit() and int(p) not in me]\n"
      "print('sees', seen)\n"
      "for pid in range(1, 32769):\n"
      "  if pid in me: continue\n"
      "  try: os.kill(pid, signal.SIGKILL); print('killed', pid)\n"
      "  except OSError: pass\n"
      "print('ptrace', libc.ptrace(16, 1, 0, 0), ctypes.get_errno() == 1)\n"
      "os.kill(-1, signal.SIGKILL)\n";
  ASSERT_TRUE(Sh("true").started);
  std::vector<pid_t> kept = KeptSandbox();
  judge::ChildRun run = Sh("exec python3 -c \"$(cat <<'EOF'\n" + hunt + "EOF\n)\"");
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.out.Text(), "sees []\nptrace -1 True\n") << run.err.Text();
  EXPECT_EQ(Sh("echo next").out.Text(), "next\n");
  EXPECT_EQ(KeptSandbox(), kept) << "the sandbox was made anew";
}

// A stand-in for sandbox_init that serves every run wrongly, as $FAKE says.
const char* const BrokenKeeper = R"(#!/usr/bin/python3
import ctypes, os, socket, struct
def message(kind, known=0): return struct.pack('iiiiq', kind, 0, 0, known, 0)
control = socket.socket(fileno=3)
control.send(message(1))
while True:
  data, fds, flags, address = socket.recv_fds(control, 70000, 8)
  if not data: break
  if os.environ['FAKE'] == 'garbage':
    control.send(b'x')
    continue
  if os.environ['FAKE'] == 'an end of a run still running':
    libc = ctypes.CDLL(None)
    libc.unshare(0x20000)  # a mount namespace of its own, to mount in
    for folder in (b'/box', b'/tmp'): libc.mount(b'tmpfs', folder, b'tmpfs', 0, b'size=1m')
    first = os.fork()
    if first == 0: os.execv('/bin/sleep', ['sleep', '30'])
  else:
    first = os.getpid()
  started = [os.pidfd_open(first), os.open('/box', os.O_PATH), os.open('/tmp', os.O_PATH)]
  socket.send_fds(control, [message(3)], started)
  control.send(message(4, 1))
)";

struct BrokenKeeperCase {
  const char* fake;
  bool started;       // whether the run counts as started (and killed)
  std::string error;  // else why it was not
};

// A keeper that breaks the protocol: its sandbox is ended, and the next
// run gets a new one.
TEST_F(Sandbox, EndsASandboxWhoseKeeperBreaksItsWord) {
  dir_.Write("broken_keeper", BrokenKeeper);
  fs::permissions(dir_.PathOf("broken_keeper"), fs::perms(0755));
  const BrokenKeeperCase cases[] = {
      {"garbage", false, "the sandbox could not start the run: the sandbox's keeper ended"},
      {"folders that are no tmpfs", false,
       "the sandbox could not start the run: the run's first process or folders not found"},
      {"an end of a run still running", true, ""},
  };
  for (const BrokenKeeperCase& c : cases) {
    SCOPED_TRACE(c.fake);
    judge::SandboxFiles broken = judge::PrepareSandboxFiles(dir_.PathOf("broken_keeper"), "/bin/sh");
    broken.env = {std::string("FAKE=") + c.fake};
    judge::ChildRun run = judge::RunInSandbox(broken, limits_, {"-c", "exit 0"}, {}, NotInterrupted);
    judge::RemoveSandboxFiles(broken);
    EXPECT_EQ(run.started, c.started);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.signal, c.started ? SIGKILL : 0) << "an end told too early believed";
    EXPECT_EQ(KeptSandbox().size(), 0u) << "the broken sandbox is left";
    EXPECT_EQ(Sh("echo next").out.Text(), "next\n");
  }
}

struct LimitCase {
  const char* what;
  judge::SandboxLimits limits;
  std::string script;
  judge::Overrun overrun;
};

TEST_F(Sandbox, HoldsAllItsProcessesToTheLimitsTogether) {
  const judge::SandboxLimits wall_only = LimitsOf(0, 0.3), cpu_only = LimitsOf(1, 60);
  // The memory cases have time enough to fill it on a loaded machine.
  const judge::SandboxLimits memory = LimitsOf(5, 60, 100 * 1024);
  // Each child alone keeps below the limit; together they do not.
  // (The shell's wait needs a SIGCHLD handler, which the sandbox refuses.)
  const std::string busy_children =
      "for c in 1 2 3 4; do (i=0; while [ $i -lt 3000000 ]; do i=$((i+1)); done) & done; sleep 60";
  const std::string big_children =
      "for c in 1 2 3; do (x=$(head -c 45000000 /dev/zero | tr '\\0' a); sleep 10) & done; sleep 60";
  judge::SandboxLimits files;
  files.memory_kib = 80 * 1024;
  files.file_kib = 60 * 1024;
  files.wall_s = 60;
  const std::string two_files =
      "head -c 50000000 /dev/zero > a; head -c 50000000 /dev/zero > /tmp/b; sleep 10";
  const LimitCase cases[] = {
      {"wall time", wall_only, "sleep 10", judge::Overrun::Time},
      {"files in its folders", files, two_files, judge::Overrun::Memory},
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
    EXPECT_TRUE(judge::ThreadSandbox().Idle()) << "a process of the run is left";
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
  // This process's own sandbox is ended first.
  judge::EndThreadSandbox();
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

TEST_F(Sandbox, KeepsItsFolderOnlyWithinTheCapsAndNeverThroughALink) {
  dir_.Write("secret", "the judge's");
  judge::ChildRun run = ShKeepingWork(
      "echo a > a; mkdir -p sub/deeper; echo b > sub/deeper/b; ln -s '" + dir_.PathOf("secret") +
      "' link; mkfifo fifo; truncate -s 60M sparse-past-the-cap; "
      "truncate -s 8M sparse; echo end >> sparse; "
      "head -c 7000000 /dev/urandom > full");
  ASSERT_TRUE(run.started) << run.error;
  const std::string kept = Kept();
  EXPECT_EQ(kit_testing::ReadFileBytes(kept + "/a"), "a\n");
  EXPECT_EQ(kit_testing::ReadFileBytes(kept + "/sub/deeper/b"), "b\n");
  EXPECT_TRUE(fs::is_symlink(kept + "/link")) << "the link was followed";
  EXPECT_FALSE(fs::exists(kept + "/fifo"));
  // Alone past the 16 MiB of a copy: counted by its size, not its blocks.
  EXPECT_FALSE(fs::exists(kept + "/sparse-past-the-cap"));
  // Kept whole and with its hole.
  EXPECT_EQ(fs::file_size(kept + "/sparse"), (8u << 20) + 4);
  struct stat sparse;
  ASSERT_EQ(stat((kept + "/sparse").c_str(), &sparse), 0);
  EXPECT_LT(sparse.st_blocks * 512, 1 << 20);
  EXPECT_EQ(fs::file_size(kept + "/full"), 7000000u);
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

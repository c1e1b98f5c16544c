// The sandbox: bwrap builds it, sandbox_init is its first process, and the
// judge watches it from outside.
//
// What enforces what:
// - bwrap: the namespaces (user, PID, network, IPC, UTS, cgroup, mount), the
//   file system view, the new session, the cleared environment, the user,
//   and the system-call filter the judge hands it.
// - When the judge runs as root, bwrap itself runs as nobody, so that no
//   process of the sandbox is root outside it either; the number of
//   processes is then counted for that user inside the sandbox's own user
//   namespace, which is why sandbox_init sets RLIMIT_NPROC in there (set
//   outside, it would count every process of the user on the machine).
// - rlimits set before bwrap, inherited by everything in the sandbox:
//   RLIMIT_FSIZE (largest file), RLIMIT_NOFILE, RLIMIT_CPU a little above
//   the time limit as a backstop for each process, no core files.
// - The judge's watch loop, every few milliseconds: wall time, the CPU time
//   of all processes together, and their memory added up with what the
//   tmpfs folders hold (bwrap has no memory limit, and cgroups are not
//   used: the judge must work without a cgroup tree it may write). The
//   system-call filter refuses the kinds of memory no process maps.
// - The end: when the program ends, sandbox_init kills what is left; when a
//   limit is hit or the judge is interrupted, the judge kills sandbox_init,
//   PID 1 of the namespace, and the kernel kills everything in it.
#include "tools/judge/sandbox.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/magic.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "tools/judge/launch.h"
#include "tools/judge/process_tree.h"
#include "tools/judge/sandbox_init.h"

namespace judge {

namespace fs = std::filesystem;

const char* const SandboxWorkFolder = "/box";

namespace {

constexpr int WatchIntervalMs = 5;
// Files open at once in each process: it bounds the pipes and sockets, and
// so their buffers, which the watch does not see.
constexpr rlim_t FilesOpenCap = 256;
// Entries copied of the working folder at most (a tmpfs may hold very many
// empty files).
constexpr int CopiedEntriesCap = 10000;

// The system the sandbox sees, read-only. A top-level folder that is a
// link into /usr on this machine is made the same link; one that is a
// real folder is bound read-only.
const char* const SystemFolders[] = {"/usr"};
const char* const SystemLinksOrFolders[] = {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
// The descriptor on which bwrap reads the system-call filter.
constexpr int SeccompFd = 7;
// Calls the sandbox may not make: each holds memory that no process maps,
// so the watch cannot see it (memfd files, System V shared memory and
// message queues), and a process could hold gigabytes of it.
const unsigned RefusedCalls[] = {__NR_memfd_create, __NR_shmget, __NR_msgget};

// The writable folders, each an empty tmpfs of the file size limit. What
// they hold is memory, and counts toward the memory limit.
const char* const TmpfsFolders[] = {SandboxWorkFolder, "/tmp"};

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path == nullptr ? "" : path;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    if (!folder.empty()) {
      std::string candidate = folder + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) {
        return fs::absolute(candidate).string();
      }
    }
    start = end + 1;
  }
  return "";
}

void CopyProgram(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (!error) fs::permissions(to, fs::perms(0755), error);
  if (error) throw std::runtime_error("cannot copy " + from + " for the sandbox: " + error.message());
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  return {fds[0], fds[1]};
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// A stream of the sandbox into its Capture, which keeps the start and the
// end of it and drops the rest as it comes.
struct CapturedStream {
  int fd = -1;
  Capture* into;

  // Reads what there is; false at the end of the stream.
  bool Drain() {
    char buffer[65536];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno == EAGAIN;
      if (n == 0) return false;
      into->Append(buffer, static_cast<size_t>(n));
    }
  }
};

#if defined(__x86_64__)
constexpr unsigned NativeArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned NativeArch = AUDIT_ARCH_AARCH64;
#else
#error "the sandbox's system-call filter knows x86-64 and AArch64 only"
#endif

// A classic BPF program for seccomp: a call of another architecture (a
// 32-bit program, x32) kills the process, a refused call fails with
// EPERM, every other call is allowed.
std::string SeccompFilter() {
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, NativeArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#if defined(__x86_64__)
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, __X32_SYSCALL_BIT, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
#endif
  };
  for (unsigned call : RefusedCalls) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return std::string(reinterpret_cast<const char*>(program.data()), program.size() * sizeof(sock_filter));
}

// Copies the tree at from into to, links as links, at most CopiedEntriesCap
// entries; what cannot be copied is left out.
void CopyWorkFolder(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to, error);
  int entries = 0;
  fs::recursive_directory_iterator walk(from, fs::directory_options::skip_permission_denied, error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    if (++entries > CopiedEntriesCap) break;
    fs::path target = to / walk->path().lexically_relative(from);
    std::error_code ignored;
    if (walk->is_symlink(ignored)) {
      fs::copy_symlink(walk->path(), target, ignored);
    } else if (walk->is_directory(ignored)) {
      fs::create_directories(target, ignored);
    } else if (walk->is_regular_file(ignored)) {
      fs::copy_file(walk->path(), target, ignored);
    }
  }
}

// The watch over one sandbox from its start to its end.
class Watch {
 public:
  Watch(pid_t bwrap, double start_ms, const SandboxLimits& limits, const SandboxIo& io,
        const std::atomic<bool>& interrupted, ChildRun& run)
      : bwrap_(bwrap), start_ms_(start_ms), limits_(limits), io_(io), interrupted_(interrupted),
        run_(run) {}

  void Run(int out_fd, int err_fd, int report_fd, int& release_fd) {
    CapturedStream out{out_fd, &run_.out};
    CapturedStream err{err_fd, &run_.err};
    int bwrap_fd = static_cast<int>(syscall(SYS_pidfd_open, bwrap_, 0));
    bool out_open = true, err_open = true, report_open = true;
    double last_check_ms = 0;
    // bwrap's end is noticed without reaping it; EndGroup reaps it.
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(bwrap_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           ended.si_pid != bwrap_) {
      pollfd fds[4] = {{out_open ? out_fd : -1, POLLIN, 0},
                       {err_open ? err_fd : -1, POLLIN, 0},
                       {report_open ? report_fd : -1, POLLIN, 0},
                       {bwrap_fd, POLLIN, 0}};
      poll(fds, 4, WatchIntervalMs);
      if (fds[0].revents != 0) out_open = out.Drain();
      if (fds[1].revents != 0) err_open = err.Drain();
      if (fds[2].revents != 0) report_open = ReadReport(report_fd, release_fd);
      double now = NowMs();
      if (now - last_check_ms >= WatchIntervalMs) {
        last_check_ms = now;
        CheckLimits(now);
      }
    }
    run_.wall_ms = NowMs() - start_ms_;
    if (bwrap_fd >= 0) close(bwrap_fd);
    if (init_fd_ >= 0) close(init_fd_);
    int status = 0;
    EndGroup(bwrap_, status, run_);  // and sandbox_init, should bwrap have left it
    // Everything in the sandbox has ended: the streams end too.
    if (out_open) DrainToEnd(out);
    if (err_open) DrainToEnd(err);
    while (report_open) report_open = ReadReport(report_fd, release_fd);
    Finish(status);
  }

 private:
  static void DrainToEnd(CapturedStream& stream) {
    for (bool open = true; open;) {
      pollfd ready = {stream.fd, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) return;
      open = stream.Drain();
    }
  }

  // sandbox_init's reports; false at their end.
  bool ReadReport(int report_fd, int& release_fd) {
    int record[2];
    ssize_t n = read(report_fd, record, sizeof record);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n != static_cast<ssize_t>(sizeof record)) return false;
    if (record[0] == SandboxExecFailed) exec_errno_ = record[1];
    if (record[0] == SandboxEnded) {
      ended_ = true;
      program_status_ = record[1];
      FindInit();
      if (!io_.copy_work_to.empty() && init_pid_ > 0) {
        CopyWorkFolder("/proc/" + std::to_string(init_pid_) + "/root" + SandboxWorkFolder,
                       io_.copy_work_to);
      }
      CloseFd(release_fd);  // sandbox_init may end now
    }
    return true;
  }

  // sandbox_init, PID 1 of the sandbox: bwrap's only child.
  void FindInit() {
    if (init_pid_ > 0) return;
    std::vector<pid_t> children = Descendants(bwrap_);
    if (children.empty()) return;
    init_pid_ = children[0];
    init_fd_ = static_cast<int>(syscall(SYS_pidfd_open, init_pid_, 0));
  }

  void CheckLimits(double now) {
    if (killed_) return;
    FindInit();
    TreeUsage usage = UsageOfTree(bwrap_);
    usage.memory_kib += TmpfsKib();
    if (usage.memory_kib > peak_kib_) peak_kib_ = usage.memory_kib;
    if (usage.cpu_ms > cpu_ms_) cpu_ms_ = usage.cpu_ms;
    if (interrupted_) {
      Kill(Overrun::Interrupted);
    } else if (limits_.time_s > 0 && usage.cpu_ms > limits_.time_s * 1000.0) {
      Kill(Overrun::CpuTime);
    } else if (limits_.wall_s > 0 && now - start_ms_ > limits_.wall_s * 1000.0) {
      Kill(Overrun::Time);
    } else if (limits_.memory_kib > 0 && usage.memory_kib > limits_.memory_kib) {
      Kill(Overrun::Memory);
    }
  }

  // What the sandbox's tmpfs folders hold, seen through its first process.
  long TmpfsKib() const {
    if (init_pid_ <= 0) return 0;
    std::string root = "/proc/" + std::to_string(init_pid_) + "/root";
    long kib = 0;
    for (const char* folder : TmpfsFolders) {
      struct statfs tmpfs;
      if (statfs((root + folder).c_str(), &tmpfs) == 0 && tmpfs.f_type == TMPFS_MAGIC) {
        kib += static_cast<long>((tmpfs.f_blocks - tmpfs.f_bfree) * tmpfs.f_bsize / 1024);
      }
    }
    return kib;
  }

  // Killing PID 1 of the namespace kills all of it; bwrap then reaps it and
  // ends. Only a bwrap still making the sandbox is killed itself.
  void Kill(Overrun why) {
    killed_ = true;
    run_.overrun = why;
    if (init_fd_ < 0 || syscall(SYS_pidfd_send_signal, init_fd_, SIGKILL, nullptr, 0) != 0) {
      kill(bwrap_, SIGKILL);
    }
  }

  // run_ holds what EndGroup counted: bwrap and all that was reaped below it.
  void Finish(int status) {
    if (cpu_ms_ > run_.cpu_ms) run_.cpu_ms = cpu_ms_;
    if (peak_kib_ > run_.peak_kib) run_.peak_kib = peak_kib_;
    if (run_.overrun == Overrun::None) {  // went past a limit between two looks
      if (limits_.time_s > 0 && run_.cpu_ms > limits_.time_s * 1000.0) {
        run_.overrun = Overrun::CpuTime;
      } else if (limits_.wall_s > 0 && run_.wall_ms > limits_.wall_s * 1000.0) {
        run_.overrun = Overrun::Time;
      } else if (limits_.memory_kib > 0 && run_.peak_kib > limits_.memory_kib) {
        run_.overrun = Overrun::Memory;
      }
    }
    if (exec_errno_ != 0) {
      run_.error = std::string("cannot run the solution in the sandbox: ") + std::strerror(exec_errno_);
      return;
    }
    if (killed_ || ended_) {
      run_.started = true;
      int program_status = killed_ ? SIGKILL : program_status_;
      if (WIFEXITED(program_status)) run_.exit_code = WEXITSTATUS(program_status);
      if (WIFSIGNALED(program_status)) run_.signal = WTERMSIG(program_status);
      return;
    }
    // bwrap gave up before the program ran; its reason is on standard error.
    std::string text = run_.err.Text();
    std::string said = text.substr(0, text.find('\n'));
    run_.error = "the sandbox could not be made: " +
                 (said.empty() ? "bwrap exit status " + std::to_string(WEXITSTATUS(status)) : said);
  }

  pid_t bwrap_;
  double start_ms_;
  const SandboxLimits& limits_;
  const SandboxIo& io_;
  const std::atomic<bool>& interrupted_;
  ChildRun& run_;
  pid_t init_pid_ = -1;
  int init_fd_ = -1;
  bool killed_ = false, ended_ = false;
  int program_status_ = 0, exec_errno_ = 0;
  double cpu_ms_ = 0;
  long peak_kib_ = 0;
};

}  // namespace

SandboxFiles PrepareSandboxFiles(const std::string& init_program, const std::string& program) {
  SandboxFiles files;
  files.bwrap = FindOnPath("bwrap");
  if (files.bwrap.empty()) {
    throw std::runtime_error("--isolate needs bubblewrap: no bwrap on PATH (Debian package bubblewrap)");
  }
  std::string pattern = (fs::temp_directory_path() / "judge-sandbox-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder in " + fs::temp_directory_path().string());
  }
  files.folder = pattern;
  std::error_code error;
  fs::permissions(files.folder, fs::perms(0755), error);  // bwrap may run as nobody
  std::string name = fs::path(program).filename().string();
  try {
    CopyProgram(init_program, files.folder + "/sandbox_init");
    CopyProgram(program, files.folder + "/" + name);
  } catch (...) {
    RemoveSandboxFiles(files);
    throw;
  }
  files.init = "/sandbox/sandbox_init";
  files.program = "/sandbox/" + name;
  files.binds = {{files.folder + "/sandbox_init", files.init}, {files.folder + "/" + name, files.program}};
  return files;
}

bool SandboxShows(const std::string& path) {
  fs::path normal = fs::path(path).lexically_normal();
  auto under = [&normal](const char* folder) {
    fs::path prefix(folder);
    return std::mismatch(prefix.begin(), prefix.end(), normal.begin(), normal.end()).first ==
           prefix.end();
  };
  return std::any_of(std::begin(SystemFolders), std::end(SystemFolders), under) ||
         std::any_of(std::begin(SystemLinksOrFolders), std::end(SystemLinksOrFolders), under);
}

void RemoveSandboxFiles(const SandboxFiles& files) {
  std::error_code error;
  if (!files.folder.empty()) fs::remove_all(files.folder, error);
}

std::vector<std::string> BwrapArguments(const SandboxFiles& files, const SandboxLimits& limits,
                                        const std::vector<std::string>& args) {
  std::string id = std::to_string(NobodyId);
  std::string size = std::to_string(limits.file_kib * 1024);
  std::vector<std::string> argv = {
      files.bwrap, "--unshare-all", "--unshare-user", "--disable-userns", "--die-with-parent",
      "--new-session", "--clearenv", "--as-pid-1", "--uid", id, "--gid", id};
  for (const char* folder : SystemFolders) argv.insert(argv.end(), {"--ro-bind", folder, folder});
  for (const char* path : SystemLinksOrFolders) {
    std::error_code error;
    if (fs::is_symlink(path, error)) {
      argv.insert(argv.end(), {"--symlink", fs::read_symlink(path, error).string(), path});
    } else if (fs::is_directory(path, error)) {
      argv.insert(argv.end(), {"--ro-bind", path, path});
    }
  }
  argv.insert(argv.end(), {"--proc", "/proc", "--dev", "/dev"});
  for (const char* folder : TmpfsFolders) argv.insert(argv.end(), {"--size", size, "--tmpfs", folder});
  for (const SandboxBind& bind : files.binds) {
    argv.insert(argv.end(), {"--ro-bind", bind.outside, bind.inside});
  }
  for (const std::string& variable : files.env) {
    size_t equals = variable.find('=');
    argv.insert(argv.end(), {"--setenv", variable.substr(0, equals), variable.substr(equals + 1)});
  }
  // The root and /dev are tmpfs folders of bwrap's that nothing caps: read-only.
  argv.insert(argv.end(), {"--remount-ro", "/dev", "--remount-ro", "/"});
  argv.insert(argv.end(), {"--seccomp", std::to_string(SeccompFd)});
  argv.insert(argv.end(), {"--chdir", SandboxWorkFolder, "--", files.init,
                           std::to_string(limits.processes), files.program});
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

ChildRun RunInSandbox(const SandboxFiles& files, const SandboxLimits& limits,
                        const std::vector<std::string>& args, const SandboxIo& io,
                        const std::atomic<bool>& interrupted) {
  ChildRun run;
  int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  Pipe out = MakePipe(), err = MakePipe(), report = MakePipe(), release = MakePipe(),
       filter = MakePipe();
  std::string filter_bytes = SeccompFilter();  // far below a pipe's buffer
  if (filter.write >= 0 &&
      write(filter.write, filter_bytes.data(), filter_bytes.size()) != static_cast<ssize_t>(filter_bytes.size())) {
    CloseFd(filter.read);
  }
  CloseFd(filter.write);
  rlim_t cpu = limits.time_s > 0 ? static_cast<rlim_t>(std::ceil(limits.time_s)) + 1 : RLIM_INFINITY;
  rlim_t file_size = static_cast<rlim_t>(limits.file_kib) * 1024;
  LaunchRequest request;
  request.argv = BwrapArguments(files, limits, args);
  request.fds = {io.fd0 >= 0 ? io.fd0 : null_fd, io.fd1 >= 0 ? io.fd1 : out.write, err.write,
                 io.fd3, io.fd4, report.write, release.read, filter.read};
  request.rlimits = {{RLIMIT_CPU, {cpu, cpu == RLIM_INFINITY ? cpu : cpu + 1}},
                  {RLIMIT_FSIZE, {file_size, file_size}},
                  {RLIMIT_CORE, {0, 0}},
                  {RLIMIT_NOFILE, {FilesOpenCap, FilesOpenCap}}};
  request.clear_environment = true;
  request.as_nobody_if_root = true;  // no process of the sandbox is root outside it
  double start_ms = NowMs();
  pid_t pid = -1;
  if (null_fd >= 0 && out.read >= 0 && err.read >= 0 && report.read >= 0 && release.read >= 0 &&
      filter.read >= 0) {
    pid = Launch(request, run.error);
  } else {
    run.error = std::string("cannot make the sandbox's pipes: ") + std::strerror(errno);
  }
  for (int* fd : {&null_fd, &out.write, &err.write, &report.write, &release.read, &filter.read}) {
    CloseFd(*fd);
  }
  for (int fd : {io.fd0, io.fd1, io.fd3, io.fd4}) {
    if (fd >= 0) close(fd);
  }
  if (pid > 0) {
    fcntl(out.read, F_SETFL, O_NONBLOCK);
    fcntl(err.read, F_SETFL, O_NONBLOCK);
    Watch(pid, start_ms, limits, io, interrupted, run).Run(out.read, err.read, report.read, release.write);
  }
  for (int* fd : {&out.read, &err.read, &report.read, &release.write}) CloseFd(*fd);
  return run;
}

std::string SandboxProblem(const SandboxFiles& files, const SandboxLimits& limits) {
  SandboxFiles probe = files;
  probe.program = files.init;  // sandbox_init without arguments ends at once
  std::atomic<bool> never{false};
  ChildRun run = RunInSandbox(probe, limits, {}, {}, never);
  if (!run.started) return run.error;
  return "";
}

}  // namespace judge

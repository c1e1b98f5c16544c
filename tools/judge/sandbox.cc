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
//   system-call filter (sandbox_filter.cc) refuses the kinds of memory no
//   process maps, what would widen the CPU pin, and every way to reach
//   another process.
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
#include <linux/magic.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "tools/judge/files.h"
#include "tools/judge/path_lookup.h"
#include "tools/judge/process_tree.h"
#include "tools/judge/sandbox_filter.h"
#include "tools/judge/sandbox_init.h"
#include "tools/judge/tree_copy.h"

namespace judge {

namespace fs = std::filesystem;

const char* const SandboxWorkFolder = "/box";

namespace {

constexpr int WatchIntervalMs = 5;
// Files open at once in each process: it bounds the pipes and sockets, and
// so their buffers, which the watch does not see.
constexpr rlim_t FilesOpenCap = 256;
// What the kernel spends on each file or folder in a tmpfs (its inode and
// dentry), counted as memory: empty files cost no blocks.
constexpr long InodeKib = 1;
// Each process's address space, as a multiple of the memory limit: room
// for what programs reserve and never touch (thread stacks, malloc's
// arenas), and a bound on the page tables a sparse mapping can make.
constexpr long AddressSpaceFactor = 4;
// How long sandbox_init may take to end after bwrap has: only a bwrap
// killed before it could reap sandbox_init leaves it ending.
constexpr int InitEndWaitMs = 1000;

// The system the sandbox sees, read-only. A top-level folder that is a
// link into /usr on this machine is made the same link; one that is a
// real folder is bound read-only.
const char* const SystemFolders[] = {"/usr"};
const char* const SystemLinksOrFolders[] = {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
// The descriptor on which bwrap reads the system-call filter.
constexpr int SeccompFd = 7;

// The writable folders, each an empty tmpfs of the file size limit. What
// they hold is memory, and counts toward the memory limit.
const char* const TmpfsFolders[] = {SandboxWorkFolder, "/tmp"};

// Whether path is folder or below it, name by name.
bool Within(const fs::path& folder, const fs::path& path) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

// The folders of the system that the sandbox binds, as they are here.
std::vector<fs::path> ShownSystemFolders() {
  std::vector<fs::path> shown(std::begin(SystemFolders), std::end(SystemFolders));
  for (const char* path : SystemLinksOrFolders) {
    std::error_code error;
    if (!fs::is_symlink(path, error) && fs::is_directory(path, error)) shown.emplace_back(path);
  }
  return shown;
}

// A program built with AddressSanitizer reserves terabytes for its shadow
// memory, and cannot start under an address-space limit.
bool BuiltWithAddressSanitizer(const std::string& program) {
  std::optional<std::string> bytes = ReadWholeFile(program);
  return bytes && bytes->find("__asan_init") != std::string::npos;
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

// sandbox_init's reports, kept until the sandbox has ended; nothing in
// them is acted on before (their pipe is out of the program's reach, but
// the judge need not trust that).
class Reports {
 public:
  // Reads what there is; false at the end of the pipe.
  bool Read(int fd) {
    int record[2];
    ssize_t n = read(fd, record, sizeof record);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n != static_cast<ssize_t>(sizeof record)) return false;
    if (count_ < Cap) records_[count_] = {record[0], record[1]};
    count_++;
    return true;
  }

  // Only the first report comes before the program exists.
  bool Started() const { return count_ > 0 && records_[0].kind == SandboxStarted; }

  // The program's end as sandbox_init, its last process, told it: the
  // whole of {Started, [ExecFailed], Ended}, or nothing.
  bool Ended(int& status, int& exec_errno) const {
    if (!Started() || count_ < 2 || count_ > 3 || records_[count_ - 1].kind != SandboxEnded) return false;
    if (count_ == 3 && records_[1].kind != SandboxExecFailed) return false;
    status = records_[count_ - 1].value;
    exec_errno = count_ == 3 ? records_[1].value : 0;
    return true;
  }

 private:
  static constexpr int Cap = 3;
  struct Record {
    int kind, value;
  };
  Record records_[Cap] = {};
  int count_ = 0;
};

// The watch over one sandbox from its start to its end.
class Watch {
 public:
  Watch(pid_t bwrap, const SandboxLimits& limits, const std::string& copy_work_to, int cpu,
        const std::atomic<bool>& interrupted, ChildRun& run)
      : bwrap_(bwrap), start_ms_(NowMs()), limits_(limits), copy_work_to_(copy_work_to), cpu_(cpu),
        interrupted_(interrupted), run_(run) {}

  ~Watch() {
    for (int& fd : tmpfs_fds_) CloseFd(fd);
    CloseFd(init_fd_);
  }

  void Run(int out_fd, int err_fd, int report_fd, int& go_fd) {
    // Each Capture keeps the start and the end of its stream and drops the
    // rest as it comes.
    const CapturePipe out{out_fd, &run_.out};
    const CapturePipe err{err_fd, &run_.err};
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
      if (fds[0].revents != 0) out_open = Drain(out);
      if (fds[1].revents != 0) err_open = Drain(err);
      if (fds[2].revents != 0) {
        report_open = reports_.Read(report_fd);
        if (reports_.Started()) OpenSandbox(go_fd);
      }
      double now = NowMs();
      if (now - last_check_ms >= WatchIntervalMs) {
        last_check_ms = now;
        CheckLimits(now);
      }
    }
    run_.wall_ms = NowMs() - start_ms_;
    if (bwrap_fd >= 0) close(bwrap_fd);
    int status = 0;
    EndGroup(bwrap_, status, run_);  // and sandbox_init, should bwrap have left it
    bool dead = SandboxDead();
    // Everything in the sandbox has ended: the streams end too.
    if (out_open) DrainToEnd(out);
    if (err_open) DrainToEnd(err);
    for (int reads = 0; report_open && reads < 8; reads++) {
      pollfd ready = {report_fd, POLLIN, 0};
      report_open = poll(&ready, 1, 100) == 1 && reports_.Read(report_fd);
    }
    if (dead && !copy_work_to_.empty() && tmpfs_fds_[0] >= 0) {
      CopyTree(tmpfs_fds_[0], copy_work_to_, SandboxCopyRules);
    }
    Finish(status, dead);
  }

 private:
  static void DrainToEnd(const CapturePipe& stream) {
    for (bool open = true; open;) {
      pollfd ready = {stream.fd, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) return;
      open = Drain(stream);
    }
  }

  // sandbox_init, PID 1 of the sandbox: bwrap's only child.
  void FindInit() {
    if (init_fd_ >= 0) return;
    std::vector<pid_t> children = Descendants(bwrap_);
    if (children.empty()) return;
    init_fd_ = static_cast<int>(syscall(SYS_pidfd_open, children[0], 0));
    if (init_fd_ >= 0) init_pid_ = children[0];
  }

  // Once sandbox_init runs, the sandbox's folders are in place: the
  // judge holds its tmpfs folders open, to measure them and, for the
  // working folder, to copy it when the sandbox has ended. Then, on its
  // one CPU, sandbox_init may start the program; the wall clock starts.
  void OpenSandbox(int& go_fd) {
    if (go_fd < 0) return;
    FindInit();
    if (init_fd_ >= 0 && !tmpfs_opened_) OpenTmpfsFolders();
    if (cpu_ >= 0 && !PinInit()) {
      CloseFd(go_fd);  // sandbox_init ends without running the program
      return;
    }
    if (write(go_fd, &SandboxGoByte, 1) == 1) start_ms_ = NowMs();
    CloseFd(go_fd);
  }

  // The program and all it starts take sandbox_init's CPUs.
  bool PinInit() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu_, &one);
    if (init_fd_ >= 0 && sched_setaffinity(init_pid_, sizeof one, &one) == 0) return true;
    pin_error_ = init_fd_ >= 0 ? std::strerror(errno) : "its first process not found";
    return false;
  }

  void OpenTmpfsFolders() {
    tmpfs_opened_ = true;
    std::string root = "/proc/" + std::to_string(init_pid_) + "/root";
    for (size_t i = 0; i < std::size(TmpfsFolders); i++) {
      int fd = open((root + TmpfsFolders[i]).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      struct statfs tmpfs;
      if (fd >= 0 && (fstatfs(fd, &tmpfs) != 0 || tmpfs.f_type != TMPFS_MAGIC)) CloseFd(fd);
      tmpfs_fds_[i] = fd;
    }
  }

  // Whether every process of the sandbox has ended: sandbox_init, the
  // last of them (the kernel ends PID 1 of a namespace after all others).
  // One never found never ran the program, which waits for OpenSandbox.
  bool SandboxDead() const {
    if (init_fd_ < 0) return true;
    pollfd ended = {init_fd_, POLLIN, 0};
    return poll(&ended, 1, InitEndWaitMs) == 1;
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

  // What the sandbox's tmpfs folders hold: their blocks, and their
  // inodes at what each costs the kernel.
  long TmpfsKib() const {
    long kib = 0;
    for (int fd : tmpfs_fds_) {
      struct statfs tmpfs;
      if (fd >= 0 && fstatfs(fd, &tmpfs) == 0) {
        kib += static_cast<long>((tmpfs.f_blocks - tmpfs.f_bfree) * tmpfs.f_bsize / 1024);
        kib += static_cast<long>(tmpfs.f_files - tmpfs.f_ffree) * InodeKib;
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
  void Finish(int status, bool dead) {
    if (!pin_error_.empty()) {
      run_.error = "cannot keep the sandbox on one CPU: " + pin_error_;
      return;
    }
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
    int program_status = 0, exec_errno = 0;
    bool told = dead && reports_.Ended(program_status, exec_errno);
    if (told && exec_errno != 0) {
      run_.error = std::string("cannot run the solution in the sandbox: ") + std::strerror(exec_errno);
      return;
    }
    if (killed_ || told) {
      run_.started = true;
      if (killed_) program_status = SIGKILL;
      if (WIFEXITED(program_status)) run_.exit_code = WEXITSTATUS(program_status);
      if (WIFSIGNALED(program_status)) run_.signal = WTERMSIG(program_status);
      return;
    }
    if (reports_.Started()) {
      // The program ran, but how it ended is not known for sure.
      run_.started = true;
      run_.signal = SIGKILL;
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
  const std::string& copy_work_to_;
  int cpu_;
  std::string pin_error_;
  const std::atomic<bool>& interrupted_;
  ChildRun& run_;
  Reports reports_;
  pid_t init_pid_ = -1;
  int init_fd_ = -1;
  bool tmpfs_opened_ = false;
  int tmpfs_fds_[std::size(TmpfsFolders)] = {-1, -1};
  bool killed_ = false;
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
  files.bwrap = fs::absolute(files.bwrap).string();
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
  static std::atomic<unsigned long> prepared{0};
  files.serial = ++prepared;
  files.limit_address_space = !BuiltWithAddressSanitizer(program);
  files.init = "/sandbox/sandbox_init";
  files.program = "/sandbox/" + name;
  files.binds = {{files.folder + "/sandbox_init", files.init}, {files.folder + "/" + name, files.program}};
  return files;
}

bool SandboxShows(const std::string& path) {
  fs::path normal = fs::path(path).lexically_normal();
  auto shows = [&normal](const char* folder) { return Within(folder, normal); };
  return std::any_of(std::begin(SystemFolders), std::end(SystemFolders), shows) ||
         std::any_of(std::begin(SystemLinksOrFolders), std::end(SystemLinksOrFolders), shows);
}

void HideFromSandbox(SandboxFiles& files, const std::string& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return;  // nothing there to see
  if (!fs::is_directory(real, error)) real = real.parent_path();
  for (const fs::path& shown : ShownSystemFolders()) {
    if (Within(real, shown)) {
      throw std::runtime_error("cannot hide '" + real.string() + "' from the solution: the sandbox shows " +
                               shown.string() + " to run programs; keep the tests outside it");
    }
  }
  if (!SandboxShows(real.string())) return;
  // One tmpfs over a folder hides all below it; one below it could not be mounted.
  std::vector<std::string>& hidden = files.hidden;
  for (const std::string& folder : hidden) {
    if (Within(folder, real)) return;
  }
  std::erase_if(hidden, [&real](const std::string& folder) { return Within(real, folder); });
  hidden.push_back(real.string());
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
  for (const std::string& folder : files.hidden) {
    argv.insert(argv.end(), {"--size", "4096", "--tmpfs", folder, "--remount-ro", folder});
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
  long address_space_kib = files.limit_address_space ? limits.memory_kib * AddressSpaceFactor : 0;
  argv.insert(argv.end(), {"--chdir", SandboxWorkFolder, "--", files.init,
                           std::to_string(limits.processes), std::to_string(address_space_kib),
                           files.program});
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

MadeSandbox MakeSandbox(const SandboxFiles& files, const SandboxLimits& limits,
                        const std::vector<std::string>& args, const SandboxIo& io) {
  MadeSandbox made;
  int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  Pipe out = MakePipe(), err = MakePipe(), report = MakePipe(), go = MakePipe(), filter = MakePipe();
  const std::string& filter_bytes = SandboxFilter();  // far below a pipe's buffer
  if (filter.write >= 0 &&
      write(filter.write, filter_bytes.data(), filter_bytes.size()) != static_cast<ssize_t>(filter_bytes.size())) {
    CloseFd(filter.read);
  }
  CloseFd(filter.write);
  rlim_t cpu = limits.time_s > 0 ? static_cast<rlim_t>(std::ceil(limits.time_s)) + 1 : RLIM_INFINITY;
  rlim_t file_size = static_cast<rlim_t>(limits.file_kib) * 1024;
  const int closed = StartRequest::ClosedFd;
  StartRequest request;
  request.argv = BwrapArguments(files, limits, args);
  request.fds = {io.fd0 >= 0 ? io.fd0 : null_fd, io.fd1 >= 0 ? io.fd1 : out.write, err.write,
                 io.fd3 >= 0 ? io.fd3 : closed, io.fd4 >= 0 ? io.fd4 : closed, report.write, go.read,
                 filter.read};
  request.rlimits = {{RLIMIT_CPU, {cpu, cpu == RLIM_INFINITY ? cpu : cpu + 1}},
                  {RLIMIT_FSIZE, {file_size, file_size}},
                  {RLIMIT_CORE, {0, 0}},
                  {RLIMIT_NOFILE, {FilesOpenCap, FilesOpenCap}}};
  request.clear_env = true;
  request.new_session = true;
  request.as_nobody_if_root = true;  // no process of the sandbox is root outside it
  made.made_ms = NowMs();
  if (null_fd >= 0 && out.read >= 0 && err.read >= 0 && report.read >= 0 && go.read >= 0 &&
      filter.read >= 0) {
    Started started = StartProcess(request);
    made.bwrap = started.pid;
    made.error = started.error;
  } else {
    made.error = std::string("cannot make the sandbox's pipes: ") + std::strerror(errno);
  }
  for (int* fd : {&null_fd, &out.write, &err.write, &report.write, &go.read, &filter.read}) {
    CloseFd(*fd);
  }
  for (int fd : {io.fd0, io.fd1, io.fd3, io.fd4}) {
    if (fd >= 0) close(fd);
  }
  if (made.bwrap > 0) {
    fcntl(out.read, F_SETFL, O_NONBLOCK);
    fcntl(err.read, F_SETFL, O_NONBLOCK);
    fcntl(report.read, F_SETFL, O_NONBLOCK);
    made.out = out.read;
    made.err = err.read;
    made.report = report.read;
    made.go = go.write;
  } else {
    for (int* fd : {&out.read, &err.read, &report.read, &go.write}) CloseFd(*fd);
  }
  return made;
}

ChildRun RunMadeSandbox(MadeSandbox& made, const SandboxLimits& limits, const std::string& copy_work_to,
                        int cpu, const std::atomic<bool>& interrupted) {
  ChildRun run;
  run.error = made.error;
  if (made.bwrap > 0) {
    Watch(made.bwrap, limits, copy_work_to, cpu, interrupted, run).Run(made.out, made.err, made.report, made.go);
  }
  for (int* fd : {&made.out, &made.err, &made.report, &made.go}) CloseFd(*fd);
  made.bwrap = -1;
  return run;
}

void DiscardSandbox(MadeSandbox& made) {
  CloseFd(made.go);  // no word: sandbox_init ends, and with it the sandbox
  if (made.bwrap > 0) {
    // Killed only when it does not end by itself.
    int bwrap_fd = static_cast<int>(syscall(SYS_pidfd_open, made.bwrap, 0));
    pollfd ended = {bwrap_fd, POLLIN, 0};
    if (bwrap_fd >= 0) poll(&ended, 1, InitEndWaitMs);
    CloseFd(bwrap_fd);
    int status = 0;
    ChildRun ignored;
    EndGroup(made.bwrap, status, ignored);
  }
  for (int* fd : {&made.out, &made.err, &made.report}) CloseFd(*fd);
  made.bwrap = -1;
}

ChildRun RunInSandbox(const SandboxFiles& files, const SandboxLimits& limits,
                        const std::vector<std::string>& args, const SandboxIo& io,
                        const std::atomic<bool>& interrupted) {
  MadeSandbox made = MakeSandbox(files, limits, args, io);
  return RunMadeSandbox(made, limits, io.copy_work_to, -1, interrupted);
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

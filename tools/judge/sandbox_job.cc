// The job's sandbox: bwrap started with the control socket and the
// filter, the keeper's word that it serves, one request a run, and its
// end. bwrap's --die-with-parent and the judge's own end of its children
// tie it to the thread that started it (a parent-death signal fires when
// that thread ends), which is why each thread keeps its own.
#include "tools/judge/sandbox_job.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>

#include "tools/judge/fd_passing.h"
#include "tools/judge/process_tree.h"
#include "tools/judge/sandbox_filter.h"
#include "tools/judge/sandbox_init.h"
#include "tools/judge/sandbox_watch.h"

namespace judge {

namespace {

// How long bwrap may take to make the sandbox, and the keeper to end
// once its socket is closed.
constexpr int StartWaitMs = 10000;
constexpr int EndWaitMs = 1000;

// What bwrap said on its standard error before it gave up: its first line.
std::string FirstLineOf(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; text.size() < 65536 && (n = read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  return text.substr(0, text.find('\n'));
}

bool WaitReadable(int fd, int ms) {
  pollfd ready = {fd, POLLIN, 0};
  return poll(&ready, 1, ms) == 1;
}

}  // namespace

std::string JobSandbox::Start(const std::vector<std::string>& argv) {
  End();
  int control[2], err[2], filter[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, control) != 0) {
    return std::string("cannot make the sandbox's socket: ") + std::strerror(errno);
  }
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (pipe2(err, O_CLOEXEC) != 0 || pipe2(filter, O_CLOEXEC) != 0 || null_fd < 0) {
    return std::string("cannot make the sandbox's pipes: ") + std::strerror(errno);
  }
  const std::string& filter_bytes = SandboxFilter();  // far below a pipe's buffer
  bool filter_written =
      write(filter[1], filter_bytes.data(), filter_bytes.size()) == static_cast<ssize_t>(filter_bytes.size());
  CloseFd(filter[1]);
  StartRequest request;
  request.argv = argv;
  request.fds = {null_fd, null_fd, err[1], control[1], filter[0]};
  request.rlimits = {{RLIMIT_CORE, {0, 0}}};
  request.clear_env = true;
  request.new_session = true;
  request.as_nobody_if_root = true;  // no process of the sandbox is root outside it
  std::string error;
  if (filter_written) {
    Started started = StartProcess(request);
    bwrap_ = started.pid;
    error = started.error;
  }
  for (int* fd : {&null_fd, &err[1], &control[1], &filter[0]}) CloseFd(*fd);
  control_ = control[0];
  argv_ = argv;
  owner_ = getpid();
  if (bwrap_ > 0) bwrap_fd_ = static_cast<int>(syscall(SYS_pidfd_open, bwrap_, 0));
  SandboxMessage ready;
  // The keeper's first word, or bwrap's end and its reason.
  pollfd waits[2] = {{control_, POLLIN, 0}, {bwrap_fd_, POLLIN, 0}};
  if (bwrap_ > 0 && poll(waits, 2, StartWaitMs) > 0 && waits[0].revents != 0 &&
      recv(control_, &ready, sizeof ready, 0) == sizeof ready && ready.kind == SandboxReady) {
    std::vector<pid_t> below = Descendants(bwrap_);
    if (below.size() == 1) keeper_ = below[0];
  }
  if (keeper_ < 0) {
    if (error.empty() && bwrap_ > 0) {
      if (!WaitReadable(bwrap_fd_, EndWaitMs)) kill(bwrap_, SIGKILL);
      std::string said = FirstLineOf(err[0]);
      error = said.empty() ? "bwrap ended before the sandbox was made" : said;
    }
    if (error.empty()) error = "the filter could not be handed to bwrap";
    CloseFd(err[0]);
    End();
    return "the sandbox could not be made: " + error;
  }
  CloseFd(err[0]);
  fcntl(control_, F_SETFL, O_NONBLOCK);
  return "";
}

void JobSandbox::End() {
  CloseFd(control_);  // the keeper ends, and bwrap with it
  if (bwrap_ > 0 && owner_ == getpid()) {
    if (!WaitReadable(bwrap_fd_, EndWaitMs)) kill(bwrap_, SIGKILL);
    int status = 0;
    ChildRun ignored;
    EndGroup(bwrap_, status, ignored);
  }
  CloseFd(bwrap_fd_);
  bwrap_ = keeper_ = -1;
  argv_.clear();
}

bool JobSandbox::Idle() const {
  return control_ >= 0 && !WaitReadable(bwrap_fd_, 0) && Children(keeper_).empty();
}

bool JobSandbox::SendRequest(const SandboxFiles& files, const SandboxLimits& limits,
                             const std::vector<std::string>& args, const SandboxIo& io,
                             const int (&wanted)[SandboxRunFds]) {
  auto request = std::make_unique<SandboxRunRequest>();
  request->processes = limits.processes;
  request->cpu = io.cpu;
  request->address_space_kib = files.limit_address_space ? limits.memory_kib * SandboxAddressSpaceFactor : 0;
  request->file_kib = limits.file_kib;
  // A backstop for each process, a little above the time limit.
  request->cpu_s = limits.time_s > 0 ? static_cast<int64_t>(std::ceil(limits.time_s)) + 1 : 0;
  size_t size = 0;
  std::vector<std::string> argv = {files.program};
  argv.insert(argv.end(), args.begin(), args.end());
  if (argv.size() > static_cast<size_t>(SandboxArgCountCap)) return false;
  for (const std::string& arg : argv) {
    if (size + arg.size() + 1 > sizeof request->args) return false;
    std::memcpy(request->args + size, arg.c_str(), arg.size() + 1);
    size += arg.size() + 1;
  }
  request->arg_count = static_cast<int32_t>(argv.size());
  int fds[SandboxRunFds];
  int count = 0;
  for (int k = 0; k < SandboxRunFds; k++) {
    if (wanted[k] < 0) continue;
    request->fds |= 1 << k;
    fds[count++] = wanted[k];
  }
  size_t bytes = static_cast<size_t>(SandboxRequestSize(static_cast<long>(size)));
  return SendWithFds(control_, request.get(), bytes, fds, count) == static_cast<ssize_t>(bytes);
}

ChildRun JobSandbox::Run(const SandboxFiles& files, const SandboxLimits& limits,
                         const std::vector<std::string>& args, const SandboxIo& io,
                         const std::atomic<bool>& interrupted) {
  ChildRun run;
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || null_fd < 0) {
    run.error = std::string("cannot make the sandbox's pipes: ") + std::strerror(errno);
  } else {
    const int fds[SandboxRunFds] = {io.fd0 >= 0 ? io.fd0 : null_fd, io.fd1 >= 0 ? io.fd1 : out[1], err[1],
                                    io.fd3, io.fd4};
    if (!SendRequest(files, limits, args, io, fds)) run.error = "the sandbox could not start the run: its request";
  }
  for (int* fd : {&null_fd, &out[1], &err[1]}) CloseFd(*fd);
  for (int fd : {io.fd0, io.fd1, io.fd3, io.fd4}) {
    if (fd >= 0) close(fd);
  }
  bool serves = false;
  if (run.error.empty()) {
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    JobChannel job = {control_, keeper_, bwrap_fd_};
    serves = RunWatch(job, limits, io, interrupted, run).Watch(out[0], err[0]);
  }
  for (int* fd : {&out[0], &err[0]}) CloseFd(*fd);
  if (!serves) End();
  return run;
}

namespace {

thread_local JobSandbox Kept;

}  // namespace

JobSandbox& ThreadSandbox() { return Kept; }

std::string ReadyThreadSandbox(const SandboxFiles& files) {
  std::vector<std::string> argv = BwrapArguments(files);
  if (Kept.Serves(argv) && Kept.Idle()) return "";
  return Kept.Start(argv);
}

}  // namespace judge

// The watch over one run. The keeper's messages are trusted, as no run
// can reach the keeper, but checked all the same: a message out of order,
// a run whose first process outlives its end or an end that comes late
// breaks the job's sandbox, which the caller then kills. The limits are
// the judge's own: every few milliseconds it adds up, from /proc, the CPU
// time and memory of the processes below the run's first process and what
// its tmpfs folders hold.
#include "tools/judge/sandbox_watch.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <vector>

#include "tools/judge/fd_passing.h"
#include "tools/judge/files.h"
#include "tools/judge/process_tree.h"
#include "tools/judge/tree_copy.h"

namespace judge {

namespace {

// What the kernel spends on each file or folder in a tmpfs (its inode and
// dentry), counted as memory: empty files cost no blocks.
constexpr long InodeKib = 1;
// How long the keeper may take to tell a run's end once its first process
// has ended, and to make a run's namespaces and folders.
constexpr double EndWaitMs = 1000;
constexpr double SetUpWaitMs = 10000;

// Once every process of the run has ended, nothing holds its streams
// open but what a broken sandbox may.
void DrainToEnd(const CapturePipe& stream, bool& open) {
  while (open) {
    pollfd ready = {stream.fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) return;
    open = Drain(stream);
  }
}

// The process of a pidfd in this process's PID namespace, from its
// fdinfo: -1 once it has ended, 0 when that cannot be read.
pid_t PidOf(int pidfd) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fdinfo/%d", pidfd);
  std::optional<std::string> info = ReadWholeFile(path);
  size_t at = info ? info->find("\nPid:\t") : std::string::npos;
  return at == std::string::npos ? 0 : static_cast<pid_t>(std::strtol(info->c_str() + at + 6, nullptr, 10));
}

bool Dead(int pidfd) {
  pollfd ended = {pidfd, POLLIN, 0};
  return pidfd >= 0 && poll(&ended, 1, 0) == 1;
}

}  // namespace

RunUsage::~RunUsage() {
  for (int& fd : tmpfs_fds_) CloseFd(fd);
  CloseFd(first_fd_);
}

bool RunUsage::Open(const int (&fds)[SandboxStartedFds]) {
  first_fd_ = fds[0];
  for (int i = 0; i < SandboxRunFolderCount; i++) tmpfs_fds_[i] = fds[1 + i];
  first_ = PidOf(first_fd_);
  // Each the root of a tmpfs of its own, not a folder of the sandbox's root
  // (a tmpfs too).
  for (int fd : tmpfs_fds_) {
    struct statfs tmpfs;
    struct statx root;
    if (fstatfs(fd, &tmpfs) != 0 || tmpfs.f_type != TMPFS_MAGIC ||
        statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &root) != 0 ||
        (root.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) == 0 ||
        (root.stx_attributes & STATX_ATTR_MOUNT_ROOT) == 0) {
      return false;
    }
  }
  return first_ != 0;
}

Usage RunUsage::Look() const {
  if (first_ < 0) return {0, TmpfsKib()};  // ended and reaped already
  TreeUsage tree = UsageOfTree(first_);
  return {tree.cpu_ms, tree.memory_kib + TmpfsKib()};
}

// Their blocks, and their inodes at what each costs the kernel.
long RunUsage::TmpfsKib() const {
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

bool RunWatch::Watch(int out_fd, int err_fd) {
  // Each Capture keeps the start and the end of its stream and drops the
  // rest as it comes.
  const CapturePipe out{out_fd, &run_.out};
  const CapturePipe err{err_fd, &run_.err};
  std::vector<bool> open = {true, true};
  asked_ms_ = start_ms_ = NowMs();
  WatchRun(*this, watch_, {out, err}, open, WatchIntervalMs);
  bool out_open = open[0], err_open = open[1];
  run_.wall_ms = NowMs() - start_ms_;
  if (state_ == State::Broken && usage_.FirstFd() >= 0) {
    syscall(SYS_pidfd_send_signal, usage_.FirstFd(), SIGKILL, nullptr, 0);
  }
  if (state_ == State::Ended) {
    DrainToEnd(out, out_open);
    DrainToEnd(err, err_open);
    if (!io_.copy_work_to.empty() && usage_.WorkFolder() >= 0) {
      CopyTree(usage_.WorkFolder(), io_.copy_work_to, SandboxCopyRules);
    }
  }
  Finish();
  return state_ == State::Ended;
}

int RunWatch::PollFds(pollfd* fds) const {
  fds[0] = {job_.control, POLLIN, 0};
  fds[1] = {job_.bwrap_fd, POLLIN, 0};
  fds[2] = {first_dead_ms_ == 0 ? usage_.FirstFd() : -1, POLLIN, 0};
  return 3;
}

void RunWatch::OnPolled(const pollfd* fds, double now) {
  if (fds[0].revents != 0) Read();
  if (state_ == State::Ended || state_ == State::Broken) return;
  if (fds[1].revents != 0) problem_ = "the sandbox ended";
  if (first_dead_ms_ == 0 && Dead(usage_.FirstFd())) first_dead_ms_ = now;
  if (first_dead_ms_ > 0 && now - first_dead_ms_ > EndWaitMs) problem_ = "no end told for the run";
  if (state_ == State::Asked && now - asked_ms_ > SetUpWaitMs) problem_ = "the run was never started";
  if (!problem_.empty()) state_ = State::Broken;
}

void RunWatch::Read() {
  SandboxMessage message;
  int fds[SandboxStartedFds];
  int count = 0;
  ssize_t n = ReceiveWithFds(job_.control, &message, sizeof message, fds, SandboxStartedFds, count, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n != static_cast<ssize_t>(sizeof message)) {
    problem_ = "the sandbox's keeper ended";
    state_ = State::Broken;
  } else if (message.kind == SandboxStarted && state_ == State::Asked && count == SandboxStartedFds) {
    OnStarted(fds);
    return;
  } else if (message.kind == SandboxEnded && count == 0 && (state_ == State::Asked || state_ == State::Running)) {
    OnEnded(message);
  } else {
    problem_ = "a message out of order from the sandbox's keeper";
    state_ = State::Broken;
  }
  for (int i = 0; i < count; i++) close(fds[i]);
}

// The run's folders are in place and its program starts: the judge holds
// the folders, to measure them and, for the working folder, to copy it
// once the run has ended. The wall clock starts.
void RunWatch::OnStarted(const int (&fds)[SandboxStartedFds]) {
  if (!usage_.Open(fds)) {
    problem_ = "the run's first process or folders not found";
    state_ = State::Broken;
    return;
  }
  state_ = State::Running;
  started_ = true;
  start_ms_ = NowMs();
  if (interrupted_) Kill(Overrun::Interrupted);
}

// The end is believed only with every process of the run gone: its
// first process, the last of them (the kernel ends PID 1 of a namespace
// after all others), ended and reaped.
void RunWatch::OnEnded(const SandboxMessage& message) {
  if (state_ == State::Running && !Dead(usage_.FirstFd())) {
    problem_ = "an end told for a run still running";
    state_ = State::Broken;
    return;
  }
  ended_ = message;
  state_ = State::Ended;
}

// Killing PID 1 of the run's namespace kills all of it.
void RunWatch::Kill(Overrun why) {
  killed_ = true;
  run_.overrun = why;
  syscall(SYS_pidfd_send_signal, usage_.FirstFd(), SIGKILL, nullptr, 0);
}

void RunWatch::Finish() {
  bool started = started_;
  if (state_ == State::Ended) run_.cpu_ms = static_cast<double>(ended_.cpu_us) / 1000.0;
  run_.cpu_ms = std::max(run_.cpu_ms, watch_.Highest().cpu_ms);
  run_.peak_kib = std::max(run_.peak_kib, watch_.Highest().memory_kib);
  if (started && run_.overrun == Overrun::None) run_.overrun = watch_.AtEnd(run_);
  if (state_ == State::Ended && ended_.exec_errno != 0) {
    run_.error = std::string(started ? "cannot run the solution in the sandbox: " : "the sandbox could not start the run: ") +
                 std::strerror(ended_.exec_errno);
    return;
  }
  if (!started) {
    run_.error = "the sandbox could not start the run: " + (problem_.empty() ? "it ended unrun" : problem_);
    return;
  }
  run_.started = true;
  int status = ended_.status;
  if (killed_ || state_ != State::Ended || ended_.known == 0) status = SIGKILL;  // how it ended is not known for sure
  if (WIFEXITED(status)) run_.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run_.signal = WTERMSIG(status);
}

}  // namespace judge

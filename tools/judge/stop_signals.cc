// The judge's signal handlers. Each reads the sender from its siginfo: a
// signal a process sent (si_code at most 0) from the judge's own process
// tree is dropped. Everything else keeps its usual meaning: the ending
// signals ask the judge to end cleanly, a fault (or a fault signal sent from
// outside) ends it as it would without a handler, a stop signal stops it.
#include "tools/judge/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace judge {

std::atomic<bool> StopRequested{false};
std::atomic<int> StopSignal{0};

namespace {

pid_t JudgePid = 0;

constexpr int EndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2, SIGPIPE,
                                 SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
                                 SIGPWR};
constexpr int FaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
constexpr int StoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// "/proc/<pid>/stat" into path, without the library's formatting.
void StatPath(pid_t pid, char (&path)[32]) {
  char digits[16];
  int count = 0;
  for (unsigned value = static_cast<unsigned>(pid); value != 0 || count == 0; value /= 10) {
    digits[count++] = static_cast<char>('0' + value % 10);
  }
  int at = 0;
  for (const char* p = "/proc/"; *p != '\0'; p++) path[at++] = *p;
  while (count > 0) path[at++] = digits[--count];
  for (const char* p = "/stat"; *p != '\0'; p++) path[at++] = *p;
  path[at] = '\0';
}

// The parent from /proc/<pid>/stat: the number after ") S "; 0 if unknown.
pid_t ParentOf(pid_t pid) {
  char path[32];
  StatPath(pid, path);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[512];
  ssize_t n = read(fd, text, sizeof text);
  close(fd);
  if (n <= 0) return 0;
  ssize_t at = n - 1;
  while (at > 0 && text[at] != ')') at--;  // the name may hold any byte
  at += 4;
  pid_t parent = 0;
  while (at < n && text[at] >= '0' && text[at] <= '9') parent = parent * 10 + (text[at++] - '0');
  return parent;
}

bool SentByARun(const siginfo_t* info) {
  if (info->si_code > 0 || info->si_pid <= 0 || info->si_pid == JudgePid) return false;
  return LeadsToTheJudge(info->si_pid);
}

template <size_t Count>
bool IsOneOf(int signal, const int (&signals)[Count]) {
  for (int s : signals) {
    if (s == signal) return true;
  }
  return false;
}

void OnSignal(int signal, siginfo_t* info, void*) {
  int saved_errno = errno;
  if (SentByARun(info)) {
    errno = saved_errno;
    return;
  }
  if (IsOneOf(signal, FaultSignals)) {
    // Back to the default: a fault recurs on return, a sent signal is raised again.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    if (info->si_code <= 0) raise(signal);
  } else if (IsOneOf(signal, StoppingSignals)) {
    raise(SIGSTOP);
  } else if (!StopRequested) {
    StopSignal = signal;
    StopRequested = true;
  } else if (IsOneOf(signal, EndingSignals)) {
    // A second one ends the judge at once, as the signal would without a
    // handler; the runs' processes die with it (PR_SET_PDEATHSIG, bwrap's
    // --die-with-parent).
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
  }
  errno = saved_errno;
}

void Handle(int signal) {
  struct sigaction action = {};
  action.sa_sigaction = OnSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

bool LeadsToTheJudge(pid_t pid) {
  // A chain longer than this is not the judge's: the walk must end.
  for (int depth = 0; depth < 4096 && pid != JudgePid; depth++) {
    if (pid == 1) return false;
    pid = ParentOf(pid);
    if (pid == 0) return true;  // ended while the walk went up
  }
  return pid == JudgePid;
}

void InstallStopHandlers() {
  JudgePid = getpid();
  for (int signal : EndingSignals) Handle(signal);
  for (int signal : FaultSignals) Handle(signal);
  for (int signal : StoppingSignals) Handle(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++) Handle(signal);
}

}  // namespace judge

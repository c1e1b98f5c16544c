// One run's first process, PID 1 of the run's own PID namespace, in its
// own mount and IPC namespaces. It gives the run a fresh working folder,
// /tmp and /proc, sets the run's limits, drops every capability, and only
// then, on the judge's word, starts the program under the system-call
// filter. When the program ends it kills whatever the program left
// behind, and ends itself, which ends the namespace: nothing of the run
// outlives it.
#include "tools/judge/sandbox_init_run.h"

#include <linux/capability.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "tools/judge/fd_passing.h"

namespace sandbox_init {

sock_filter Filter[FilterCap];
unsigned short FilterLength = 0;

namespace {

// Descriptors the run's are moved to first, so that placing them at 0 to
// 4 cannot overwrite one another.
constexpr int MovedFdBase = 64;
// Files open at once in each process: it bounds the pipes, and so their
// buffers, which the judge's watch does not see.
constexpr rlim_t FilesOpenCap = 256;
// The sandbox's user is one more process of the run's user: the keeper.
constexpr int KeeperProcesses = 1;

// What a fresh /proc shows of the machine that the sandbox keeps read-only.
const char* const ProcReadOnly[] = {"/proc/sys", "/proc/sysrq-trigger", "/proc/irq", "/proc/bus"};

char* Argv[judge::SandboxArgCountCap + 1];
int ReportFd = -1;

void Report(int32_t kind, int32_t value) {
  RunRecord record = {kind, value};
  ssize_t ignored = judge::SendWithFds(ReportFd, &record, sizeof record, nullptr, 0);
  (void)ignored;  // the keeper is gone: nothing to tell
}

// RunReady, with the run's tmpfs folders for the judge to measure and keep.
bool ReportReady() {
  int folders[judge::SandboxRunFolderCount];
  for (int i = 0; i < judge::SandboxRunFolderCount; i++) {
    folders[i] = open(judge::SandboxRunFolders[i], O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folders[i] < 0) return false;
  }
  RunRecord record = {RunReady, 0};
  bool sent = judge::SendWithFds(ReportFd, &record, sizeof record, folders, judge::SandboxRunFolderCount) ==
              static_cast<ssize_t>(sizeof record);
  for (int fd : folders) close(fd);
  return sent;
}

[[noreturn]] void FailSetUp() {
  Report(RunSetUpFailed, errno);
  _exit(2);
}

void Check(bool done) {
  if (!done) FailSetUp();
}

// The run's descriptors as the program's 0 to 4, and nothing else of the
// keeper's open; the report socket moved above them.
void PlaceDescriptors(const judge::SandboxRunRequest& request, const int* fds, int count) {
  int moved[judge::SandboxRunFds];
  for (int k = 0, next = 0; k < judge::SandboxRunFds; k++) {
    moved[k] = -1;
    if ((request.fds & (1 << k)) == 0 || next >= count) continue;
    moved[k] = fcntl(fds[next++], F_DUPFD_CLOEXEC, MovedFdBase);
    Check(moved[k] >= 0);
  }
  int report = fcntl(ReportFd, F_DUPFD_CLOEXEC, MovedFdBase);
  Check(report >= 0);
  for (int i = 0; i < count; i++) close(fds[i]);
  close(ReportFd);
  ReportFd = report;
  for (int fd = 0; fd < judge::SandboxRunFds; fd++) close(fd);
  for (int k = 0; k < judge::SandboxRunFds; k++) {
    if (moved[k] < 0) continue;
    Check(dup2(moved[k], k) == k);  // without close-on-exec
    close(moved[k]);
  }
}

void MountTmpfs(const char* folder, int64_t file_kib) {
  char options[64];
  std::snprintf(options, sizeof options, "size=%lld,mode=0755", static_cast<long long>(file_kib) * 1024);
  Check(mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, options) == 0);
}

void MountProc() {
  Check(mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0);
  for (const char* path : ProcReadOnly) {
    if (access(path, F_OK) != 0) continue;
    Check(mount(path, path, nullptr, MS_BIND | MS_REC, nullptr) == 0);
    Check(mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC,
                nullptr) == 0);
  }
}

// The mounts of this run's namespace: none reaches the keeper's.
void MakeFolders(int64_t file_kib) {
  Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0);
  for (const char* folder : judge::SandboxRunFolders) MountTmpfs(folder, file_kib);
  MountProc();
  Check(chdir(judge::SandboxRunFolders[0]) == 0);  // the fresh folder, not the one it covers
}

bool SetLimit(int resource, rlim_t soft, rlim_t hard) {
  rlimit limit = {soft, hard};
  return setrlimit(resource, &limit) == 0;
}

// Every process of the run on the one CPU of the judge's thread that
// watches it (its children take its mask).
void Pin(int cpu) {
  if (cpu < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  Check(sched_setaffinity(0, sizeof one, &one) == 0);
}

void SetLimits(const judge::SandboxRunRequest& request) {
  // Counted per user of the sandbox's user namespace: the keeper, this
  // process and all the run starts; no other run's, which have all ended.
  rlim_t processes = static_cast<rlim_t>(request.processes + KeeperProcesses);
  Check(SetLimit(RLIMIT_NPROC, processes, processes));
  rlim_t file_size = static_cast<rlim_t>(request.file_kib) * 1024;
  Check(SetLimit(RLIMIT_FSIZE, file_size, file_size));
  Check(SetLimit(RLIMIT_NOFILE, FilesOpenCap, FilesOpenCap));
  Check(SetLimit(RLIMIT_CORE, 0, 0));
  if (request.cpu_s > 0) {
    rlim_t cpu = static_cast<rlim_t>(request.cpu_s);
    Check(SetLimit(RLIMIT_CPU, cpu, cpu + 1));
  }
}

// What the keeper holds to make the run's namespaces, the run has not.
void DropCapabilities() {
  for (int cap = 0; cap <= CAP_LAST_CAP; cap++) {
    Check(prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) == 0 || errno == EINVAL);
  }
  Check(prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0);
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  Check(syscall(SYS_capset, &header, none) == 0);
  Check(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0);
  // Not dumpable: no process of the run may open this one's /proc files.
  Check(prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0);
}

bool MakeArgv(const judge::SandboxRunRequest& request) {
  int count = request.arg_count;
  if (count < 1 || count > judge::SandboxArgCountCap) return false;
  char* at = const_cast<char*>(request.args);
  for (int i = 0; i < count; i++) {
    Argv[i] = at;
    while (*at != '\0') at++;
    at++;
  }
  Argv[count] = nullptr;
  return true;
}

[[noreturn]] void ExecProgram(int64_t address_space_kib) {
  // Closed at the exec: only 0 to 4 reach the program.
  syscall(SYS_close_range, judge::SandboxRunFds, ~0u, CLOSE_RANGE_CLOEXEC);
  rlim_t address_space = static_cast<rlim_t>(address_space_kib) * 1024;
  sock_fprog program = {FilterLength, Filter};
  if ((address_space == 0 || SetLimit(RLIMIT_AS, address_space, address_space)) &&
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0) {
    execv(Argv[0], Argv);
  }
  Report(RunExecFailed, errno);
  _exit(127);
}

// Until no process of the run is left; from the program's end on, every
// other one killed.
int ReapAll(pid_t program) {
  int program_status = 0;
  bool program_ended = false;
  for (;;) {
    int status = 0;
    pid_t pid = waitpid(-1, &status, __WALL);
    if (pid < 0 && errno == EINTR) continue;
    if (pid < 0) break;  // no process left
    if (pid == program) {
      program_status = status;
      program_ended = true;
    }
    if (program_ended) kill(-1, SIGKILL);  // all of the namespace but this process
  }
  return program_status;
}

}  // namespace

void RunFirstProcess(const judge::SandboxRunRequest& request, const int* fds, int count, int report) {
  ReportFd = report;
  Check(setsid() >= 0);
  if (!MakeArgv(request)) {
    errno = EINVAL;
    FailSetUp();
  }
  PlaceDescriptors(request, fds, count);
  MakeFolders(request.file_kib);
  Pin(request.cpu);
  SetLimits(request);
  DropCapabilities();
  Check(ReportReady());

  pid_t program = fork();
  if (program < 0) {
    Report(RunExecFailed, errno);
    _exit(0);
  }
  if (program == 0) ExecProgram(request.address_space_kib);
  for (int fd = 0; fd < judge::SandboxRunFds; fd++) close(fd);  // only the program holds the channel
  Report(RunEnded, ReapAll(program));
  _exit(0);
}

}  // namespace sandbox_init

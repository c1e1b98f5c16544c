// The sandbox's filter, made with libseccomp. A call of another
// architecture (a 32-bit or x32 program) kills the process, so that no
// call slips past the rules below under another number; a refused call
// fails with EPERM; every other call is allowed.
#include "tools/judge/sandbox_filter.h"

#include <fcntl.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace judge {

namespace {

// Refused whatever their arguments.
const int RefusedCalls[] = {
    // Memory that no process maps, so the watch cannot see it: memfd
    // files, System V shared memory and message queues, io_uring rings,
    // and the buffers of sockets (the sandbox has no network to use).
    SCMP_SYS(memfd_create), SCMP_SYS(shmget), SCMP_SYS(msgget), SCMP_SYS(io_uring_setup),
    SCMP_SYS(socket), SCMP_SYS(socketpair),
    // The one CPU the sandbox is pinned to: with more, its CPU time could
    // outrun the wall clock.
    SCMP_SYS(sched_setaffinity),
    // Other processes' memory and descriptors, sandbox_init's above all.
    SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev),
    SCMP_SYS(pidfd_open), SCMP_SYS(pidfd_getfd), SCMP_SYS(kcmp),
};

// Argument arg compared by op with a (for SCMP_CMP_MASKED_EQ: masked
// with a, compared with b); libseccomp's own macros are C only.
scmp_arg_cmp Compare(unsigned arg, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) {
  scmp_arg_cmp compare{};
  compare.arg = arg;
  compare.op = op;
  compare.datum_a = a;
  compare.datum_b = b;
  return compare;
}

struct Filter {
  scmp_filter_ctx context = seccomp_init(SCMP_ACT_ALLOW);
  ~Filter() { seccomp_release(context); }

  void Check(int result, const char* what) const {
    if (result != 0) throw std::runtime_error(std::string("cannot make the sandbox's filter: ") + what);
  }
};

std::string MakeFilter() {
  Filter filter;
  if (filter.context == nullptr) throw std::runtime_error("cannot make the sandbox's filter: seccomp_init");
  filter.Check(seccomp_attr_set(filter.context, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS),
               "the other architectures");
  const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
  for (int call : RefusedCalls) filter.Check(seccomp_rule_add(filter.context, refuse, call, 0), "a call");
  // A shared mapping's pages can stay held, by the part still mapped or
  // by none at all after MADV_DONTNEED, where no process's resident
  // memory shows them; /dev/zero mapped shared is such memory too.
  for (scmp_datum_t type : {MAP_SHARED, MAP_SHARED_VALIDATE}) {
    const scmp_arg_cmp shared[] = {Compare(3, SCMP_CMP_MASKED_EQ, MAP_TYPE, type)};
    filter.Check(seccomp_rule_add_array(filter.context, refuse, SCMP_SYS(mmap), 1, shared), "mmap");
  }
  // A child whose parent ignores SIGCHLD (or sets SA_NOCLDWAIT) is reaped
  // by the kernel at its end, and its CPU time is added to no one's: no
  // new action for SIGCHLD at all, since the filter cannot read which.
  const scmp_arg_cmp new_sigchld_action[] = {Compare(0, SCMP_CMP_EQ, SIGCHLD), Compare(1, SCMP_CMP_NE, 0)};
  filter.Check(seccomp_rule_add_array(filter.context, refuse, SCMP_SYS(rt_sigaction), 2, new_sigchld_action),
               "rt_sigaction");

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make the sandbox's filter: pipe");
  int exported = seccomp_export_bpf(filter.context, fds[1]);
  close(fds[1]);
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  filter.Check(exported, "seccomp_export_bpf");
  return bytes;
}

}  // namespace

const std::string& SandboxFilter() {
  static const std::string filter = MakeFilter();
  return filter;
}

}  // namespace judge

// The system-call filter of the sandbox: the calls that no solution needs
// and that would let it hold memory or CPU the judge cannot count, reach
// the sandbox's first process, or widen the CPU it is pinned to. bwrap
// installs it on every process of the sandbox.
#ifndef SUSPECTS_TOOLS_JUDGE_SANDBOX_FILTER_H
#define SUSPECTS_TOOLS_JUDGE_SANDBOX_FILTER_H

#include <string>

namespace judge {

// The filter as the classic BPF program bwrap reads (--seccomp FD), made
// once. Throws std::runtime_error when libseccomp cannot make it.
const std::string& SandboxFilter();

}  // namespace judge

#endif

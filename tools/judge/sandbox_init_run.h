// Inside sandbox_init: one run's first process, which sandbox_init (the
// keeper of the job's sandbox) starts in new PID, mount and IPC
// namespaces for each run, and the records it sends the keeper.
#ifndef SUSPECTS_TOOLS_JUDGE_SANDBOX_INIT_RUN_H
#define SUSPECTS_TOOLS_JUDGE_SANDBOX_INIT_RUN_H

#include <linux/filter.h>

#include <cstdint>

#include "tools/judge/sandbox_init.h"

namespace sandbox_init {

// Each record on the report socket: a kind and a value.
enum RunRecordKind : int32_t {
  RunReady = 1,        // with the run's tmpfs folders; the program starts
  RunSetUpFailed = 2,  // value: errno; nothing was run
  RunExecFailed = 3,   // value: errno of the program's exec
  RunEnded = 4,        // value: the program's wait status
};

struct RunRecord {
  int32_t kind;
  int32_t value;
};

// The filter every program of a run gets.
constexpr int FilterCap = 4096;
extern sock_filter Filter[FilterCap];
extern unsigned short FilterLength;

// The run's first process: PID 1 of its namespace. Sets the run up from
// request (its descriptors fds, count of them, in the order of its mask),
// reports RunReady on report (an AF_UNIX socket), then runs the program,
// reaps every process of the run, kills what the program left, reports
// RunEnded and ends.
[[noreturn]] void RunFirstProcess(const judge::SandboxRunRequest& request, const int* fds, int count,
                                  int report);

}  // namespace sandbox_init

#endif

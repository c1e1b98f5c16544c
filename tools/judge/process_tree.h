// The processes below one process, as /proc shows them: who they are, and
// the CPU time and memory they use together.
#ifndef SUSPECTS_TOOLS_JUDGE_PROCESS_TREE_H
#define SUSPECTS_TOOLS_JUDGE_PROCESS_TREE_H

#include <sys/types.h>

#include <vector>

namespace judge {

// The children of every thread of pid.
std::vector<pid_t> Children(pid_t pid);

// Every process whose parent chain leads to root, root not included; the
// children of every thread are found.
std::vector<pid_t> Descendants(pid_t root);

struct TreeUsage {
  int processes = 0;       // root included
  double cpu_ms = 0;       // user + system of the living, and of the children they reaped
  long memory_kib = 0;     // resident anonymous and shared memory and page tables, added up
};

TreeUsage UsageOfTree(pid_t root);

}  // namespace judge

#endif

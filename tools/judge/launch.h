// Starting a helper process of the judge with exactly the descriptors it
// is given: in a new session, under rlimits, and as nobody when the judge
// runs as root and the caller asks for it.
#ifndef SUSPECTS_TOOLS_JUDGE_LAUNCH_H
#define SUSPECTS_TOOLS_JUDGE_LAUNCH_H

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace judge {

// The user a root judge drops to (nobody).
constexpr uid_t NobodyId = 65534;

struct LaunchRequest {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::string dir;                // its working folder; "": the judge's
  std::vector<int> fds;           // element k becomes its descriptor k; -1: closed
  struct Limit {
    int resource;
    rlimit value;
  };
  std::vector<Limit> rlimits;
  bool clear_environment = false;
  bool as_nobody_if_root = false;
};

// The process's pid; -1 and error set when it cannot be started
// ("cannot run PROGRAM: No such file or directory"). It is killed when
// the judge ends. Its group counts as running until EndGroup reaps it.
pid_t Launch(const LaunchRequest& request, std::string& error);

}  // namespace judge

#endif

// Running one program under limits: its wall time, CPU time and peak memory
// as the kernel counts them (wait4), and a kill when it goes past a limit.
#ifndef SUSPECTS_TOOLS_JUDGE_CHILD_PROCESS_H
#define SUSPECTS_TOOLS_JUDGE_CHILD_PROCESS_H

#include <atomic>
#include <string>

namespace judge {

struct Limits {
  double time_s = 0;     // wall and CPU time; 0: none
  long memory_kib = 0;   // peak resident memory; 0: none
};

enum class Overrun { None, Time, Memory, Interrupted };

struct ChildRun {
  bool started = false;    // false: it could not be run at all (see error)
  std::string error;
  int exit_code = -1;      // -1 when ended by a signal
  int signal = 0;
  double wall_ms = 0;
  double cpu_ms = 0;       // user + system
  long peak_kib = 0;       // the kernel's maximum resident set size
  Overrun overrun = Overrun::None;
};

// Runs program (no arguments) in dir with standard input from /dev/null and
// standard output and error into the files out_path and err_path (which may
// be the same). interrupted: when it turns true the program is killed.
ChildRun RunChild(const std::string& program, const std::string& dir, const Limits& limits,
                  const std::string& out_path, const std::string& err_path,
                  const std::atomic<bool>& interrupted);

// "SIGSEGV", and with its description "SIGSEGV (Segmentation fault)".
std::string SignalAbbreviation(int signal);
std::string SignalName(int signal);

}  // namespace judge

#endif

// Test support for the stopwatch programs: running a program's
// MainProgram in a child process against a fixed clock, and a TZ setting
// that puts the real local time where a test needs it.
#ifndef SUSPECTS_TESTING_STOPWATCH_CLOCK_H
#define SUSPECTS_TESTING_STOPWATCH_CLOCK_H

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/platform.h"
#include "runtime/runtime.h"
#include "testing/run_program.h"

namespace kit_testing {

inline PlatformTimeOfDay FakeTime;

inline void ReadFakeTime(PlatformTimeOfDay& now) { now = FakeTime; }

struct InProcessResult {
  int exit_code = -1;
  std::string out;  // the process's standard output
};

// Runs the linked program's MainProgram in a forked child inside dir, with
// the clock standing at the given local time and standard output caught
// in a file.
inline InProcessResult RunAtTime(const kit_testing::ScratchDir& dir, PlatformTimeOfDay time) {
  std::string out_path = dir.path() + "/.stdout";
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    close(out);
    FakeTime = time;
    PlatformClock = ReadFakeTime;
    StartProgram();
    MainProgram();
    Stop(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  InProcessResult result;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.out = kit_testing::ReadFileBytes(out_path);
  unlink(out_path.c_str());
  return result;
}

// The current time in seconds since the epoch, with the fraction.
inline double SecondsNow() {
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// A POSIX TZ setting ("TZ=...") under which the local time is now
// local_seconds past midnight plus the fraction of the current second.
// based_on receives the whole second (since the epoch) it was worked out
// for: the local time is local_seconds at that second.
inline std::string ZoneWithLocalTime(int local_seconds, int64_t* based_on = nullptr) {
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  if (based_on != nullptr) *based_on = now.tv_sec;
  int utc = static_cast<int>(now.tv_sec % 86400);
  int east = ((local_seconds - utc) % 86400 + 86400) % 86400;
  if (east > 43200) east -= 86400;
  // POSIX counts the offset west of Greenwich: "-" is east.
  char text[32];
  int size = east < 0 ? -east : east;
  snprintf(text, sizeof text, "TZ=SWT%c%02d:%02d:%02d", east > 0 ? '-' : '+', size / 3600,
           size / 60 % 60, size % 60);
  return text;
}

// Local noon: far from midnight, so real intervals never cross it.
inline std::string ZoneAtNoon() { return ZoneWithLocalTime(12 * 3600); }

}  // namespace kit_testing

#endif

// The judge's progress line on standard error, shown only when it is a
// terminal: what is done of all, the failures so far, the time spent and
// an estimate of the time left; each failure is printed as a line of its
// own when it happens.
#ifndef SUSPECTS_TOOLS_JUDGE_PROGRESS_H
#define SUSPECTS_TOOLS_JUDGE_PROGRESS_H

#include <cstddef>
#include <mutex>
#include <string>

namespace judge {

// "judge: 50 of 200 tests done, 2 failed, 0:12 spent, about 0:36 left".
std::string ProgressText(size_t done, size_t total, size_t failed, const std::string& what,
                         double elapsed_ms);

class Progress {
 public:
  // what: the plural of what is counted, such as "tests".
  Progress(size_t total, std::string what);

  // From any thread; failure_line, unless "", is printed above the line.
  void Done(bool failed, const std::string& failure_line = "");
  void Clear();

 private:
  std::mutex mutex_;
  size_t total_, done_ = 0, failed_ = 0;
  std::string what_;
  bool shown_;
  double start_ms_;
};

}  // namespace judge

#endif

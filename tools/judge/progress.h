// The judge's progress line on standard error, shown only when it is a
// terminal.
#ifndef SUSPECTS_TOOLS_JUDGE_PROGRESS_H
#define SUSPECTS_TOOLS_JUDGE_PROGRESS_H

#include <cstddef>
#include <mutex>
#include <string>

namespace judge {

class Progress {
 public:
  // what: the plural of what is counted, such as "tests".
  Progress(size_t total, std::string what);

  void Done(bool failed);  // from any thread
  void Clear();

 private:
  std::mutex mutex_;
  size_t total_, done_ = 0, failed_ = 0;
  std::string what_;
  bool shown_;
};

}  // namespace judge

#endif

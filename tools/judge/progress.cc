// The progress line: rewritten in place after each run.
#include "tools/judge/progress.h"

#include <unistd.h>

#include <cstdio>

namespace judge {

Progress::Progress(size_t total, std::string what)
    : total_(total), what_(std::move(what)), shown_(isatty(2) == 1) {}

void Progress::Done(bool failed) {
  std::lock_guard<std::mutex> lock(mutex_);
  done_++;
  failed_ += failed ? 1 : 0;
  if (shown_) {
    std::fprintf(stderr, "\rjudge: %zu of %zu %s done, %zu failed", done_, total_, what_.c_str(),
                 failed_);
  }
}

void Progress::Clear() {
  if (shown_) std::fputs("\r\033[K", stderr);
}

}  // namespace judge

// The progress line: rewritten in place after each run.
#include "tools/judge/progress.h"

#include <unistd.h>

#include <cstdio>

#include "tools/judge/child_process.h"

namespace judge {

namespace {

// "0:12", "1:02:03".
std::string Clock(double ms) {
  // Adding 0.5 before the cast rounds to the nearest second: 59600 ms becomes 60 and prints as
  // "1:00".
  long s = static_cast<long>(ms / 1000.0 + 0.5);
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  }
  return text;
}

}  // namespace

std::string ProgressText(size_t done, size_t total, size_t failed, const std::string& what,
                         double elapsed_ms) {
  std::string text = "judge: " + std::to_string(done) + " of " + std::to_string(total) + " " +
                     what + " done, " + std::to_string(failed) + " failed, " + Clock(elapsed_ms) +
                     " spent";
  // Before the first result there is no average to go by, and the division below would be by zero.
  if (done > 0 && done < total) {
    // Average time per finished item times the items left: 12000 ms for 50 of 200 is 240 ms each,
    // so 36000 ms for the other 150.
    double left_ms = elapsed_ms / static_cast<double>(done) * static_cast<double>(total - done);
    text += ", about " + Clock(left_ms) + " left";
  }
  return text;
}

Progress::Progress(size_t total, std::string what)
    : total_(total), what_(std::move(what)), shown_(isatty(2) == 1), start_ms_(NowMs()) {}

// The lock covers counting and printing together, so lines from different threads don't mix; the
// counts advance even when nothing is shown.
void Progress::Done(bool failed, const std::string& failure_line) {
  std::lock_guard<std::mutex> lock(mutex_);
  done_++;
  failed_ += failed ? 1 : 0;
  if (!shown_) return;
  // Return and erase wipe the old progress line; the newline then keeps the failure above the one
  // drawn next.
  if (!failure_line.empty()) std::fprintf(stderr, "\r\033[K%s\n", failure_line.c_str());
  std::string text = ProgressText(done_, total_, failed_, what_, NowMs() - start_ms_);
  std::fprintf(stderr, "\r\033[K%s", text.c_str());
}

void Progress::Clear() {
  if (shown_) std::fputs("\r\033[K", stderr);
}

}  // namespace judge

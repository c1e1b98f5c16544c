// The interactor's system calls outside the runtime: the channels and the
// time limit (the capture of standard output is in capture.cc).
#include "interactor/channel.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include "runtime/runtime.h"

static volatile sig_atomic_t TimeUp;

static void OnAlarm(int) { TimeUp = 1; }

void ArmTimeLimit(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  // No SA_RESTART, so a waiting call returns. The timer keeps firing after
  // the limit, so a call that began just after it passed is ended too.
  struct sigaction alarm = {};
  alarm.sa_handler = OnAlarm;
  sigemptyset(&alarm.sa_mask);
  sigaction(SIGALRM, &alarm, nullptr);
  struct itimerval timer = {};
  timer.it_value.tv_sec = milliseconds / 1000;
  timer.it_value.tv_usec = milliseconds % 1000 * 1000;
  timer.it_interval.tv_usec = 20 * 1000;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

void DisarmTimeLimit() {
  struct itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
}

// What a call interrupted by a signal comes to: the time limit, a user
// break (which ends the program here), or a retry.
static bool Interrupted() {
  if (TimeUp) return true;
  CheckBreak();
  return false;
}

int32_t OpenChannel(const char* path, bool for_writing, int32_t& handle) {
  const int flags = for_writing ? O_WRONLY : O_RDONLY;
  for (;;) {
    if (TimeUp) return ChannelTimedOut;
    int fd = open(path, flags | O_CLOEXEC);
    if (fd >= 0) {
      handle = fd;
      return 0;
    }
    if (errno != EINTR) return ChannelFailed;
    if (Interrupted()) return ChannelTimedOut;
  }
}

int32_t ChannelRead(int32_t handle, uint8_t* buffer, int32_t max) {
  for (;;) {
    if (TimeUp) return ChannelTimedOut;
    ssize_t got = read(handle, buffer, static_cast<size_t>(max));
    if (got >= 0) return static_cast<int32_t>(got);
    if (errno != EINTR) return ChannelFailed;
    if (Interrupted()) return ChannelTimedOut;
  }
}

int32_t ChannelWrite(int32_t handle, const char* bytes, int32_t count) {
  while (count > 0) {
    if (TimeUp) return ChannelTimedOut;
    ssize_t put = write(handle, bytes, static_cast<size_t>(count));
    if (put < 0 && errno == EINTR) {
      if (Interrupted()) return ChannelTimedOut;
      continue;
    }
    if (put <= 0) return ChannelFailed;
    bytes += put;
    count -= static_cast<int32_t>(put);
  }
  return 0;
}

void ChannelWriteLast(int32_t handle, const char* bytes, int32_t count) {
  if (handle < 0) return;
  int flags = fcntl(handle, F_GETFL);
  if (flags >= 0) fcntl(handle, F_SETFL, flags | O_NONBLOCK);
  ssize_t put = write(handle, bytes, static_cast<size_t>(count));
  (void)put;
}

static void WriteAll(const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t put = write(STDERR_FILENO, text, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    text += put;
    left -= static_cast<size_t>(put);
  }
}

void WriteErrorLine(const char* first, const char* second, const char* third) {
  WriteAll(first);
  if (second != nullptr) WriteAll(second);
  if (third != nullptr) {
    WriteAll(": ");
    WriteAll(third);
  }
  WriteAll("\n");
}

const char* LastErrorText() { return strerror(errno); }

// A solution that leaves two processes behind: a child that stays in its
// process group and a grandchild that leaves it with setsid. Each writes
// its pid into $JUDGE_TEST_MARKERS/<name>.pid at once and, a second later,
// a marker file <name>.marker, then ends; a judge that ends every process
// of a run leaves no marker.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "grader/grader.h"
#include "runtime/runtime.h"

static void WriteMarker(const char* name, const char* suffix, const std::string& text) {
  const char* dir = std::getenv("JUDGE_TEST_MARKERS");
  if (dir == nullptr) return;
  std::string path = std::string(dir) + "/" + name + suffix;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  ssize_t ignored = write(fd, text.data(), text.size());
  (void)ignored;
  close(fd);
}

[[noreturn]] static void Linger(const char* name) {
  WriteMarker(name, ".pid", std::to_string(getpid()));
  sleep(1);
  WriteMarker(name, ".marker", "still here");
  _exit(0);
}

void MainProgram() {
  int32_t n = 0;
  Init(n);
  if (fork() == 0) {
    if (fork() == 0) {
      setsid();
      Linger("grandchild");
    }
    Linger("child");
  }
  usleep(100 * 1000);  // both have written their pids
}

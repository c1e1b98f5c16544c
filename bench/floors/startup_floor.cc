// startup_floor PROGRAM: the file work of one start of a kit program and
// nothing else: the same system calls on the same files with the same
// bytes, without the runtime around them. The start-up benchmark measures
// each program against it. PROGRAM is one of
//   suspects         the one-suspect test: the log, the test, the verdict
//   stopwatch_start  the stamp, with the time zone loaded
//   stopwatch_read   the stamp read back, the time zone, the figure printed
// The files are expected to exist from an earlier run of the program, as
// they do in a benchmark's repeated runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "grader/messages.h"

namespace {

char Bytes[128];

// What the runtime asks of the operating system when it points Output
// at a file: whether standard output is a device, and the empty hand-on
// of what it held.
void RepointOutput() {
  struct stat info;
  fstat(STDOUT_FILENO, &info);
  ssize_t ignored = write(STDOUT_FILENO, Bytes, 0);
  (void)ignored;
}

int OpenAndCheck(const char* name, int flags) {
  int fd = open(name, flags | O_CLOEXEC, 0666);
  struct stat info;
  if (fd >= 0) fstat(fd, &info);
  return fd;
}

void ReadFile(const char* name) {
  int fd = OpenAndCheck(name, O_RDONLY);
  ssize_t ignored = read(fd, Bytes, sizeof Bytes);
  (void)ignored;
  close(fd);
}

void WriteFile(int fd, const char* bytes) {
  ssize_t ignored = write(fd, bytes, strlen(bytes));
  (void)ignored;
}

void CreateFile(const char* name, const char* bytes) {
  int fd = OpenAndCheck(name, O_WRONLY | O_TRUNC);
  WriteFile(fd, bytes);
  close(fd);
}

void LoadTimeZone() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tzset();
  struct tm local;
  localtime_r(&now.tv_sec, &local);
}

void Suspects() {
  static char log[128];
  snprintf(log, sizeof log, "%s\r\nOk!\r\nInit(1)\r\n", Grader::MsgReadingInput);
  int fd = OpenAndCheck("Output.Txt", O_WRONLY | O_TRUNC);
  ReadFile("Input.Txt");
  WriteFile(fd, log);
  close(fd);
  CreateFile("Result.Txt", "Test is passed!\r\n");
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argc == 2 ? argv[1] : "";
  if (strcmp(program, "suspects") == 0) {
    RepointOutput();
    Suspects();
  } else if (strcmp(program, "stopwatch_start") == 0) {
    RepointOutput();
    int fd = OpenAndCheck("Timer.Tmp", O_WRONLY | O_TRUNC);
    LoadTimeZone();
    WriteFile(fd, "559694\r\n");
    close(fd);
  } else if (strcmp(program, "stopwatch_read") == 0) {
    struct stat info;
    fstat(STDOUT_FILENO, &info);
    ReadFile("Timer.Tmp");
    LoadTimeZone();
    WriteFile(STDOUT_FILENO, "0.00\r\n");
  } else {
    fprintf(stderr, "usage: startup_floor suspects|stopwatch_start|stopwatch_read\n");
    return 2;
  }
  return 0;
}

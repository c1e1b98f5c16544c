// log_floor EXPECTED: writes the bytes of the file EXPECTED into Output.Txt
// in blocks of 128 bytes, as a whole run of the grader hands its log on,
// and does nothing else: the floor that a run of suspects or
// suspects_linear is measured against. Reading EXPECTED first costs a few
// system calls against the thousands of writes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int BlockSize = 128;
char Log[4 << 20];

int Fail(const char* what) {
  perror(what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: log_floor EXPECTED\n");
    return 2;
  }
  int expected = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (expected < 0) return Fail(argv[1]);
  ssize_t size = 0;
  for (ssize_t got = 1; got > 0 && size < static_cast<ssize_t>(sizeof Log); size += got) {
    got = read(expected, Log + size, sizeof Log - size);
    if (got < 0) return Fail(argv[1]);
  }
  close(expected);
  int log = open("Output.Txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (log < 0) return Fail("Output.Txt");
  for (ssize_t at = 0; at < size; at += BlockSize) {
    ssize_t count = size - at < BlockSize ? size - at : BlockSize;
    if (write(log, Log + at, count) != count) return Fail("Output.Txt");
  }
  if (close(log) != 0) return Fail("Output.Txt");
  return 0;
}

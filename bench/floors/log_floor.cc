// log_floor [--input] EXPECTED: writes the bytes of the file EXPECTED into
// Output.Txt in blocks of 128 bytes, as a whole run of the grader hands its
// log on, and does nothing else: the floor that a run of suspects or
// suspects_linear is measured against. With --input it first reads
// Input.Txt in blocks of 128 bytes, as the grader's reading of the test
// must, which at N = 10000 is some 235 reads. Reading EXPECTED costs a few
// system calls against the thousands of writes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int BlockSize = 128;
char Log[4 << 20];
char Block[BlockSize];

int Fail(const char* what) {
  perror(what);
  return 1;
}

int ReadInBlocks(const char* name) {
  int file = open(name, O_RDONLY | O_CLOEXEC);
  if (file < 0) return Fail(name);
  ssize_t got = 1;
  while (got > 0) got = read(file, Block, BlockSize);
  close(file);
  return got < 0 ? Fail(name) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool input = argc == 3 && strcmp(argv[1], "--input") == 0;
  if (argc != 2 && !input) {
    fprintf(stderr, "usage: log_floor [--input] EXPECTED\n");
    return 2;
  }
  if (input && ReadInBlocks("Input.Txt") != 0) return 1;
  const char* expected_name = argv[argc - 1];
  int expected = open(expected_name, O_RDONLY | O_CLOEXEC);
  if (expected < 0) return Fail(expected_name);
  ssize_t size = 0;
  for (ssize_t got = 1; got > 0 && size < static_cast<ssize_t>(sizeof Log); size += got) {
    got = read(expected, Log + size, sizeof Log - size);
    if (got < 0) return Fail(expected_name);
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

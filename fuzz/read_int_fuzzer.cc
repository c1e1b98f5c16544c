// Fuzz target: the runtime's ReadInt and SkipLine over arbitrary bytes,
// compared read by read with the token model. The bytes are a real file
// (a memfd opened through its /proc path), so the runtime reads them in its
// own 128-byte blocks. Each input is read under a few fixed scripts of
// reads and skips; any disagreement in a value or an error is a finding.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/token_model.h"
#include "runtime/runtime.h"

namespace {

int DataFd = -1;
char DataPath[32];
Text File;

void Fail(const char* what, size_t step, const char* script) {
  fprintf(stderr, "read_int_fuzzer: %s at step %zu of script %s\n", what, step, script);
  abort();
}

void PutData(const uint8_t* data, size_t size) {
  if (ftruncate(DataFd, 0) != 0 || pwrite(DataFd, data, size, 0) != static_cast<ssize_t>(size)) {
    perror("read_int_fuzzer: memfd");
    abort();
  }
}

// 'R' a read statement's ReadInt, 'S' a SkipLine; the script repeats until
// the model has consumed every byte, and then twice more, past the end.
void RunScript(std::string_view data, const char* script) {
  fuzz_model::TokenReader model(data);
  InOutRes = 0;
  OpenRead(File);
  if (InOutRes != 0) Fail("cannot open the data", 0, script);
  size_t steps_past_end = 0;
  for (size_t step = 0; steps_past_end < 2 * strlen(script) && step < 100000; step++) {
    char op = script[step % strlen(script)];
    if (model.AtEnd()) steps_past_end++;
    if (op == 'R') {
      std::optional<int32_t> expected = model.ReadInt();
      int32_t value = ReadInt(File);
      if (!expected.has_value()) {
        if (InOutRes != 106) Fail("a malformed number was taken", step, script);
        if (value != 0) Fail("a malformed number did not read as 0", step, script);
      } else if (InOutRes != 0) {
        Fail("a number was refused", step, script);
      } else if (value != *expected) {
        fprintf(stderr, "read %d, model %d\n", value, *expected);
        Fail("the value differs", step, script);
      }
    } else {
      model.SkipLine();
      SkipLine(File);
      if (InOutRes != 0) Fail("SkipLine set an error", step, script);
    }
    InOutRes = 0;
  }
  CloseText(File);
  InOutRes = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DataFd = memfd_create("read-int-fuzzer", 0);
  if (DataFd < 0) {
    perror("read_int_fuzzer: memfd_create");
    abort();
  }
  snprintf(DataPath, sizeof DataPath, "/proc/self/fd/%d", DataFd);
  BindText(File, DataPath);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PutData(data, size);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The programs' own pattern, reads alone (tokens longer than 32 bytes
  // split), two numbers to a line, and a skip first.
  for (const char* script : {"RS", "R", "RRS", "SR"}) RunScript(bytes, script);
  return 0;
}

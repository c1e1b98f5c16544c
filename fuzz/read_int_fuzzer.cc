// Fuzz target: the runtime's ReadInt and SkipLine over arbitrary bytes,
// compared read by read with the token model. The bytes are a file of the
// in-memory platform, which the runtime reads in its own 128-byte blocks
// as it would a file on disk. Each input is read under one of a few fixed
// scripts of reads and skips; any disagreement in a value or an error is a
// finding.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fuzz/token_model.h"
#include "runtime/platform_memory.h"
#include "runtime/runtime.h"
#include "runtime/runtime_reset.h"

namespace {

Text File;

void Fail(const char* what, size_t step, const char* script) {
  fprintf(stderr, "read_int_fuzzer: %s at step %zu of script %s\n", what, step, script);
  abort();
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
  if (InOutRes != 0 || MemoryOpenHandles() != 0) Fail("the close did not release the file", 0, script);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > MemoryFileSize) return -1;
  MemoryReset();
  ResetRuntime();
  File = Text{};
  BindText(File, "Data.Txt");
  // The size picks the script, so that a seed is read as it stands: the
  // programs' own pattern, reads alone (tokens longer than 32 bytes split),
  // two numbers to a line, or a skip first.
  static const char* const kScripts[] = {"RS", "R", "RRS", "SR"};
  const char* script = kScripts[size % 4];
  MemoryPutFile("Data.Txt", data, static_cast<int32_t>(size));
  RunScript(std::string_view(reinterpret_cast<const char*>(data), size), script);
  return 0;
}

// A program linked with the runtime and the heap counter that works
// through the runtime's operations: files written, read back under another
// case, a missing file, the generator, a handler. The counter reports on
// standard error at the end what was allocated from main() on.
#include <cstdint>

#include "runtime/runtime.h"

static Text F;

static void Report() {
  WriteString(Output, "handler ran");
  EndLine(Output);
  CheckIO();
}

void MainProgram() {
  ExitProc = Report;
  BindText(F, "DATA.TXT");
  OpenWrite(F);
  CheckIO();
  for (int32_t i = 0; i < 100; i++) {
    WriteInt(F, i * 1000, 3);
    WriteChar(F, ' ', 2);
    WriteString(F, "$1F");
    EndLine(F);
    CheckIO();
  }
  CloseText(F);
  CheckIO();

  BindText(F, "Data.Txt");
  OpenRead(F);
  CheckIO();
  int32_t sum = 0;
  for (int32_t i = 0; i < 100; i++) {
    sum += ReadInt(F);
    sum += ReadInt(F);
    SkipLine(F);
    CheckIO();
  }
  CloseText(F);
  CheckIO();

  RandSeed = 3;
  for (int32_t i = 0; i < 100; i++) sum += Random(2);
  WriteInt(Output, sum);
  EndLine(Output);
  CheckIO();

  // The handler reports while the run-time stop of a missing file ends
  // the program.
  BindText(F, "Missing.Txt");
  OpenRead(F);
  CheckIO();
}

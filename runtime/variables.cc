// The runtime's module-level variables. Like every module-level variable of
// the kit they start with all bits zero: Input and Output unnamed, no
// pending error, no handler, no location; ResetRuntime puts them back
// there.
#include "runtime/runtime.h"
#include "runtime/runtime_reset.h"

Text Input;
Text Output;
int16_t InOutRes;
ExitHandler ExitProc;
ExitHandler FinalProc;
int16_t ExitCode;
CodeLocation ErrorAddr;
int32_t RandSeed;

void ResetRuntime() {
  Input = Text{};
  Output = Text{};
  InOutRes = 0;
  ExitProc = nullptr;
  FinalProc = nullptr;
  ExitCode = 0;
  ErrorAddr = CodeLocation{};
  RandSeed = 0;
}

// The runtime's module-level variables. Like every module-level variable of
// the kit they start with all bits zero: Input and Output unnamed, no
// pending error, no handler, no location.
#include "runtime/runtime.h"

Text Input;
Text Output;
int16_t InOutRes;
ExitHandler ExitProc;
ExitHandler FinalProc;
int16_t ExitCode;
CodeLocation ErrorAddr;
int32_t RandSeed;

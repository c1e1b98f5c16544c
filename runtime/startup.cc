// Start-up: the user-break and stack-overflow handling, then Input and
// Output on the process's standard input and output.
#include "runtime/platform.h"
#include "runtime/runtime.h"

void StartProgram() {
  PlatformStart(__builtin_frame_address(0));
  // Neither open can fail: the empty name opens no file.
  BindText(Input, "");
  OpenRead(Input);
  BindText(Output, "");
  OpenWrite(Output);
}

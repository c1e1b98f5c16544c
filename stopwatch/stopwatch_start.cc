// stopwatch_start: stores the tick count in "Timer.Tmp" as one line, the
// start mark that stopwatch_read measures from.
#include "runtime/runtime.h"
#include "stopwatch/tick_count.h"

void MainProgram() {
  BindText(Output, "Timer.Tmp");
  OpenWrite(Output);
  CheckIO();
  // Read after the file is made and before it is written: creating it
  // lies before the mark, writing and closing it after.
  int32_t ticks = ReadTimer();
  WriteInt(Output, ticks, 0);
  EndLine(Output);
  CheckIO();
  CloseText(Output);
  CheckIO();
  Stop(0);
}

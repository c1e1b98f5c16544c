// stopwatch_read: prints the seconds since the stamp in "Timer.Tmp", the
// tick difference divided by 18.2 with two decimals. The stamp file is
// only read, so one start mark serves any number of reads.
#include "runtime/runtime.h"
#include "stopwatch/elapsed_text.h"
#include "stopwatch/tick_count.h"

static int32_t PTimer;  // the stamp

void MainProgram() {
  BindText(Input, "Timer.Tmp");
  OpenRead(Input);
  CheckIO();
  PTimer = ReadInt(Input);
  SkipLine(Input);
  CheckIO();
  CloseText(Input);
  CheckIO();
  // Read after the stamp file is closed: opening and reading it count
  // into the interval, printing the result does not.
  int32_t ticks = ReadTimer();
  // No correction for midnight: a stamp from the day before gives a
  // negative figure.
  int32_t difference = SubtractChecked(ticks, PTimer);
  char text[ElapsedTextSize];
  ElapsedText(difference, text);
  WriteString(Output, text, 0);
  EndLine(Output);
  CheckIO();
  Stop(0);
}

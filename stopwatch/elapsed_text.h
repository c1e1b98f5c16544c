// The text stopwatch_read prints for a tick difference: the difference
// divided by 18.2, in seconds with exactly two decimals, as in "-0.05".
#ifndef SUSPECTS_STOPWATCH_ELAPSED_TEXT_H
#define SUSPECTS_STOPWATCH_ELAPSED_TEXT_H

#include <cstdint>

// "-117993606.98" and a NUL is the longest text.
constexpr int ElapsedTextSize = 14;

void ElapsedText(int32_t difference, char text[ElapsedTextSize]);

#endif

// The elapsed seconds as text, computed exactly: difference / 18.2 is
// difference * 1000 / 182 hundredths. No 32-bit difference puts the exact
// quotient near a halfway point, so exact rounding prints what any precise
// enough floating-point division would.
#include "stopwatch/elapsed_text.h"

void ElapsedText(int32_t difference, char text[ElapsedTextSize]) {
  int64_t magnitude = difference < 0 ? -int64_t{difference} : difference;
  // Nearest hundredth, halves away from zero, on the magnitude.
  int64_t hundredths = (magnitude * 2000 + 182) / 364;
  char digits[ElapsedTextSize];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + hundredths % 10);
    hundredths /= 10;
  } while (hundredths > 0 || count < 3);  // at least "0" and two decimals
  int length = 0;
  // One tick is already 0.05, so a negative difference never prints -0.00.
  if (difference < 0) text[length++] = '-';
  while (count > 0) {
    if (count == 2) text[length++] = '.';
    text[length++] = digits[--count];
  }
  text[length] = '\0';
}

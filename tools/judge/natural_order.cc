// Natural order, one run of digits or one other byte at a time.
#include "tools/judge/natural_order.h"

namespace judge {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The run of digits at text[at...], its leading zeros left out of value.
struct DigitRun {
  std::string_view value;
  size_t length;
};

DigitRun DigitsAt(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && IsDigit(text[end])) end++;
  size_t first = at;
  while (first + 1 < end && text[first] == '0') first++;
  return {text.substr(first, end - first), end - at};
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      DigitRun x = DigitsAt(a, i), y = DigitsAt(b, j);
      if (x.value.size() != y.value.size()) return x.value.size() < y.value.size();
      if (x.value != y.value) return x.value < y.value;
      if (x.length != y.length) return x.length < y.length;
      i += x.length;
      j += y.length;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      i++;
      j++;
    }
  }
  return a.size() - i < b.size() - j;
}

}  // namespace judge

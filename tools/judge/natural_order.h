// Names in natural order: runs of digits compare as numbers, so "2" comes
// before "10" and "test9" before "test10".
#ifndef SUSPECTS_TOOLS_JUDGE_NATURAL_ORDER_H
#define SUSPECTS_TOOLS_JUDGE_NATURAL_ORDER_H

#include <string_view>

namespace judge {

// Digit runs by value (then the shorter run, "2" before "02"), everything
// else byte by byte; a name that is a prefix of another comes first.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace judge

#endif

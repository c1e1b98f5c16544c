// Text from a run (its standard output and error, a log line, a file name)
// made fit for the table and the JSON: valid UTF-8, one line, no control
// character left raw, so that nothing a solution writes can move the
// terminal's cursor or break the JSON.
#ifndef SUSPECTS_TOOLS_JUDGE_SHOWN_TEXT_H
#define SUSPECTS_TOOLS_JUDGE_SHOWN_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace judge {

constexpr size_t MaxShownChars = 200;

// The bytes unchanged when they are valid UTF-8; otherwise read as
// Windows-1251, the grader's code page (0x98, which it leaves undefined,
// becomes U+FFFD).
std::string Utf8Text(std::string_view bytes);

// The first line of the bytes (up to a CR or LF) as UTF-8, with control
// characters shown as \xNN (C1 and the bidirectional controls as \uNNNN)
// and cut to MaxShownChars characters with "..." at the end.
std::string ShownLine(std::string_view bytes);

}  // namespace judge

#endif

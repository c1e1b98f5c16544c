// A protocol log's lines and its call lines, read one way for every reader
// of a log: the judge's summary of a run, its replay of the log, and the
// export's sample run.
#ifndef SUSPECTS_TOOLS_JUDGE_LOG_LINES_H
#define SUSPECTS_TOOLS_JUDGE_LOG_LINES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace judge {

struct LogLine {
  std::string_view text;  // without its LF; a CR before the LF stays
  bool ended = false;     // an LF ended it
};

// The line of log at start, which moves past it; false at the end.
bool NextLogLine(std::string_view log, size_t& start, LogLine& line);

// Whether the line is named as one of the grader's call lines (Init, Test,
// Result).
bool IsCallLine(std::string_view line);

// "Name(a,b,...)" with count decimal numbers as the grader writes them;
// false for anything else (blanks, signs, leading zeros, other text).
bool ParseCallLine(std::string_view line, std::string_view name, int32_t* numbers, size_t count);

}  // namespace judge

#endif

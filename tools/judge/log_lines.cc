// Taking a protocol log apart into lines and call lines.
#include "tools/judge/log_lines.h"

#include <charconv>

namespace judge {

// For "a\nb" it gives "a" ended, then "b" not ended, then false; a final LF adds no empty line.
// The text is a view into log.
bool NextLogLine(std::string_view log, size_t& start, LogLine& line) {
  if (start >= log.size()) return false;
  size_t end = log.find('\n', start);
  line.ended = end != std::string_view::npos;
  line.text = log.substr(start, (line.ended ? end : log.size()) - start);
  start = line.ended ? end + 1 : log.size();
  return true;
}

bool IsCallLine(std::string_view line) {
  return line.starts_with("Init(") || line.starts_with("Test(") || line.starts_with("Result(");
}

// On false, numbers may already be partly filled. The size check keeps the subtraction below from
// wrapping.
bool ParseCallLine(std::string_view line, std::string_view name, int32_t* numbers, size_t count) {
  if (!line.starts_with(name) || line.size() < name.size() + 2 || line.back() != ')') return false;
  if (line[name.size()] != '(') return false;
  std::string_view rest = line.substr(name.size() + 1, line.size() - name.size() - 2);
  for (size_t k = 0; k < count; k++) {
    // The last number takes all that is left, so with count 1 "Result(3,4)" fails at the comma.
    size_t end = k + 1 < count ? rest.find(',') : rest.size();
    if (end == std::string_view::npos) return false;
    std::string_view digits = rest.substr(0, end);
    // from_chars alone would take "-1" and "07"; a single "0" passes.
    bool plain = !digits.empty() && digits[0] >= '0' && digits[0] <= '9' &&
                 (digits.size() == 1 || digits[0] != '0');
    auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), numbers[k]);
    if (!plain || error != std::errc() || at != digits.data() + digits.size()) return false;
    rest = k + 1 < count ? rest.substr(end + 1) : std::string_view();
  }
  return true;
}

}  // namespace judge

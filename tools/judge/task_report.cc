// The matrix: a row per solution, a one-character cell per test in groups
// of ten, the row's largest CPU time and whether it matches its folder.
#include "tools/judge/task_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "tools/judge/report.h"
#include "tools/judge/shown_text.h"

namespace judge {

namespace {

constexpr size_t GroupSize = 10;
constexpr size_t MaxNameWidth = 48;
constexpr size_t TimeWidth = 10;  // "max CPU ms", its header
constexpr size_t MarkWidth = 7;   // "matches", its header
constexpr size_t CacheMarkAt = 5;  // a row's cache mark, past the start of its mark
constexpr size_t MaxBreakingShown = 10;

const char* const Legend =
    ". passed  W not passed  T time limit  M memory limit  R run-time error or no verdict\n"
    "B bad test  C not run: compile error\n";
const char* const InterruptedLegend =
    "- not run: the judging was interrupted; a mark - : not known, as not every test ran\n";

struct CellColour {
  char cell;
  const char* code;
};
const CellColour CellColours[] = {
    {'.', "32"}, {'W', "31"}, {'T', "33"}, {'M', "35"}, {'R', "31;1"}, {'B', "2"}, {'C', "36"}, {'-', "2"},
};

std::string Painted(const std::string& text, const char* code, bool colour) {
  if (!colour || code == nullptr) return text;
  return std::string("\033[") + code + "m" + text + "\033[0m";
}

std::string PaintedCell(char cell, bool colour) {
  const char* code = nullptr;
  for (const CellColour& c : CellColours) {
    if (c.cell == cell) code = c.code;
  }
  return Painted(std::string(1, cell), code, colour);
}

// Characters as a terminal counts them: UTF-8 continuation bytes take none.
size_t Width(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string Padded(const std::string& text, size_t width) {
  return text + std::string(width > Width(text) ? width - Width(text) : 0, ' ');
}

std::string ShownName(const std::string& name) {
  std::string shown = ShownLine(name);
  if (Width(shown) <= MaxNameWidth) return shown;
  std::string cut;
  for (char c : shown) {
    if (Width(cut) >= MaxNameWidth - 3 && (static_cast<unsigned char>(c) & 0xC0) != 0x80) break;
    cut += c;
  }
  return cut + "...";
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// "*" when every result of the row was read from the judge's cache, "+"
// when some were, else "".
std::string CacheMarkOf(const SolutionResult& result) {
  size_t cached = 0;
  for (size_t k = 0; k < result.tests.size(); k++) cached += Finished(result, k) && result.tests[k].cached;
  if (cached == 0) return "";
  return cached == result.tests.size() ? CachedMark : "+";
}

std::vector<char> CellsOf(const SolutionResult& result, size_t tests) {
  if (!result.build_finished) return std::vector<char>(tests, NotRunCell);
  if (!result.build.ok) return std::vector<char>(tests, NotBuiltCell);
  std::vector<char> cells;
  for (size_t k = 0; k < result.tests.size(); k++) {
    cells.push_back(Finished(result, k) ? CellOf(result.tests[k]) : NotRunCell);
  }
  return cells;
}

std::string LargestTime(const SolutionResult& result) {
  std::optional<double> most;
  for (size_t k = 0; k < result.tests.size(); k++) {
    if (Finished(result, k)) most = std::max(most.value_or(0), result.tests[k].cpu_ms);
  }
  return most ? Fixed(*most, 1) : "-";
}

// "yes", "NO", or "-" while a row not judged whole breaks nothing yet.
std::string MarkOf(const RuleCheck& check, bool colour) {
  if (!check.known) return "-";
  return Painted(check.matches ? "yes" : "NO", check.matches ? "32" : "31;1", colour);
}

// The tests of one line of cells: whole groups, as many as fit.
size_t GroupsPerLine(size_t name_width) {
  size_t room = MatrixWidth - name_width - 2 - 2 - TimeWidth - 2 - MarkWidth;
  return std::max<size_t>(1, (room + 1) / (GroupSize + 1));
}

std::string CellLine(const std::vector<char>& cells, size_t from, size_t to, bool colour) {
  std::string line;
  for (size_t k = from; k < to; k++) {
    if (k > from && k % GroupSize == 0) line += ' ';
    line += PaintedCell(cells[k], colour);
  }
  return line;
}

size_t CellLineWidth(size_t from, size_t to) {
  if (to <= from) return 0;
  return to - from + (to - from + GroupSize - 1) / GroupSize - 1;
}

std::string BreakingText(const SolutionResult& result, const RuleCheck& check, const TaskResults& all) {
  std::string text = ShownName(result.solution.name) + " (" +
                     RuleText(result.solution.expected) + "):\n";
  if (!result.build.ok) {
    text += "  compile error\n";
    size_t start = 0;
    const std::string& message = result.build.message;
    while (start < message.size()) {
      size_t end = std::min(message.find('\n', start), message.size());
      text += "    " + message.substr(start, end - start) + "\n";
      start = end + 1;
    }
    return text;
  }
  if (!check.missing.empty()) text += "  " + check.missing + "\n";
  for (size_t shown = 0; shown < check.breaking.size(); shown++) {
    if (shown == MaxBreakingShown) {
      text += "  and " + std::to_string(check.breaking.size() - shown) + " more tests\n";
      break;
    }
    size_t k = check.breaking[shown];
    const TestReport& r = result.tests[k];
    std::string line = "  " + std::to_string(k + 1) + " " + ShownLine(all.tests[k]) + "  " +
                       std::string(1, CellOf(r)) + " " + VerdictName(r.verdict);
    if (!r.message.empty()) line += ": " + ShownLine(r.message);
    text += line + "\n";
  }
  return text;
}

std::string JsonNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  std::string number = text;
  if (number.find_first_of(".e") == std::string::npos) number += ".0";
  return number;
}

std::string JsonTest(const TestReport& r) {
  std::string json = "{\"name\": " + JsonStringOf(r.name);
  json += ", \"verdict\": " + JsonStringOf(VerdictName(r.verdict));
  json += ", \"test_calls\": " + (r.test_calls ? std::to_string(*r.test_calls) : "null");
  json += ", \"wall_ms\": " + Fixed(r.wall_ms, 1);
  json += ", \"cpu_ms\": " + Fixed(r.cpu_ms, 1);
  json += ", \"peak_kib\": " + std::to_string(r.peak_kib);
  json += ", \"message\": " + JsonStringOf(r.message);
  json += ", \"cached\": " + std::string(r.cached ? "true" : "false");
  return json + "}";
}

std::string JsonSolution(const SolutionResult& result) {
  RuleCheck check = CheckRule(result);
  const TaskSolution& s = result.solution;
  std::string json = "{\"name\": " + JsonStringOf(s.name);
  json += ", \"expected\": " + JsonStringOf(ExpectationFolder(s.expected));
  json += ", \"language\": " + JsonStringOf(LanguageName(s.language));
  if (!result.build_finished) {
    json += ", \"compile\": null";
  } else {
    json += ", \"compile\": {\"ok\": " + std::string(result.build.ok ? "true" : "false") +
            ", \"message\": " + JsonStringOf(result.build.message) +
            ", \"cached\": " + (result.build.cached ? "true" : "false") + "}";
  }
  json += ", \"matches\": " + std::string(!check.known ? "null" : check.matches ? "true" : "false");
  json += ",\n   \"tests\": [";
  bool first = true;
  for (size_t k = 0; k < result.tests.size(); k++) {
    if (!Finished(result, k)) continue;  // not run: left out
    json += (first ? "\n    " : ",\n    ") + JsonTest(result.tests[k]);
    first = false;
  }
  return json + "]}";
}

// The solutions as expected, not, and not known (a run interrupted).
struct RowCounts {
  int total = 0, as_expected = 0, not_as_expected = 0, not_known = 0;
};
RowCounts CountRows(const TaskResults& results) {
  RowCounts counts;
  for (const SolutionResult& r : results.solutions) {
    RuleCheck check = CheckRule(r);
    counts.total++;
    (!check.known ? counts.not_known : check.matches ? counts.as_expected : counts.not_as_expected)++;
  }
  return counts;
}

// "after 5 of 8 runs": the runs of the rows that built or whose build
// was cut short.
std::string RunsDoneText(const TaskResults& results) {
  size_t done = 0, planned = 0;
  for (const SolutionResult& r : results.solutions) {
    if (r.build_finished && !r.build.ok) continue;
    planned += results.tests.size();
    for (size_t k = 0; k < r.tests.size(); k++) done += Finished(r, k);
  }
  return "after " + std::to_string(done) + " of " + std::to_string(planned) + " runs";
}

}  // namespace

std::string MatrixText(const TaskResults& results, bool colour) {
  size_t name_width = Width("solution");
  for (const SolutionResult& r : results.solutions) {
    name_width = std::max(name_width, Width(ShownName(r.solution.name)));
  }
  const size_t count = results.tests.size();
  const size_t per_line = GroupsPerLine(name_width) * GroupSize;
  const size_t first_line = std::min(per_line, count);
  const size_t cells_width = CellLineWidth(0, first_line);

  // A header with the number of each group's first test.
  std::string numbers;
  for (size_t k = 0; k < first_line; k += GroupSize) {
    numbers = Padded(numbers, CellLineWidth(0, k) + (k > 0 ? 1 : 0)) + std::to_string(k + 1);
  }
  std::string text = Padded("solution", name_width) + "  " + Padded(numbers, cells_width) + "  " +
                     "max CPU ms  matches\n";
  for (const SolutionResult& r : results.solutions) {
    std::vector<char> cells = CellsOf(r, count);
    RuleCheck check = CheckRule(r);
    std::string time = LargestTime(r);
    std::string mark = MarkOf(check, colour);
    text += Padded(ShownName(r.solution.name), name_width) + "  " +
            CellLine(cells, 0, first_line, colour) +
            std::string(cells_width - CellLineWidth(0, first_line), ' ') + "  " +
            std::string(TimeWidth - std::min(TimeWidth, time.size()), ' ') + time + "  " + mark;
    std::string cache_mark = CacheMarkOf(r);
    text += cache_mark.empty() ? "\n" : std::string(CacheMarkAt - Width(MarkOf(check, false)), ' ') + cache_mark + "\n";
    for (size_t from = first_line; from < count; from += per_line) {
      size_t to = std::min(count, from + per_line);
      text += std::string(name_width + 2, ' ') + CellLine(cells, from, to, colour) + "\n";
    }
  }
  text += "\n" + std::string(Legend);
  if (!results.interrupted_by.empty()) text += InterruptedLegend;
  if (std::any_of(results.solutions.begin(), results.solutions.end(),
                  [](const SolutionResult& r) { return !CacheMarkOf(r).empty(); })) {
    text += std::string(CachedLegend) + "+ some of the row's results read from the cache\n";
  }
  bool first = true;
  for (const SolutionResult& r : results.solutions) {
    RuleCheck check = CheckRule(r);
    if (check.matches || !check.known) continue;
    text += (first ? "\n" : "") + BreakingText(r, check, results);
    first = false;
  }
  return text + "\n" + TaskSummaryLine(results);
}

std::string TaskSummaryLine(const TaskResults& results) {
  RowCounts counts = CountRows(results);
  std::string line = std::to_string(counts.total) + (counts.total == 1 ? " solution: " : " solutions: ") +
                     std::to_string(counts.as_expected) + " as expected, " +
                     std::to_string(counts.not_as_expected) + " not";
  if (results.interrupted_by.empty()) return line + "\n";
  return "interrupted by " + results.interrupted_by + " " + RunsDoneText(results) + ": " + line + ", " +
         std::to_string(counts.not_known) + " not known\n";
}

bool AllAsExpected(const TaskResults& results) {
  return CountRows(results).as_expected == static_cast<int>(results.solutions.size());
}

std::string TaskJsonText(const TaskResults& results) {
  RowCounts counts = CountRows(results);
  std::string json = "{\"task\": " + JsonStringOf(results.task) + ", \"limits\": {\"time_s\": " +
                     JsonNumber(results.limits.time_s) + ", \"wall_s\": " +
                     JsonNumber(results.limits.wall_s) + ", \"memory_mib\": " +
                     std::to_string(results.limits.memory_kib / 1024) + "}, \"complete\": " +
                     (results.interrupted_by.empty() ? "true" : "false") + ",\n \"solutions\": [";
  for (size_t k = 0; k < results.solutions.size(); k++) {
    json += (k == 0 ? "\n  " : ",\n  ") + JsonSolution(results.solutions[k]);
  }
  json += "],\n \"summary\": {\"solutions\": " + std::to_string(counts.total) +
          ", \"as_expected\": " + std::to_string(counts.as_expected) +
          ", \"not_as_expected\": " + std::to_string(counts.not_as_expected) +
          ", \"not_known\": " + std::to_string(counts.not_known) + "}}\n";
  return json;
}

}  // namespace judge

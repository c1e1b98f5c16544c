// Formatting the results. Measures are printed with one decimal for
// milliseconds and two for the stopwatch's seconds, as it prints them.
#include "tools/judge/report.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "tools/judge/shown_text.h"

namespace judge {

// Turns test reports into text for people and for scripts, returning strings and printing nothing.
// The table is built as rows of string cells, loses the columns that say nothing, and is then
// padded to the widest cell of each column. The summary line and the JSON both take their totals
// from TallyOf, so their numbers agree. Names and messages pass through ShownLine on their way to
// people, while JSON strings pass through Utf8Text and escaping.
const char* const CachedMark = "*";
const char* const CachedLegend =
    "* read from the cache: not judged again, the times are those first measured\n";

namespace {

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A skipped test has no measures, so the table shows "-" and the JSON null instead of a misleading
// 0. Every other verdict counts as run, BadTest included.
bool Ran(const TestReport& r) { return r.verdict != Verdict::Skipped; }

struct Row {
  std::vector<std::string> cells;
};

// The cells must stay in the order of the header row in TableText, since columns are matched by
// index alone. The dash is also what DropEmptyColumns takes for an empty cell.
Row RowOf(const TestReport& r) {
  std::string dash = "-";
  return {{ShownLine(r.name), std::to_string(r.size.n), r.size.robbers ? std::to_string(*r.size.robbers) : dash,
           VerdictName(r.verdict) + std::string(r.cached ? CachedMark : ""), r.test_calls ? std::to_string(*r.test_calls) : dash,
           r.stopwatch_s ? Fixed(*r.stopwatch_s, 2) : dash, Ran(r) ? Fixed(r.wall_ms, 1) : dash,
           Ran(r) ? Fixed(r.cpu_ms, 1) : dash, Ran(r) ? std::to_string(r.peak_kib) : dash,
           ShownLine(r.message)}};
}

// Leaves out the columns past the name and the verdict that say nothing
// in any row ("stopwatch s" without --stopwatch, a message no test has).
void DropEmptyColumns(std::vector<Row>& rows) {
  // Going from the last column down keeps the lower indices valid after an erase. The test
  // compares before it decrements, so the last index visited is 4 and the first four columns
  // always stay.
  for (size_t c = rows[0].cells.size(); c-- > 4;) {
    // The header is left out of the check, as its cells are never empty. With no reports the range
    // is empty, all_of is true, and all the columns from index 4 on go.
    bool empty = std::all_of(rows.begin() + 1, rows.end(), [c](const Row& row) {
      return row.cells[c].empty() || row.cells[c] == "-";
    });
    if (!empty) continue;
    for (Row& row : rows) row.cells.erase(row.cells.begin() + static_cast<long>(c));
  }
}

// Characters as a terminal counts them: UTF-8 continuation bytes take none.
size_t DisplayWidth(const std::string& text) {
  // Continuation bytes have the form 10xxxxxx: "й" is D0 B9, and B9 & C0 is 80, so the pair counts
  // as one. Each code point counts as one column, wide or combining ones too.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Always valid UTF-8, whatever bytes a name or a message holds.
std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  // Going byte by byte is enough because every byte of a multibyte UTF-8 character is 0x80 or
  // more, so it can't be mistaken for a quote, a backslash or a control character.
  for (char c : Utf8Text(bytes)) {
    unsigned byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// decimals matters only for floating-point values, and callers with those should pass it: printf
// treats a negative precision as none given and prints six decimals.
template <typename T>
std::string JsonOptional(const std::optional<T>& value, int decimals = -1) {
  if (!value) return "null";
  if constexpr (std::is_floating_point_v<T>) return Fixed(*value, decimals);
  else return std::to_string(*value);
}

// Every key is written for every test, with null for a value that is missing, so scripts can rely
// on the same set of keys. An empty message stays an empty string.
std::string JsonTest(const TestReport& r) {
  bool ran = Ran(r);
  std::string json = "{\"name\": " + JsonString(r.name);
  json += ", \"n\": " + std::to_string(r.size.n);
  json += ", \"robbers\": " + JsonOptional(r.size.robbers);
  json += ", \"verdict\": " + JsonString(VerdictName(r.verdict));
  json += ", \"test_calls\": " + JsonOptional(r.test_calls);
  json += ", \"stopwatch_s\": " + JsonOptional(r.stopwatch_s, 2);
  json += ", \"wall_ms\": " + (ran ? Fixed(r.wall_ms, 1) : "null");
  json += ", \"cpu_ms\": " + (ran ? Fixed(r.cpu_ms, 1) : "null");
  json += ", \"peak_kib\": " + (ran ? std::to_string(r.peak_kib) : "null");
  json += ", \"exit_code\": " + JsonOptional(r.exit_code);
  json += ", \"signal\": " + (r.signal.empty() ? "null" : JsonString(r.signal));
  json += ", \"message\": " + JsonString(r.message);
  json += ", \"kept_in\": " + (r.kept_in.empty() ? "null" : JsonString(r.kept_in));
  // Without std::string here, + would have two plain character arrays or pointers to add, which
  // doesn't compile.
  json += ", \"cached\": " + std::string(r.cached ? "true" : "false");
  return json + "}";
}

}  // namespace

std::string JsonStringOf(const std::string& bytes) { return JsonString(bytes); }

std::string JsonTestOf(const TestReport& report) { return JsonTest(report); }

Tally TallyOf(const std::vector<TestReport>& reports) {
  Tally tally;
  for (const TestReport& r : reports) {
    tally.total++;
    // Whatever is not one of the three named verdicts counts as failed, a newly added verdict too,
    // so the four counts sum to the total.
    if (r.verdict == Verdict::Passed) tally.passed++;
    else if (r.verdict == Verdict::Skipped) tally.skipped++;
    else if (r.verdict == Verdict::BadTest) tally.bad_tests++;
    else tally.failed++;
  }
  return tally;
}

std::string FailureLine(const TestReport& r) {
  std::string line = ShownLine(r.name) + ": " + VerdictName(r.verdict);
  return r.message.empty() ? line : line + ": " + ShownLine(r.message);
}

std::string TableText(const std::vector<TestReport>& reports) {
  std::vector<Row> rows = {{{"test", "N", "robbers", "verdict", "calls", "stopwatch s",
                             "wall ms", "CPU ms", "peak KiB", "message"}}};
  for (const TestReport& r : reports) rows.push_back(RowOf(r));
  // This has to come before the columns are counted and measured, as it shortens every row, the
  // header included.
  DropEmptyColumns(rows);
  const size_t columns = rows[0].cells.size();
  std::vector<size_t> widths(columns, 0);
  for (const Row& row : rows) {
    for (size_t c = 0; c < columns; c++) widths[c] = std::max(widths[c], DisplayWidth(row.cells[c]));
  }
  // The name, the verdict and the message read left to right; numbers align right.
  auto left_aligned = [&](size_t c) {
    // The header text decides, not the index, because dropped columns shift the ones after them.
    const std::string& head = rows[0].cells[c];
    return head == "test" || head == "verdict" || head == "message";
  };
  std::string text;
  for (const Row& row : rows) {
    std::string line;
    for (size_t c = 0; c < columns; c++) {
      const std::string& cell = row.cells[c];
      // The width is the largest in the column, so this unsigned subtraction can't wrap around.
      std::string pad(widths[c] - DisplayWidth(cell), ' ');
      if (c > 0) line += "  ";
      line += left_aligned(c) ? cell + (c + 1 < columns ? pad : "") : pad + cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  bool cached = std::any_of(reports.begin(), reports.end(), [](const TestReport& r) { return r.cached; });
  return cached ? text + CachedLegend : text;
}

std::string SummaryLine(const std::vector<TestReport>& reports, const std::string& keep_dir) {
  Tally tally = TallyOf(reports);
  // The map orders the failures by the value of their verdict, so the list doesn't depend on the
  // order of the tests.
  std::map<Verdict, int> failures;
  for (const TestReport& r : reports) {
    // These are the same exclusions as in TallyOf; they must match for the counts in parentheses
    // to add up to the failed count.
    if (r.verdict != Verdict::Passed && r.verdict != Verdict::Skipped &&
        r.verdict != Verdict::BadTest) {
      failures[r.verdict]++;
    }
  }
  std::string line = std::to_string(tally.total) + (tally.total == 1 ? " test: " : " tests: ") +
                     std::to_string(tally.passed) + " passed, " + std::to_string(tally.failed) +
                     " failed";
  if (!failures.empty()) {
    std::string parts;
    for (const auto& [verdict, count] : failures) {
      parts += (parts.empty() ? "" : ", ") + std::to_string(count) + " " + VerdictName(verdict);
    }
    line += " (" + parts + ")";
  }
  line += ", " + std::to_string(tally.skipped) + " skipped";
  if (tally.bad_tests > 0) line += ", " + std::to_string(tally.bad_tests) + " bad tests";
  bool kept = std::any_of(reports.begin(), reports.end(),
                          [](const TestReport& r) { return !r.kept_in.empty(); });
  if (kept) line += "; folders kept in " + keep_dir;
  return line + "\n";
}

std::string InterruptedSummaryLine(const std::vector<TestReport>& finished, size_t planned,
                                   const std::string& signal, const std::string& keep_dir) {
  std::string line = SummaryLine(finished, keep_dir);
  // Rebuilds the opening of SummaryLine to cut it off by length: for 50 tests "50 tests: " is 10
  // characters, and the rest starts at "48 passed". Its wording, singular included, must change
  // together with SummaryLine's.
  std::string counted = std::to_string(finished.size()) + (finished.size() == 1 ? " test: " : " tests: ");
  return "interrupted by " + signal + " after " + std::to_string(finished.size()) + " of " +
         std::to_string(planned) + " tests: " + line.substr(counted.size());
}

std::string JsonText(const std::string& solution, const std::vector<TestReport>& reports,
                     bool complete) {
  Tally tally = TallyOf(reports);
  std::string json = "{\"solution\": " + JsonString(solution) +
                     ", \"complete\": " + (complete ? "true" : "false") + ",\n \"tests\": [";
  for (size_t i = 0; i < reports.size(); i++) {
    // The comma goes before each test but the first, so none trails the last one, and an empty
    // list gives "[]".
    json += (i == 0 ? "\n  " : ",\n  ") + JsonTest(reports[i]);
  }
  json += "],\n \"summary\": {\"total\": " + std::to_string(tally.total) +
          ", \"passed\": " + std::to_string(tally.passed) +
          ", \"failed\": " + std::to_string(tally.failed) +
          ", \"skipped\": " + std::to_string(tally.skipped) +
          ", \"bad_tests\": " + std::to_string(tally.bad_tests) + "}}\n";
  return json;
}

}  // namespace judge

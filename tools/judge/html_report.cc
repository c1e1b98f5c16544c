// The HTML page: the matrix as a table, the plots as inline SVG drawn
// here, styles in the page itself.
#include "tools/judge/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

#include "tools/judge/report.h"
#include "tools/judge/result_cache.h"
#include "tools/judge/shown_text.h"
#include "tools/judge/task_report.h"

namespace judge {

namespace {

// Each cell of the matrix: its class and colours, and what it means.
struct CellStyle {
  // The character that CellOf or one of the cell constants yields, and the key StyleOf searches
  // by.
  char cell;
  const char* name;
  const char* background;
  const char* colour;
  const char* meaning;
};
// The order matters twice: the legend lists the entries as they stand here, and StyleOf falls back
// to index 5, the 'B' entry. Keep that index in step when adding or moving a row.
const CellStyle CellStyles[] = {
    {'.', "passed", "#c6ebd0", "#135c2a", "passed"},
    {'W', "wrong", "#f5b3b3", "#6b0f0f", "not passed"},
    {'T', "time", "#ffd966", "#5c4500", "time limit"},
    {'M', "memory", "#dcbcf0", "#4a1766", "memory limit"},
    {'R', "error", "#d64545", "#ffffff", "run-time error or no verdict"},
    {'B', "bad", "#d9d9d9", "#404040", "bad test"},
    {'C', "compile", "#a9dcea", "#0d4a5c", "not run: compile error"},
    {'-', "skipped", "#f2f2f2", "#808080", "not run: skipped, or the judging was interrupted"},
};

const CellStyle& StyleOf(char cell) {
  for (const CellStyle& style : CellStyles) {
    if (style.cell == cell) return style;
  }
  // A character without an entry is drawn as a bad test, so the caller gets a valid reference
  // whatever it passes.
  return CellStyles[5];
}

// The series' colours; past the tenth, they come round again dashed.
const char* const SeriesColours[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                                     "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#79706e"};
// The first entry is empty, meaning a solid line. Ten colours by four dash patterns tell 40 series
// apart before a pair repeats.
const char* const SeriesDashes[] = {"", "6 3", "2 3", "8 3 2 3"};
constexpr size_t ColourCount = std::size(SeriesColours);

// Goes into the page's style element unescaped. The class names must match those written by the
// functions below, and the names in CellStyles also become classes of the cells.
const char* const Styles = R"(
body { font: 14px/1.4 "DejaVu Sans", sans-serif; color: #222; margin: 24px; background: #fff; }
h1 { font-size: 20px; margin: 0 0 4px; }
h2 { font-size: 16px; margin: 28px 0 8px; }
p.meta { color: #555; margin: 0 0 4px; }
p.summary { font-weight: bold; margin: 8px 0; }
table.matrix { border-collapse: collapse; }
table.matrix th, table.matrix td { border: 1px solid #fff; padding: 2px 4px; }
table.matrix thead th { font-weight: normal; color: #555; font-size: 12px; }
table.matrix th.name { text-align: left; font-weight: normal; white-space: nowrap; padding-right: 12px; }
td.cell { width: 18px; text-align: center; font: bold 13px "DejaVu Sans Mono", monospace; }
td.cached { outline: 1px dashed #777; outline-offset: -3px; }
td.time { text-align: right; padding-left: 12px; font-variant-numeric: tabular-nums; }
td.mark { padding-left: 12px; font-weight: bold; }
td.yes { color: #135c2a; } td.no { color: #b00020; } td.unknown { color: #808080; }
p.interrupted { background: #fff3cd; border-left: 4px solid #b58100; padding: 6px 10px; margin: 8px 0; }
ul.legend { list-style: none; padding: 0; margin: 10px 0; display: flex; flex-wrap: wrap; gap: 6px 18px; }
span.swatch { display: inline-block; width: 14px; height: 14px; vertical-align: -2px; margin-right: 5px;
              font: bold 11px/14px "DejaVu Sans Mono", monospace; text-align: center; }
.breaking h3 { font-size: 14px; margin: 14px 0 4px; }
.breaking ul { margin: 0; padding-left: 20px; }
.breaking pre { background: #f6f6f6; padding: 6px; margin: 4px 0; white-space: pre-wrap; }
.plots { display: flex; flex-wrap: wrap; gap: 24px; }
figure { margin: 0; }
figcaption { font-weight: bold; margin-bottom: 4px; }
svg.plot { width: 720px; height: 405px; background: #fff; }
svg.plot text { font: 11px "DejaVu Sans", sans-serif; fill: #444; }
svg.plot .grid { stroke: #e6e6e6; }
svg.plot .axis { stroke: #888; }
svg.plot .guide { stroke: #b00020; stroke-width: 1.2; stroke-dasharray: 5 4; fill: none; }
svg.plot .guide-label { fill: #b00020; }
svg.plot .series polyline { fill: none; stroke-width: 1.8; }
details { margin: 10px 0; } summary { cursor: default; color: #555; }
table.tests td { padding: 0 10px 0 0; }
)";

// Both kinds of quote are replaced too, so the result fits inside a quoted attribute as well as
// between tags. Pass plain text: text already escaped would have its ampersands escaped a second
// time.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : Utf8Text(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Up to six significant digits with no trailing zeros, so 2.0 becomes "2" and 0.5 stays "0.5".
std::string Short(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The memory limit is kept in KiB and divided as a whole number: 262144 KiB reads as 256 MiB, and
// a remainder is dropped.
std::string LimitsText(const Limits& limits) {
  return "CPU time " + Short(limits.time_s) + " s, wall time " + Short(WallLimitS(limits)) +
         " s, memory " + std::to_string(limits.memory_kib / 1024) + " MiB";
}

bool Ran(const TestReport& r) { return r.verdict != Verdict::Skipped; }

// The hover text of a cell.
std::string CellTitle(const std::string& test, const TestReport& r) {
  // Builds plain text with line breaks; CellHtml escapes it when it becomes the title attribute.
  std::string title = test + " (N = " + std::to_string(r.size.n) + "): " + VerdictName(r.verdict);
  if (Ran(r)) {
    title += "\nwall " + Fixed(r.wall_ms, 1) + " ms, CPU " + Fixed(r.cpu_ms, 1) + " ms, " +
             std::to_string(r.peak_kib) + " KiB";
  }
  // A report without a count shows "-", which keeps it apart from a count of 0.
  title += "\nTest calls: " + (r.test_calls ? std::to_string(*r.test_calls) : std::string("-"));
  if (!r.message.empty()) title += "\n" + ShownLine(r.message);
  if (r.cached) title += "\nread from the cache (as first judged)";
  return title;
}

// Escapes the title itself, so callers hand over plain text. The class and colours come from the
// fixed table and go in as they are.
std::string CellHtml(char cell, const std::string& title, bool cached) {
  const CellStyle& style = StyleOf(cell);
  return std::string("<td class=\"cell ") + style.name + (cached ? " cached" : "") +
         "\" style=\"background:" + style.background + ";color:" + style.colour + "\" title=\"" +
         Escaped(title) + "\">" + Escaped(std::string(1, cell)) + "</td>";
}

// The N of each test, from the first row that ran.
std::vector<int> TestSizes(const TaskResults& results) {
  for (const SolutionResult& r : results.solutions) {
    // A row with fewer reports than there are tests, such as one whose build failed, cannot give
    // the size of each test and is passed over.
    if (r.tests.size() != results.tests.size()) continue;
    std::vector<int> sizes;
    for (const TestReport& t : r.tests) sizes.push_back(t.size.n);
    return sizes;
  }
  // With no full row the sizes are all 0, but there is still one per test, so callers may index
  // the result by test number.
  return std::vector<int>(results.tests.size(), 0);
}

// Whether the row matches its folder's rule (or passed every test);
// none while a row not judged whole breaks nothing yet.
std::optional<bool> RowMatches(const SolutionResult& r, bool folder_rules) {
  // Without folder rules a failed build counts as no match, and a built row matches when none of
  // its reports is Failed. With them CheckRule decides, and a result it does not know yet becomes
  // nullopt: MatrixHtml marks such a row "-" and BreakingHtml leaves it out.
  if (!folder_rules) return r.build.ok && std::none_of(r.tests.begin(), r.tests.end(), Failed);
  RuleCheck check = CheckRule(r);
  if (!check.known) return std::nullopt;
  return check.matches;
}

const char* const NotRunTitle = ": not run, the judging was interrupted";

// Writes a row per solution and a cell per test, whatever state the solution is in, so the columns
// line up even for a build that failed or a run that was cut short. The legend and the numbered
// list of tests follow, as the column heads show just numbers.
std::string MatrixHtml(const HtmlInput& input) {
  const TaskResults& results = *input.results;
  std::vector<int> sizes = TestSizes(results);
  std::string html = "<table class=\"matrix\">\n<thead><tr><th class=\"name\">solution</th>";
  for (size_t k = 0; k < results.tests.size(); k++) {
    html += "<th title=\"" + Escaped(results.tests[k] + " (N = " + std::to_string(sizes[k]) + ")") +
            "\">" + std::to_string(k + 1) + "</th>";
  }
  html += "<th>max CPU ms</th><th>";
  html += input.folder_rules ? "matches" : "all passed";
  html += "</th></tr></thead>\n<tbody>\n";
  for (const SolutionResult& r : results.solutions) {
    html += "<tr class=\"solution\"><th class=\"name\">" + Escaped(ShownLine(r.solution.name)) + "</th>";
    // Stays empty until a cell has a report behind it, so a row with no reports shows "-" rather
    // than 0.0.
    std::optional<double> most;
    for (size_t k = 0; k < results.tests.size(); k++) {
      // Tested before the build result: while the build is unfinished, build.ok says nothing about
      // a compile error. A solution that was built but has not finished test k gets the same cell.
      if (!r.build_finished || (r.build.ok && !Finished(r, k))) {
        html += CellHtml(NotRunCell, results.tests[k] + NotRunTitle, false);
        continue;
      }
      // The size check also guards the access to r.tests[k] just below.
      if (!r.build.ok || k >= r.tests.size()) {
        html += CellHtml(NotBuiltCell, results.tests[k] + ": not run, the build failed", false);
        continue;
      }
      const TestReport& t = r.tests[k];
      // Times read from the cache count towards the maximum as well.
      most = std::max(most.value_or(0), t.cpu_ms);
      html += CellHtml(CellOf(t), CellTitle(results.tests[k], t), t.cached);
    }
    std::optional<bool> matches = RowMatches(r, input.folder_rules);
    html += "<td class=\"time\">" + (most ? Fixed(*most, 1) : "-") + "</td>";
    // Each of the three pieces closes the class attribute and the opening tag itself; the unknown
    // mark adds a title in between.
    html += std::string("<td class=\"mark ") +
            (!matches ? "unknown\" title=\"not known: not every test ran\">-" : *matches ? "yes\">yes" : "no\">NO") +
            "</td></tr>\n";
  }
  html += "</tbody></table>\n<ul class=\"legend\">";
  // Drawn from the same table as the cells, so the legend cannot show other colours than the
  // matrix.
  for (const CellStyle& style : CellStyles) {
    html += std::string("<li><span class=\"swatch\" style=\"background:") + style.background +
            ";color:" + style.colour + "\">" + Escaped(std::string(1, style.cell)) + "</span>" +
            style.meaning + "</li>";
  }
  html += "<li><span class=\"swatch\" style=\"outline:1px dashed #777;outline-offset:-3px\"></span>"
          "read from the cache, with the times first measured</li></ul>\n";
  html += "<details><summary>The tests</summary><table class=\"tests\">";
  for (size_t k = 0; k < results.tests.size(); k++) {
    html += "<tr><td>" + std::to_string(k + 1) + "</td><td>" + Escaped(ShownLine(results.tests[k])) +
            "</td><td>N = " + std::to_string(sizes[k]) + "</td></tr>";
  }
  return html + "</table></details>\n";
}

std::string BreakingHtml(const HtmlInput& input) {
  const TaskResults& results = *input.results;
  std::string html;
  for (const SolutionResult& r : results.solutions) {
    // A row whose outcome is not known yet is treated as matching here, so an interrupted run does
    // not list it as broken.
    if (RowMatches(r, input.folder_rules).value_or(true)) continue;
    html += "<h3>" + Escaped(ShownLine(r.solution.name));
    if (input.folder_rules) html += " <small>(" + Escaped(RuleText(r.solution.expected)) + ")</small>";
    html += "</h3>\n";
    // A failed build has no tests to list. The compiler's message keeps its line breaks, unlike
    // the test messages below, which go through ShownLine.
    if (!r.build.ok) {
      html += "<p>compile error</p><pre>" + Escaped(r.build.message) + "</pre>\n";
      continue;
    }
    // Holds indexes that are used for both r.tests and results.tests, so the two must run in the
    // same order.
    std::vector<size_t> breaking;
    if (input.folder_rules) {
      RuleCheck check = CheckRule(r);
      // A row can break its rule through something missing rather than through a test; then this
      // paragraph may stand without a list after it.
      if (!check.missing.empty()) html += "<p>" + Escaped(check.missing) + "</p>\n";
      breaking = check.breaking;
    } else {
      for (size_t k = 0; k < r.tests.size(); k++) {
        if (Failed(r.tests[k])) breaking.push_back(k);
      }
    }
    if (breaking.empty()) continue;
    html += "<ul>\n";
    for (size_t k : breaking) {
      const TestReport& t = r.tests[k];
      html += "<li>" + std::to_string(k + 1) + " " + Escaped(ShownLine(results.tests[k])) + ": <b>" +
              VerdictName(t.verdict) + "</b>";
      if (!t.message.empty()) html += ": " + Escaped(ShownLine(t.message));
      html += "</li>\n";
    }
    html += "</ul>\n";
  }
  // With nothing to report the heading is left out too.
  return html.empty() ? "" : "<h2>Tests that break a row</h2>\n<div class=\"breaking\">\n" + html + "</div>\n";
}

// ---- Plots ------------------------------------------------------------------

struct Point {
  double x, y;
  // Plain text for hovering over the point; PlotSvg escapes it.
  std::string label;
};

struct Series {
  std::string name;
  std::vector<Point> points;  // by x
};

// A line drawn across the plot, such as a limit, labelled at its start
// or its end.
struct Guide {
  std::string label;
  // In plot values, not in drawing units. At least one is needed, as PlotSvg places the label at
  // the first or the last.
  std::vector<std::pair<double, double>> points;
  bool label_at_start = true;
};

// One axis: linear from 0, or logarithmic by decades when the values
// span two decades or more; there a value of 0 has a place of its own, a
// decade below the least.
struct Scale {
  // A scale left at these defaults runs linearly from 0 to 1, which is what ScaleOf returns when
  // there is nothing above 0 to show.
  double low = 0, high = 1;
  bool log = false;
  bool zero = false;  // log: the lowest decade stands for 0

  // The place of v along the axis, 0 at low and 1 at high. On a log axis from 1 to 1000, 10 lies
  // at 1/3. Values beyond high give more than 1, and PlotSvg clamps them.
  double Fraction(double v) const {
    if (!log) return (v - low) / (high - low);
    // Handles 0 before a logarithm is taken, and puts it at the start of the axis.
    if (v <= low) return 0;
    return (std::log10(v) - std::log10(low)) / (std::log10(high) - std::log10(low));
  }
  std::vector<double> Ticks() const {
    std::vector<double> ticks;
    if (log) {
      // The first whole power of ten on the axis: low = 3 starts at 10. The small subtraction
      // keeps rounding from pushing an exact power up a decade. When zero is set, the start of the
      // axis stands for 0, so the decades begin one further up.
      double first = std::pow(10, std::ceil(std::log10(zero ? low * 10 : low) - 1e-9));
      // The margin keeps the last tick when repeated multiplication lands a hair above high.
      for (double t = first; t <= high * 1.0001; t *= 10) ticks.push_back(t);
      if (zero) ticks.insert(ticks.begin(), 0);
    } else {
      // Six ticks in five equal steps: an axis up to 5000 gets 0, 1000, 2000 and so on to 5000.
      for (int k = 0; k <= 5; k++) ticks.push_back(low + (high - low) * k / 5);
    }
    return ticks;
  }
};

// 1, 2 or 5 times a power of ten, at least v.
double RoundUp(double v) {
  // Needs v above 0 because of the logarithm. For 1998 the decade is 1000, 1 times it is too small
  // and 2 times it gives 2000; for 530 the decade is 100 and the answer 1000.
  double decade = std::pow(10, std::floor(std::log10(v)));
  for (double step : {1.0, 2.0, 5.0, 10.0}) {
    if (step * decade >= v) return step * decade;
  }
  return 10 * decade;
}

// values: the data; marks: values the axis must reach too; tight: a log
// axis from the least value to the most rather than whole decades.
Scale ScaleOf(const std::vector<double>& values, const std::vector<double>& marks = {}, bool tight = false) {
  // Here least is the smallest value above 0, with 0 standing for none found yet. Zeros in the
  // data are noted apart, since they have no logarithm.
  double least = 0, most = 0;
  bool zero = false;
  for (double v : values) {
    if (v > 0 && (least == 0 || v < least)) least = v;
    zero = zero || v <= 0;
    most = std::max(most, v);
  }
  // Marks can raise the top, and by that turn the axis logarithmic, but they do not lower its
  // start.
  for (double v : marks) most = std::max(most, v);
  Scale scale;
  if (most <= 0) return scale;
  // Checking least first avoids a division by 0 and keeps an axis without positive data linear.
  if (least > 0 && most / least >= 100) {
    scale.log = true;
    scale.zero = zero;
    // Data from 30 to 10000 spans a ratio of 333, so the axis runs from 10 to 10000. If the data
    // also held a 0, it would start at 1, and that place would stand for 0. A tight axis over 3 to
    // 1000 keeps just those ends, unless a 0 is present.
    scale.low = tight && !zero ? least : std::pow(10, std::floor(std::log10(least))) / (zero ? 10 : 1);
    scale.high = tight ? most : std::pow(10, std::ceil(std::log10(most)));
    if (scale.high <= scale.low) scale.high = scale.low * 10;
  } else {
    scale.high = RoundUp(most);
  }
  return scale;
}

// Shortens large tick labels to fit the left margin: 5000 stays as it is, 20000 becomes "20k" and
// 2000000 becomes "2M".
std::string TickText(double v) {
  char text[32];
  if (v >= 1e6) std::snprintf(text, sizeof text, "%gM", v / 1e6);
  else if (v >= 1e4) std::snprintf(text, sizeof text, "%gk", v / 1e3);
  else std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Units of the viewBox, not pixels. The style sheet shows the plot at 720 by 405, the same 16:9
// shape, so nothing is distorted.
constexpr double PlotWidth = 640, PlotHeight = 360;
// Room around the plotting area for the tick labels and axis titles. It leaves an area of 560 by
// 302.
constexpr double Left = 64, Right = 16, Top = 14, Bottom = 44;

std::string Coordinate(double v) { return Fixed(v, 1); }

// Fits the axes to the data first, then draws from back to front: grid, axes, guides, series. SVG
// paints in document order, so moving a block changes what covers what.
std::string PlotSvg(const std::string& y_label, const std::vector<Series>& series,
                    const std::vector<Guide>& guides) {
  std::vector<double> xs, ys, marks;
  for (const Series& s : series) {
    for (const Point& p : s.points) {
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
  }
  for (const Guide& g : guides) {
    // The heights of the guides alone go into the marks: a limit stays in view even when the data
    // is far below it, while the x axis follows the data.
    for (const auto& [x, y] : g.points) marks.push_back(y);
  }
  // The x axis is tight so that the tests fill the width; the y axis ends on whole decades or a
  // rounded number.
  Scale x_scale = ScaleOf(xs, {}, true), y_scale = ScaleOf(ys, marks);
  if (!x_scale.log) x_scale.low = 0;
  const double width = PlotWidth - Left - Right, height = PlotHeight - Top - Bottom;
  // Clamping pins points outside an axis to its edge, so a guide cannot run out of the plotting
  // area.
  auto px = [&](double x) { return Left + width * std::clamp(x_scale.Fraction(x), 0.0, 1.0); };
  // SVG counts y downwards, hence the 1 minus: the highest value lands at Top.
  auto py = [&](double y) { return Top + height * (1 - std::clamp(y_scale.Fraction(y), 0.0, 1.0)); };

  std::string svg = "<svg class=\"plot\" viewBox=\"0 0 " +
                    Coordinate(PlotWidth) + " " + Coordinate(PlotHeight) + "\" role=\"img\">\n";
  for (double t : y_scale.Ticks()) {
    svg += "<line class=\"grid\" x1=\"" + Coordinate(Left) + "\" x2=\"" + Coordinate(Left + width) +
           "\" y1=\"" + Coordinate(py(t)) + "\" y2=\"" + Coordinate(py(t)) + "\"/>";
    svg += "<text x=\"" + Coordinate(Left - 6) + "\" y=\"" + Coordinate(py(t) + 4) +
           "\" text-anchor=\"end\">" + TickText(t) + "</text>\n";
  }
  for (double t : x_scale.Ticks()) {
    svg += "<line class=\"grid\" y1=\"" + Coordinate(Top) + "\" y2=\"" + Coordinate(Top + height) +
           "\" x1=\"" + Coordinate(px(t)) + "\" x2=\"" + Coordinate(px(t)) + "\"/>";
    svg += "<text x=\"" + Coordinate(px(t)) + "\" y=\"" + Coordinate(Top + height + 16) +
           "\" text-anchor=\"middle\">" + TickText(t) + "</text>\n";
  }
  svg += "<line class=\"axis\" x1=\"" + Coordinate(Left) + "\" x2=\"" + Coordinate(Left + width) +
         "\" y1=\"" + Coordinate(Top + height) + "\" y2=\"" + Coordinate(Top + height) + "\"/>";
  svg += "<line class=\"axis\" x1=\"" + Coordinate(Left) + "\" x2=\"" + Coordinate(Left) + "\" y1=\"" +
         Coordinate(Top) + "\" y2=\"" + Coordinate(Top + height) + "\"/>\n";
  svg += "<text x=\"" + Coordinate(Left + width / 2) + "\" y=\"" + Coordinate(PlotHeight - 8) +
         "\" text-anchor=\"middle\">N" + std::string(x_scale.log ? " (log scale)" : "") + "</text>";
  // The rotation turns the text about the point set by translate, so the title reads upwards at
  // the middle of the axis.
  svg += "<text transform=\"translate(14 " + Coordinate(Top + height / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + Escaped(y_label) +
         (y_scale.log ? " (log scale)" : "") + "</text>\n";

  for (const Guide& g : guides) {
    std::string points;
    for (const auto& [x, y] : g.points) points += Coordinate(px(x)) + "," + Coordinate(py(y)) + " ";
    svg += "<g class=\"guide-line\"><polyline class=\"guide\" points=\"" + points + "\"><title>" +
           Escaped(g.label) + "</title></polyline>";
    // The label's anchor follows the chosen end, so the text runs inwards from either edge instead
    // of out of the plot.
    const auto& [x, y] = g.label_at_start ? g.points.front() : g.points.back();
    svg += "<text class=\"guide-label\" x=\"" + Coordinate(px(x) + (g.label_at_start ? 4 : -4)) +
           "\" y=\"" + Coordinate(py(y) - 5) + "\" text-anchor=\"" + (g.label_at_start ? "start" : "end") +
           "\">" + Escaped(g.label) + "</text></g>\n";
  }
  for (size_t k = 0; k < series.size(); k++) {
    const Series& s = series[k];
    // The thirteenth series, k = 12, takes colour 2 and dash 1: the third colour in the "6 3"
    // pattern.
    const char* colour = SeriesColours[k % ColourCount];
    const char* dash = SeriesDashes[(k / ColourCount) % std::size(SeriesDashes)];
    svg += "<g class=\"series\" data-solution=\"" + Escaped(s.name) + "\"><title>" + Escaped(s.name) +
           "</title><polyline stroke=\"" + colour + "\"" +
           (*dash ? std::string(" stroke-dasharray=\"") + dash + "\"" : "") + " points=\"";
    // The line joins the points in the order given, which is why SeriesOf sorts them by x.
    for (const Point& p : s.points) svg += Coordinate(px(p.x)) + "," + Coordinate(py(p.y)) + " ";
    svg += "\"/>";
    for (const Point& p : s.points) {
      // The circles carry the hover text, and they keep a series of a single point visible, for
      // which a polyline draws nothing.
      svg += "<circle cx=\"" + Coordinate(px(p.x)) + "\" cy=\"" + Coordinate(py(p.y)) +
             "\" r=\"3\" fill=\"" + colour + "\"><title>" + Escaped(p.label) + "</title></circle>";
    }
    svg += "</g>\n";
  }
  return svg + "</svg>\n";
}

// Takes its colours by position, as PlotSvg does, so pass it the same list in the same order.
std::string SeriesKey(const std::vector<Series>& series) {
  std::string html = "<ul class=\"legend\">";
  for (size_t k = 0; k < series.size(); k++) {
    html += std::string("<li><span class=\"swatch\" style=\"background:") +
            SeriesColours[k % ColourCount] + "\"></span>" + Escaped(series[k].name) + "</li>";
  }
  return html + "</ul>\n";
}

// The series of one measure, a point per test that ran, by N.
std::vector<Series> SeriesOf(const TaskResults& results,
                             const std::function<std::optional<double>(const TestReport&)>& measure,
                             const std::string& unit) {
  std::vector<Series> all;
  for (const SolutionResult& r : results.solutions) {
    // A solution that was built gets a series even if no point follows. That keeps its position,
    // and so its colour, the same in both plots.
    if (!r.build.ok) continue;
    Series s;
    s.name = ShownLine(r.solution.name);
    for (size_t k = 0; k < r.tests.size(); k++) {
      const TestReport& t = r.tests[k];
      // Called before the checks on the next line, so measure must also cope with a report of a
      // test that did not run.
      std::optional<double> value = measure(t);
      if (!Finished(r, k) || !Ran(t) || !value) continue;
      s.points.push_back({static_cast<double>(t.size.n), *value,
                          s.name + "\n" + ShownLine(results.tests[k]) + " (N = " +
                              std::to_string(t.size.n) + "): " + Short(*value) + unit + ", " +
                              VerdictName(t.verdict)});
    }
    // Tests of equal N keep their order in the matrix, since the sort is stable.
    std::stable_sort(s.points.begin(), s.points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    all.push_back(std::move(s));
  }
  return all;
}

// The range of N over which the guides are drawn. Without points it is 1 to 1, and the lower end
// is above 0 in any case, so the caller can divide by it.
std::pair<double, double> SizeRange(const std::vector<Series>& series) {
  double least = 0, most = 0;
  for (const Series& s : series) {
    for (const Point& p : s.points) {
      if (p.x > 0 && (least == 0 || p.x < least)) least = p.x;
      most = std::max(most, p.x);
    }
  }
  return {least == 0 ? 1 : least, std::max(most, 1.0)};
}

std::string PlotsHtml(const TaskResults& results) {
  std::vector<Series> times = SeriesOf(
      results, [](const TestReport& t) -> std::optional<double> { return t.wall_ms; }, " ms wall");
  std::vector<Series> calls = SeriesOf(
      results,
      [](const TestReport& t) -> std::optional<double> {
        // A test without a count gets no point; a 0 would look like a measured value and change
        // the scale.
        if (!t.test_calls) return std::nullopt;
        return *t.test_calls;
      },
      " Test calls");
  // Taken from the times and used for both plots: each point of calls has its counterpart in
  // times, which has a value for every test that ran.
  auto [least, most] = SizeRange(times);
  const double time_limit_ms = results.limits.time_s * 1000, wall_limit_ms = WallLimitS(results.limits) * 1000;
  std::vector<Guide> time_guides = {
      {"time limit " + Short(results.limits.time_s) + " s", {{least, time_limit_ms}, {most, time_limit_ms}}},
      {"wall-time limit " + Short(WallLimitS(results.limits)) + " s",
       {{least, wall_limit_ms}, {most, wall_limit_ms}}},
  };
  // Labelled at its right end, while the level lines have their labels at the left.
  Guide pairs = {"2N\u22122", {}, false};
  constexpr int Steps = 48;
  for (int k = 0; k <= Steps; k++) {
    // Steps by equal ratios, which are equal distances on a log axis, where this guide bends and
    // needs many points. From 3 to 1000, k = 0 gives 3, k = 24 about 54.8 with a height of about
    // 107.5, and k = 48 gives 1000.
    double n = least * std::pow(most / least, static_cast<double>(k) / Steps);
    pairs.points.push_back({n, 2 * n - 2});
  }
  // As a mark, this line makes the y axis reach 20000 even when the solutions make few calls.
  std::vector<Guide> call_guides = {
      pairs, {"20000 calls, the grader's most", {{least, 20000.0}, {most, 20000.0}}}};
  return "<h2>By the size of the test</h2>\n<div class=\"plots\">\n"
         "<figure><figcaption>Wall time against N</figcaption>\n" +
         PlotSvg("wall time, ms", times, time_guides) + SeriesKey(times) +
         "</figure>\n<figure><figcaption>Test calls against N</figcaption>\n" +
         PlotSvg("Test calls", calls, call_guides) + SeriesKey(calls) + "</figure>\n</div>\n";
}

std::string CachedLine(const TaskResults& results) {
  size_t cached = 0, total = 0;
  for (const SolutionResult& r : results.solutions) {
    for (size_t k = 0; k < r.tests.size(); k++) {
      // Unfinished tests count in neither number, so the total is of results that exist.
      if (!Finished(r, k)) continue;
      total++;
      cached += r.tests[k].cached ? 1 : 0;
    }
  }
  if (cached == 0) return "";
  return "<p class=\"meta\">" + std::to_string(cached) + " of " + std::to_string(total) +
         " results read from the cache, with the times first measured.</p>\n";
}

std::string NowText() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
  return text;
}

}  // namespace

// input.results must be set, as it is used without a check. The title, mode, summary and date are
// escaped here and should arrive as plain text.
std::string HtmlPage(const HtmlInput& input) {
  const TaskResults& results = *input.results;
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                     Escaped(input.title) + "</title>\n<style>" + Styles + "</style>\n</head>\n<body>\n";
  html += "<h1>" + Escaped(input.title) + "</h1>\n";
  html += "<p class=\"meta\">Limits: " + LimitsText(results.limits) + ". Mode: " + Escaped(input.mode) +
          ".</p>\n<p class=\"meta\">Suspects kit " + Escaped(KitVersion) + ", judged " +
          Escaped(input.date) + ".</p>\n";
  if (!results.interrupted_by.empty()) {
    html += "<p class=\"interrupted\">Interrupted by " + Escaped(results.interrupted_by) +
            ": the cells marked - were not run, and a row they leave undecided has no mark.</p>\n";
  }
  html += "<p class=\"summary\">" + Escaped(input.summary) + "</p>\n" + CachedLine(results);
  html += "<h2>Results</h2>\n" + MatrixHtml(input) + BreakingHtml(input) + PlotsHtml(results);
  return html + "</body>\n</html>\n";
}

std::string TaskHtml(const TaskResults& results) {
  HtmlInput input;
  input.title = "judge task: " + ShownLine(results.task);
  // Just a pointer: the results have to outlive the call to HtmlPage, which returns a string of
  // its own.
  input.results = &results;
  input.mode = "every solution in the sandbox, refereed by the interactor from outside";
  std::string summary = TaskSummaryLine(results);
  // Keeps the first line. Without a line break find gives npos, and substr then takes the whole
  // text.
  input.summary = summary.substr(0, summary.find('\n'));
  input.date = NowText();
  return HtmlPage(input);
}

// Presents one solution as a table of a single row, so that the same page code serves both
// commands. The test names are taken from the reports themselves, so the row has a report for each
// test and TestSizes can use it.
std::string SolutionHtml(const Session& session, const std::vector<TestReport>& reports) {
  TaskResults results;
  results.task = session.options.solution;
  results.limits = session.limits;
  for (const TestReport& r : reports) results.tests.push_back(r.name);
  SolutionResult row;
  row.solution.name = session.options.solution;
  // Without this the matrix would take the row for a failed build and show no results.
  row.build.ok = true;
  row.tests = reports;
  results.solutions.push_back(std::move(row));
  HtmlInput input;
  input.title = "judge: " + ShownLine(session.options.solution);
  input.results = &results;
  // There is no folder to set an expectation, so the last column asks whether all tests passed.
  input.folder_rules = false;
  input.mode = session.isolated ? "in the sandbox, refereed by the interactor from outside"
                                : "linked with the grader, run as it is";
  std::string summary = SummaryLine(reports, session.options.keep_dir.value_or(""));
  input.summary = summary.substr(0, summary.find('\n'));
  input.date = NowText();
  return HtmlPage(input);
}

}  // namespace judge

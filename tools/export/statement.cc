// The statement's text and its Markdown and LaTeX renderings. The text is
// ASCII, so that every rendering shows it alike; the limits in it come
// from where they are set, the task's and the grader's.
#include "tools/export/statement.h"

#include <algorithm>
#include <cstdio>

#include "grader/rules.h"

namespace judge_export {

namespace {

// Leaves with_next false, as the PDF typesetter keeps a heading with the next block by its kind.
Block Heading(const std::string& text) { return {Block::Heading, {text}, {}}; }
Block Paragraph(const std::string& text) { return {Block::Paragraph, {text}, {}}; }
// A paragraph that leads into the block after it, kept on its page.
Block Lead(const std::string& text) { return {Block::Paragraph, {text}, {}, true}; }
Block Code(std::vector<std::string> lines) { return {Block::Code, std::move(lines), {}}; }
Block Bullets(std::vector<std::string> items) { return {Block::Bullets, std::move(items), {}}; }

// %g drops trailing zeros and keeps six significant digits: 2.0 becomes "2" and 0.5 stays "0.5".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The text goes through Spans when rendered as LaTeX or PDF, so its backquotes must come in pairs:
// a stray one would swap text and code for the rest of the paragraph. The string pieces are joined
// as they stand, so each needs its own space at the break.
std::string SubmittingText(System system) {
  if (system == System::Cms) {
    return "Submit one C++ file, `suspects.cpp`, that includes `grader.h` and defines "
           "`MainProgram()`. It is compiled with the grader's stub, `stub.cpp`, which holds "
           "`main()`; both files are among the task's attachments. To try your solution on your "
           "own machine, build it with the local grader among the attachments instead: "
           "`g++ -std=gnu++17 -O2 -o suspects grader.cpp suspects.cpp` (`compile_cpp.sh` does "
           "this), then run `./suspects < sample.txt`. In C, submit `suspects.c`: it has its own "
           "`main()` and the calls take pointers (`Init(&N)`, `Test(i, j, &x, &y)`, `Result(i)`), "
           "declared in the same `grader.h`; it is compiled with `stub.c`. Other languages are "
           "not accepted.";
  }
  return "Submit one C++ file that includes `grader.h` and defines `MainProgram()`. On Kattis "
         "the judge adds the stub (`stub.cpp`, which holds `main()`) and `grader.h` to your "
         "submission. On DOMjudge they are not added: submit `stub.cpp` and `grader.h` together "
         "with your file. In C, Pascal or Python, your program has its own main part and uses "
         "that language's stub in the same way: `grader.c` and `grader.h` (the calls take "
         "pointers: `Init(&N)`, `Test(i, j, &x, &y)`), the unit `grader.pas` (`uses grader;`), "
         "or `grader.py` (`import grader`; `grader.init()`, `grader.test(i, j)`, "
         "`grader.result(i)`). Name a Pascal or Python file `main.pas` or `main.py`: Kattis "
         "starts the file named `main`, or else the first by name, which could be the stub. On "
         "DOMjudge, choose your file, not the stub, as the entry point.";
}

Block LimitsBox(const StatementFacts& facts) {
  Block box{Block::Limits, {}, {}};
  // The time and memory limits come from the facts, which may differ between packages, while the
  // other two are the grader's constants. Markdown puts these strings into table cells unescaped,
  // so a | in one would split its cell.
  box.rows = {
      {"Time limit", Number(facts.time_limit_s) + " s of CPU time per test"},
      {"Memory limit", std::to_string(facts.memory_limit_mib) + " MiB"},
      {"Suspects", "1 <= N <= " + std::to_string(Grader::MaxSuspects)},
      {"Calls of Test", "at most " + std::to_string(Grader::MaxTests)},
  };
  return box;
}

Block SampleExchange(const StatementFacts& facts) {
  Block exchange{Block::Exchange, {}, {}};
  // Keeps the order of the calls. An empty answer is kept as an empty second column, which
  // ExchangeLines then leaves out.
  for (const SampleCall& call : facts.sample_calls) exchange.rows.push_back({call.call, call.answer});
  return exchange;
}

}  // namespace

// Builds the one Statement that the Markdown, LaTeX and PDF renderers all take. The facts supply
// the limits, the sample and the system, which here changes just the submitting section. The
// numbers for N and Test come from the grader's constants, so changing those changes the text too.
Statement TaskStatement(const StatementFacts& facts) {
  const std::string max_n = std::to_string(Grader::MaxSuspects);
  const std::string max_tests = std::to_string(Grader::MaxTests);
  Statement s;
  s.title = "Suspects";
  // The order here is the order on the page. The two Lead paragraphs stand directly before the
  // code and the exchange they introduce, as their flag ties them to whatever block follows.
  s.blocks = {
      Paragraph("Among N suspects, numbered 1 to N, fewer than half are robbers and the rest "
                "are honest. You may ask about any pair of different suspects and learn what "
                "each of the two says about the other: an honest suspect tells the truth, a "
                "robber answers at random. Name every robber."),
      LimitsBox(facts),
      Heading("Interface"),
      Lead("Your program talks to the grader through four calls, declared in `grader.h`:"),
      Code({"#include \"grader.h\"",
            "",
            "void Init(int32_t& N);   // N: the number of suspects, 1 to " + max_n,
            "void Test(int32_t i, int32_t j, int32_t& x, int32_t& y);",
            "                         // x: what i says of j, y: what j says of i",
            "                         // (1 honest, 0 robber)",
            "void Result(int32_t i);  // names suspect i as a robber",
            "[[noreturn]] void Stop(int16_t code);  // ends the program now",
            "",
            "void MainProgram() {     // yours: the grader's main() calls it",
            "  int32_t N;",
            "  Init(N);",
            "  // ... Test, then Result for every robber ...",
            "}"}),
      Bullets({"Call `Init` first, exactly once.",
               "Call `Test(i, j, x, y)` with `1 <= i, j <= N` and `i` different from `j`, at "
               "most " + max_tests + " times, all before the first `Result`.",
               "Call `Result(i)` once for every robber, and for no honest suspect.",
               "The run ends when `MainProgram` returns or calls `Stop(0)`. It is accepted when "
               "every robber has been named. Any other exit code is a run-time error.",
               "A call that breaks these rules ends the run at once, not accepted.",
               "Do not read standard input or write standard output: the grader uses them. "
               "Use only these calls and the C++ standard library."}),
      Heading("Submitting"),
      Paragraph(SubmittingText(facts.system)),
      Heading("Example"),
      Lead("A run with N = " + std::to_string(facts.sample_n) +
           " that names every robber: the calls in order, with what they give back."),
      SampleExchange(facts),
  };
  return s;
}

std::vector<std::string> Spans(const std::string& text) {
  std::vector<std::string> spans;
  size_t start = 0;
  // The <= lets a last, empty part through when the text ends in a backquote, and gives one empty
  // part for empty text. "`x`" becomes "", "x", "": the empty first part is what keeps the code at
  // an odd index.
  while (start <= text.size()) {
    size_t end = std::min(text.find('`', start), text.size());
    spans.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return spans;
}

// Answers start three columns after the longest call. With "Init(N)" (7 characters) and "Test(1,
// 2, x, y)" (16), the first gets 16 + 3 - 7 = 12 spaces. Width is the maximum over the rows, so
// the unsigned subtraction cannot wrap.
std::vector<std::string> ExchangeLines(const Block& exchange) {
  size_t width = 0;
  for (const auto& row : exchange.rows) width = std::max(width, row.first.size());
  std::vector<std::string> lines;
  for (const auto& [call, answer] : exchange.rows) {
    // A call without an answer gets no padding, which avoids trailing spaces, though its length
    // still counts towards the width.
    lines.push_back(answer.empty() ? call : call + std::string(width + 3 - call.size(), ' ') + answer);
  }
  return lines;
}

// Text goes out unescaped, since the backquotes in it already mark code in Markdown. Headings and
// paragraphs read lines[0], so such a block must have a line.
std::string MarkdownText(const Statement& statement) {
  std::string out = "# " + statement.title + "\n";
  auto code = [&out](const std::vector<std::string>& lines) {
    out += "```\n";
    for (const std::string& line : lines) out += line + "\n";
    out += "```\n";
  };
  for (const Block& block : statement.blocks) {
    // The blank line ends the block before; without it a paragraph could run into the text or
    // table that follows.
    out += "\n";
    switch (block.kind) {
      case Block::Heading: out += "## " + block.lines[0] + "\n"; break;
      case Block::Paragraph: out += block.lines[0] + "\n"; break;
      case Block::Code: code(block.lines); break;
      case Block::Bullets:
        for (const std::string& item : block.lines) out += "- " + item + "\n";
        break;
      case Block::Limits:
        // Markdown tables need a header row, so an empty one stands above the limits.
        out += "| | |\n|---|---|\n";
        for (const auto& [name, value] : block.rows) out += "| **" + name + "** | " + value + " |\n";
        break;
      // The columns are lined up with spaces, which survive only inside a code block.
      case Block::Exchange: code(ExchangeLines(block)); break;
    }
  }
  return out;
}

namespace {

// Makes each character that LaTeX treats specially print as itself: "a_b" becomes "a\_b" and "1 <=
// N" becomes "1 \textless{}= N". It works in one pass, so the backslashes and braces it adds are
// not escaped again.
std::string LatexEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\textbackslash{}"; break;
      case '~': out += "\\textasciitilde{}"; break;
      case '^': out += "\\textasciicircum{}"; break;
      case '<': out += "\\textless{}"; break;
      case '>': out += "\\textgreater{}"; break;
      case '#': case '$': case '%': case '&': case '_': case '{': case '}':
        out += '\\';
        out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

// Running text with its `code` spans in typewriter type.
std::string LatexRunning(const std::string& text) {
  std::vector<std::string> spans = Spans(text);
  std::string out;
  for (size_t i = 0; i < spans.size(); i++) {
    // Code is escaped as well, because \texttt changes the font but still interprets special
    // characters.
    out += i % 2 == 0 ? LatexEscaped(spans[i]) : "\\texttt{" + LatexEscaped(spans[i]) + "}";
  }
  return out;
}

// Lines go in unescaped, as verbatim prints them as they stand; escaping would show up in the
// output. A line holding \end{verbatim} would close the block early.
void LatexVerbatim(const std::vector<std::string>& lines, std::string& out) {
  out += "\\begin{verbatim}\n";
  for (const std::string& line : lines) out += line + "\n";
  out += "\\end{verbatim}\n";
}

}  // namespace

// Gives a body without a preamble: the document that includes it must define \problemname.
std::string LatexText(const Statement& statement) {
  std::string out = "\\problemname{" + LatexEscaped(statement.title) + "}\n";
  for (const Block& block : statement.blocks) {
    // In LaTeX a blank line ends the paragraph, which keeps neighbouring blocks apart.
    out += "\n";
    switch (block.kind) {
      case Block::Heading: out += "\\section*{" + LatexRunning(block.lines[0]) + "}\n"; break;
      case Block::Paragraph: out += LatexRunning(block.lines[0]) + "\n"; break;
      case Block::Code: LatexVerbatim(block.lines, out); break;
      case Block::Bullets:
        out += "\\begin{itemize}\n";
        for (const std::string& item : block.lines) out += "\\item " + LatexRunning(item) + "\n";
        out += "\\end{itemize}\n";
        break;
      case Block::Limits:
        out += "\\begin{center}\n\\begin{tabular}{|l|l|}\n\\hline\n";
        for (const auto& [name, value] : block.rows) {
          // Both cells are escaped before the & and the row end are added, so an & in a value
          // cannot start a third column in this two-column table.
          out += "\\textbf{" + LatexRunning(name) + "} & " + LatexRunning(value) + " \\\\\n";
        }
        out += "\\hline\n\\end{tabular}\n\\end{center}\n";
        break;
      // Uses the same lines as the Markdown, so the answers line up alike in both.
      case Block::Exchange: LatexVerbatim(ExchangeLines(block), out); break;
    }
  }
  return out;
}

}  // namespace judge_export

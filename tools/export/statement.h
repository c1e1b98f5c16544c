// The task statement of an exported package: written once as blocks of
// text and rendered as Markdown, as LaTeX (Kattis) and as a typeset PDF
// (CMS, and the Kattis package beside its LaTeX).
#ifndef SUSPECTS_TOOLS_EXPORT_STATEMENT_H
#define SUSPECTS_TOOLS_EXPORT_STATEMENT_H

#include <string>
#include <utility>
#include <vector>

namespace judge_export {

// In paragraphs, bullets and limits, text between backquotes is code:
// "the header `grader.h`".
struct Block {
  enum Kind {
    Heading,    // lines[0]
    Paragraph,  // lines[0]
    Code,       // lines, as they are
    Bullets,    // one item a line
    Limits,     // rows: a limit's name and its value, shown in a box
    Exchange,   // rows: a call and what it gives back (or ""), shown as code
  } kind;
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, std::string>> rows;
  // Kept on one page with the block after it (a heading always is).
  bool with_next = false;
};

struct Statement {
  std::string title;
  std::vector<Block> blocks;
};

// One call of the sample run as the statement shows it.
struct SampleCall {
  std::string call;    // "Test(1, 2, x, y)"
  std::string answer;  // "x = 0, y = 0", or ""
};

enum class System { Cms, Kattis };

struct StatementFacts {
  System system;
  double time_limit_s;
  int memory_limit_mib;
  int sample_n;
  std::vector<SampleCall> sample_calls;  // those of an accepted run
};

Statement TaskStatement(const StatementFacts& facts);

std::string MarkdownText(const Statement& statement);
std::string LatexText(const Statement& statement);

// The statement typeset on A4 pages with embedded fonts (statement_pdf.cc).
// Both throw judge::UsageError when a font it is set in is not installed.
std::string PdfText(const Statement& statement);
void CheckStatementFonts();

// Running text cut at its backquotes: even parts are text, odd parts code.
std::vector<std::string> Spans(const std::string& text);

// An exchange's rows as lines of code, the answers in a column of their own.
std::vector<std::string> ExchangeLines(const Block& exchange);

}  // namespace judge_export

#endif

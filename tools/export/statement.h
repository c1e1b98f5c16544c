// The task statement of an exported package: written once as blocks of
// text and rendered as Markdown, as LaTeX (Kattis) and as plain text (the
// PDF that CMS shows).
#ifndef SUSPECTS_TOOLS_EXPORT_STATEMENT_H
#define SUSPECTS_TOOLS_EXPORT_STATEMENT_H

#include <string>
#include <vector>

namespace judge_export {

struct Block {
  enum Kind { Heading, Paragraph, Code, Bullets } kind;
  std::vector<std::string> lines;  // a paragraph is one line; code keeps its lines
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
std::string PlainText(const Statement& statement);

}  // namespace judge_export

#endif

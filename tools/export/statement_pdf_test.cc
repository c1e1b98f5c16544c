// The statement's renderings: the PDF read back with poppler (its text,
// its fonts, where its page breaks fall) and the LaTeX of code spans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "tools/export/statement.h"

namespace {

using judge_export::Block;
using judge_export::Statement;

std::string RunPoppler(const char* program, const std::string& pdf, std::vector<std::string> args) {
  kit_testing::ScratchDir dir;
  dir.Write("statement.pdf", pdf);
  kit_testing::RunOptions options;
  options.args = std::move(args);
  kit_testing::RunResult run = kit_testing::RunProgram(program, dir.path(), options);
  EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
  return run.out;
}

// The text of each page, as pdftotext lays it out.
std::vector<std::string> PagesOf(const std::string& pdf) {
  std::string text = RunPoppler(PDFTOTEXT, pdf, {"-layout", "statement.pdf", "-"});
  std::vector<std::string> pages;
  size_t start = 0, end;
  while ((end = text.find('\f', start)) != std::string::npos) {
    pages.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pages;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

std::vector<std::string> WordsOf(const Statement& statement) {
  std::string text = statement.title;
  for (const Block& block : statement.blocks) {
    for (const std::string& line : block.lines) text += " " + line;
    for (const auto& [first, second] : block.rows) text += " " + first + " " + second;
  }
  return Words(text);
}

// Whether every word of the statement is in the pages, in its order.
bool HasAllWordsInOrder(const std::vector<std::string>& pages, const Statement& statement) {
  std::string all;
  for (const std::string& page : pages) all += page + "\n";
  std::vector<std::string> have = Words(all), want = WordsOf(statement);
  auto at = have.begin();
  for (const std::string& word : want) {
    at = std::find(at, have.end(), word);
    if (at == have.end()) {
      ADD_FAILURE() << "missing from the PDF, or out of order: " << word;
      return false;
    }
    ++at;
  }
  return true;
}

// The index of the one page that holds the word.
int PageWith(const std::vector<std::string>& pages, const std::string& word) {
  int found = -1;
  for (size_t p = 0; p < pages.size(); p++) {
    std::vector<std::string> words = Words(pages[p]);
    if (std::find(words.begin(), words.end(), word) == words.end()) continue;
    EXPECT_EQ(found, -1) << word << " on more than one page";
    found = static_cast<int>(p);
  }
  EXPECT_NE(found, -1) << word << " on no page";
  return found;
}

judge_export::StatementFacts Facts(judge_export::System system) {
  return {system, 2, 256, 3,
          {{"Init(N)", "N = 3"}, {"Test(1, 2, x, y)", "x = 0, y = 0"}, {"Result(1)", ""}}};
}

TEST(StatementPdf, HoldsTheWholeTextOfEachSystemsStatement) {
  for (judge_export::System system : {judge_export::System::Cms, judge_export::System::Kattis}) {
    SCOPED_TRACE(system == judge_export::System::Cms ? "CMS" : "Kattis");
    Statement statement = judge_export::TaskStatement(Facts(system));
    EXPECT_TRUE(HasAllWordsInOrder(PagesOf(judge_export::PdfText(statement)), statement));
  }
}

TEST(StatementPdf, EmbedsEveryFontItUses) {
  std::string pdf = judge_export::PdfText(judge_export::TaskStatement(Facts(judge_export::System::Cms)));
  std::string list = RunPoppler(PDFFONTS, pdf, {"statement.pdf"});
  // name, type (one or two words), encoding, then emb sub uni object ID.
  std::vector<std::string> names;
  size_t start = list.find("\n---");
  ASSERT_NE(start, std::string::npos) << list;
  start = list.find('\n', start + 1) + 1;
  for (size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1) {
    std::vector<std::string> fields;
    std::string line = list.substr(start, end - start), field;
    for (char c : line + " ") {
      if (c != ' ') field += c;
      else if (!field.empty()) fields.push_back(field), field.clear();
    }
    ASSERT_GE(fields.size(), 7u) << line;
    EXPECT_EQ(fields[fields.size() - 5], "yes") << "not embedded: " << line;
    names.push_back(fields[0].substr(fields[0].find('+') + 1));
  }
  for (const char* font : {"DejaVuSerif", "DejaVuSerif-Bold", "DejaVuSans-Bold", "DejaVuSansMono"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), font), names.end()) << font << " in\n" << list;
  }
}

// Paragraphs of filler before an example and a block of code, so that
// with one count or another each would straddle a page break if let.
Statement WithFiller(int paragraphs) {
  Statement s{"Filler", {}};
  for (int i = 0; i < paragraphs; i++) {
    std::string text = "Paragraph " + std::to_string(i) + ":";
    for (int w = 0; w < 40; w++) text += " filler";
    s.blocks.push_back({Block::Paragraph, {text}, {}});
  }
  s.blocks.push_back({Block::Heading, {"Exampleheading"}, {}});
  s.blocks.push_back({Block::Paragraph, {"Examplelead, the calls:"}, {}, true});
  Block exchange{Block::Exchange, {}, {}};
  exchange.rows.push_back({"Exchangefirst(N)", "N = 9"});
  for (int i = 0; i < 8; i++) exchange.rows.push_back({"Test(1, 2, x, y)", "x = 1, y = 0"});
  exchange.rows.push_back({"Exchangelast", "accepted"});
  s.blocks.push_back(exchange);
  std::vector<std::string> code = {"// Codefirst"};
  for (int i = 0; i < 12; i++) code.push_back("Test(i, j, x, y);");
  code.push_back("// Codelast");
  s.blocks.push_back({Block::Code, code, {}});
  return s;
}

TEST(StatementPdf, KeepsTheExampleAndCodeEachOnOnePage) {
  int breaks_before_the_example = 0;
  for (int paragraphs = 0; paragraphs <= 24; paragraphs++) {
    SCOPED_TRACE("paragraphs of filler: " + std::to_string(paragraphs));
    Statement statement = WithFiller(paragraphs);
    std::vector<std::string> pages = PagesOf(judge_export::PdfText(statement));
    ASSERT_TRUE(HasAllWordsInOrder(pages, statement));
    int example = PageWith(pages, "Exampleheading");
    EXPECT_EQ(PageWith(pages, "Examplelead"), example);
    EXPECT_EQ(PageWith(pages, "Exchangefirst"), example);
    EXPECT_EQ(PageWith(pages, "Exchangelast"), example);
    EXPECT_EQ(PageWith(pages, "Codefirst"), PageWith(pages, "Codelast"));
    // Something moved to a new page is led by nothing but free space.
    if (example > 0 && pages[example].find("Paragraph") == std::string::npos) breaks_before_the_example++;
  }
  EXPECT_GT(breaks_before_the_example, 0) << "the filler never pushed the example onto a new page";
}

TEST(StatementPdf, SplitsOnlyWhatATallerThanAPageBlockHolds) {
  Statement statement{"Long", {{Block::Paragraph, {"Before."}, {}}}};
  Block exchange{Block::Exchange, {}, {}};
  for (int i = 0; i < 150; i++) exchange.rows.push_back({"Result(" + std::to_string(i) + ")", ""});
  statement.blocks.push_back(exchange);
  std::vector<std::string> pages = PagesOf(judge_export::PdfText(statement));
  EXPECT_TRUE(HasAllWordsInOrder(pages, statement));
  EXPECT_GE(pages.size(), 3u);
  EXPECT_EQ(PageWith(pages, "Before"), 0);
  EXPECT_EQ(PageWith(pages, "0"), 0) << "the block starts where it stands";
}

TEST(StatementLatex, SetsCodeSpansInTypewriterType) {
  const struct {
    const char* paragraph;
    const char* latex;
  } cases[] = {
      {"Call `Init` first.", "Call \\texttt{Init} first."},
      {"`a_b` and `c{}`", "\\texttt{a\\_b} and \\texttt{c\\{\\}}"},
      {"`1 <= i`", "\\texttt{1 \\textless{}= i}"},
      {"no code", "no code"},
  };
  for (const auto& c : cases) {
    Statement statement{"T", {{Block::Paragraph, {c.paragraph}, {}}}};
    EXPECT_EQ(judge_export::LatexText(statement), "\\problemname{T}\n\n" + std::string(c.latex) + "\n")
        << c.paragraph;
  }
}

}  // namespace

// The statement's text and its three renderings. The text is ASCII, so
// that every rendering shows it alike.
#include "tools/export/statement.h"

#include <algorithm>
#include <cstdio>

namespace judge_export {

namespace {

Block Heading(const std::string& text) { return {Block::Heading, {text}}; }
Block Paragraph(const std::string& text) { return {Block::Paragraph, {text}}; }
Block Code(std::vector<std::string> lines) { return {Block::Code, std::move(lines)}; }
Block Bullets(std::vector<std::string> items) { return {Block::Bullets, std::move(items)}; }

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string SubmittingText(System system) {
  if (system == System::Cms) {
    return "Submit one C++ file, suspects.cpp, that includes grader.h and defines MainProgram(). "
           "It is compiled with the grader's stub, stub.cpp, which holds main(); both files are "
           "among the task's attachments.";
  }
  return "Submit one C++ file that includes grader.h and defines MainProgram(). On Kattis the "
         "judge adds the stub (stub.cpp, which holds main()) and grader.h to your submission. "
         "On DOMjudge they are not added: submit stub.cpp and grader.h together with your file. "
         "In C, Pascal or Python, your program has its own main part and uses that language's "
         "stub in the same way: grader.c and grader.h (the calls take pointers: "
         "Init(&N), Test(i, j, &x, &y)), the unit grader.pas (uses grader;), or grader.py "
         "(import grader; grader.init(), grader.test(i, j), grader.result(i)).";
}

std::vector<std::string> SampleTable(const StatementFacts& facts) {
  std::vector<std::string> lines;
  size_t width = 0;
  for (const SampleCall& call : facts.sample_calls) width = std::max(width, call.call.size());
  for (const SampleCall& call : facts.sample_calls) {
    std::string line = call.call;
    if (!call.answer.empty()) line += std::string(width + 3 - call.call.size(), ' ') + call.answer;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

Statement TaskStatement(const StatementFacts& facts) {
  Statement s;
  s.title = "Suspects";
  s.blocks = {
      Paragraph("Among N suspects, numbered 1 to N, fewer than half are robbers and the rest "
                "are honest. You may ask about any pair of different suspects and learn what "
                "each of the two says about the other: an honest suspect tells the truth, a "
                "robber answers at random. Name every robber."),
      Heading("Interface"),
      Paragraph("Your program talks to the grader through four calls, declared in grader.h:"),
      Code({"#include \"grader.h\"",
            "",
            "void Init(int32_t& N);   // N: the number of suspects, 1 to 10000",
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
      Bullets({"Call Init first, exactly once.",
               "Call Test(i, j, x, y) with 1 <= i, j <= N and i different from j, at most "
               "20000 times, all before the first Result.",
               "Call Result(i) once for every robber, and for no honest suspect.",
               "The run ends when MainProgram returns or calls Stop(0). It is accepted when every "
               "robber has been named. Any other exit code is a run-time error.",
               "A call that breaks these rules ends the run at once, not accepted.",
               "Do not read standard input or write standard output: the grader uses them. "
               "Use only these calls and the C++ standard library."}),
      Heading("Submitting"),
      Paragraph(SubmittingText(facts.system)),
      Heading("Limits"),
      Paragraph("Time limit " + Number(facts.time_limit_s) + " s, memory limit " +
                std::to_string(facts.memory_limit_mib) + " MiB."),
      Heading("Example"),
      Paragraph("A run with N = " + std::to_string(facts.sample_n) +
                " that names every robber: the calls in order, with what they give back."),
      Code(SampleTable(facts)),
  };
  return s;
}

std::string MarkdownText(const Statement& statement) {
  std::string out = "# " + statement.title + "\n";
  for (const Block& block : statement.blocks) {
    out += "\n";
    switch (block.kind) {
      case Block::Heading: out += "## " + block.lines[0] + "\n"; break;
      case Block::Paragraph: out += block.lines[0] + "\n"; break;
      case Block::Code:
        out += "```\n";
        for (const std::string& line : block.lines) out += line + "\n";
        out += "```\n";
        break;
      case Block::Bullets:
        for (const std::string& item : block.lines) out += "- " + item + "\n";
        break;
    }
  }
  return out;
}

namespace {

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

}  // namespace

std::string LatexText(const Statement& statement) {
  std::string out = "\\problemname{" + LatexEscaped(statement.title) + "}\n";
  for (const Block& block : statement.blocks) {
    out += "\n";
    switch (block.kind) {
      case Block::Heading: out += "\\section*{" + LatexEscaped(block.lines[0]) + "}\n"; break;
      case Block::Paragraph: out += LatexEscaped(block.lines[0]) + "\n"; break;
      case Block::Code:
        out += "\\begin{verbatim}\n";
        for (const std::string& line : block.lines) out += line + "\n";
        out += "\\end{verbatim}\n";
        break;
      case Block::Bullets:
        out += "\\begin{itemize}\n";
        for (const std::string& item : block.lines) out += "\\item " + LatexEscaped(item) + "\n";
        out += "\\end{itemize}\n";
        break;
    }
  }
  return out;
}

namespace {

constexpr size_t PlainWidth = 78;

// text wrapped at PlainWidth, each line after the first led by indent.
std::string Wrapped(const std::string& text, const std::string& first, const std::string& indent) {
  std::string out;
  std::string line = first;
  size_t start = 0;
  bool empty = true;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!empty && line.size() + 1 + word.size() > PlainWidth) {
      out += line + "\n";
      line = indent;
      empty = true;
    }
    line += (empty ? "" : " ") + word;
    empty = false;
  }
  return out + line + "\n";
}

}  // namespace

std::string PlainText(const Statement& statement) {
  std::string out = statement.title + "\n" + std::string(statement.title.size(), '=') + "\n";
  for (const Block& block : statement.blocks) {
    out += "\n";
    switch (block.kind) {
      case Block::Heading:
        out += block.lines[0] + "\n" + std::string(block.lines[0].size(), '-') + "\n";
        break;
      case Block::Paragraph: out += Wrapped(block.lines[0], "", ""); break;
      case Block::Code:
        for (const std::string& line : block.lines) out += "    " + line + "\n";
        break;
      case Block::Bullets:
        for (const std::string& item : block.lines) out += Wrapped(item, "  * ", "    ");
        break;
    }
  }
  return out;
}

}  // namespace judge_export

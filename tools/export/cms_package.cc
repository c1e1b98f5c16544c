// The CMS package: task.yaml, the tests as input/inputK.txt with empty
// output/outputK.txt beside them, gen/GEN with one line per test, the
// manager in check/, the stubs, grader.h and the solutions in sol/, the
// statement as PDF (and Markdown) in statement/, and the contestants'
// files in att/: the stub and grader.h, and a local grader with its
// compile script and the sample.
#include <map>
#include <optional>
#include <stdexcept>

#include "tools/export/packages.h"
#include "tools/judge/files.h"

namespace judge_export {

namespace {

std::string TaskYaml(const PackageContent& content) {
  return "# Allow only C++ and C for this task: sol/ holds a stub for those two, and\n"
         "# CMS cannot build a submission in a language without sol/stub.<ext>.\n"
         "name: suspects\n"
         "title: Suspects\n"
         "n_input: " + std::to_string(content.tests.size()) + "\n" +
         "time_limit: " + SecondsText(content.limits.time_limit_s) + "\n" +
         "memory_limit: " + std::to_string(content.limits.memory_limit_mib) + "\n" +
         "public_testcases: \"" + std::to_string(content.sample) + "\"\n" +
         "infile: \"\"\n"
         "outfile: \"\"\n"
         "score_mode: max\n"
         "token_mode: disabled\n"
         "feedback_level: full\n"
         "primary_language: en\n"
         "total_value: 100\n"
         "num_processes: 1\n"
         "user_io: fifo_io\n";
}

// One line per test, its kit name after the comment mark.
std::string GenFile(const PackageContent& content) {
  std::string out = "# One line per test, in the order of input/inputK.txt.\n";
  for (size_t i = 0; i < content.tests.size(); i++) {
    const PackageTest& t = content.tests[i];
    out += "input" + std::to_string(i) + ".txt # " + t.test.name + ": N = " +
           std::to_string(t.test.size.n) + ", " + RobbersText(t.robbers) + "\n";
  }
  return out;
}

// The outcome that each solution in sol/ gets on each test.
std::string ExpectedOutcomes(const PackageContent& content) {
  std::string out = "# The outcome each solution in sol/ gets on each test: 1.0 accepted, 0.0 not.\ntest";
  for (const PackagedSolution& s : content.solutions) {
    if (s.in_cms) out += " " + s.file;
  }
  out += "\n";
  for (size_t i = 0; i < content.tests.size(); i++) {
    out += "input" + std::to_string(i) + ".txt";
    for (const PackagedSolution& s : content.solutions) {
      if (s.in_cms) out += s.verdicts[i] == judge::Expectation::Accepted ? " 1.0" : " 0.0";
    }
    out += "\n";
  }
  return out;
}

constexpr char GraderHeader[] = "grader.h";

// CMS copies every header among the managers into the compile of every
// language, so the package's grader.h holds the C++ header and the C one,
// each read by its own compiler.
std::string CmsGraderHeader(const std::string& cpp, const std::string& c) {
  return "// grader.h for C++ and for C: each compiler reads its own part.\n"
         "#ifdef __cplusplus\n" + cpp + "#else\n" + c + "#endif\n";
}

std::string KitFile(const std::filesystem::path& path) {
  std::string why;
  std::optional<std::string> bytes = judge::ReadWholeFile(path.string(), &why);
  if (!bytes) throw std::runtime_error("cannot read " + path.string() + ": " + why);
  return *bytes;
}

}  // namespace

void WriteCmsPackage(const PackageContent& content, const PackageFolder& folder) {
  folder.Write("task.yaml", TaskYaml(content));
  for (size_t i = 0; i < content.tests.size(); i++) {
    folder.Write("input/input" + std::to_string(i) + ".txt", content.tests[i].test.bytes);
    folder.Write("output/output" + std::to_string(i) + ".txt", "");
  }
  folder.Write("gen/GEN", GenFile(content));
  folder.Copy("check/manager", content.kit.cms_manager);

  std::map<std::string, std::string> headers;  // by language
  for (const StubLanguage& language : StubLanguages) {
    if (language.cms_stub == nullptr) continue;
    for (const char* file : language.files) {
      std::filesystem::path from = PackagedStub(content.kit, System::Cms, language, file);
      std::string name = file;
      if (name == GraderHeader) {
        headers[language.folder] = KitFile(from);
        continue;
      }
      if (name == language.cms_stub) name = "stub" + from.extension().string();
      folder.Copy("sol/" + name, from);
      folder.Copy("att/" + name, from);
    }
  }
  std::string header = CmsGraderHeader(headers.at("cpp"), headers.at("c"));
  folder.Write("sol/" + std::string(GraderHeader), header);
  folder.Write("att/" + std::string(GraderHeader), header);
  for (const PackagedSolution& solution : content.solutions) {
    if (solution.in_cms) folder.Write("sol/" + solution.file, solution.source);
  }
  // The local grader, for trying a solution on the sample.
  folder.Write("att/grader.cpp", content.local_grader);
  folder.Copy("att/compile_cpp.sh", content.kit.export_dir / "local_grader/compile_cpp.sh");
  folder.Write("att/sample.txt", content.tests[content.sample].test.bytes);
  folder.Write("sol/expected_outcomes.txt", ExpectedOutcomes(content));

  Statement statement = TaskStatement(FactsFor(content, System::Cms));
  folder.Write("statement/statement.pdf", PdfText(statement));
  folder.Write("statement/statement.md", MarkdownText(statement));
}

}  // namespace judge_export

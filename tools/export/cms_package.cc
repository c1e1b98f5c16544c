// The CMS package: task.yaml, the tests as input/inputK.txt with empty
// output/outputK.txt beside them, gen/GEN with one line per test, the
// manager in check/, the stubs, grader.h and the solutions in sol/, the
// statement as PDF (and Markdown) in statement/, and the contestants'
// files in att/: the stub and grader.h, and a local grader with its
// compile script and the sample.
#include "tools/export/packages.h"

namespace judge_export {

namespace {

std::string TaskYaml(const PackageContent& content) {
  return "name: suspects\n"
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
      if (s.in_cms) out += s.verdicts[i] == Verdict::Accepted ? " 1.0" : " 0.0";
    }
    out += "\n";
  }
  return out;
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

  for (const StubLanguage& language : StubLanguages) {
    if (language.cms_stub == nullptr) continue;
    for (const char* file : language.files) {
      std::filesystem::path from = content.kit.export_dir / "stubs" / language.folder / file;
      std::string name = file;
      bool stub = language.cms_stub != nullptr && name == language.cms_stub;
      folder.Copy("sol/" + std::string(stub ? "stub" + from.extension().string() : name), from);
      folder.Copy("att/" + name, from);
    }
  }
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

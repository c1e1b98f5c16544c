// The Kattis package (legacy version), which DOMjudge imports too:
// problem.yaml, the statement in LaTeX, the sample with its interaction,
// every test in data/secret/ with a note of what the solutions get on it,
// the two validators as folders of the kit's sources with a build script,
// the contestants' files in include/<language>/, and the solutions under
// the verdict they get.
#include <stdexcept>

#include "tools/export/packages.h"

namespace judge_export {

namespace {

const char ProblemYaml[] =
    "problem_format_version: legacy\n"
    "type: pass-fail\n"
    "name: Suspects\n"
    "validation: custom interactive\n"
    "limits:\n"
    "  memory: ";

// Kattis sets the time limit from the accepted solutions' times; DOMjudge
// takes it from here.
std::string DomjudgeIni() {
  return "timelimit = " + std::to_string(task::TimeLimitSeconds) + "\n";
}

std::string Description(const PackageContent& content, size_t test) {
  const PackageTest& t = content.tests[test];
  std::string out = "N = " + std::to_string(t.test.size.n) + ", " + RobbersText(t.robbers) +
                    " (test " + t.test.name + ")\nexpected:";
  for (size_t s = 0; s < content.solutions.size(); s++) {
    const PackagedSolution& solution = content.solutions[s];
    out += std::string(s == 0 ? " " : ", ") + solution.file + " " +
           VerdictText(solution.verdicts[test]);
  }
  return out + "\n";
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

const StubLanguage& CppStub() {
  for (const StubLanguage& language : StubLanguages) {
    if (std::string(language.kattis_language) == "cpp") return language;
  }
  throw std::logic_error("no C++ stub");
}

const char* SubmissionFolder(Verdict verdict) {
  return verdict == Verdict::Accepted ? "accepted" : "wrong_answer";
}

}  // namespace

void WriteKattisPackage(const PackageContent& content, const PackageFolder& folder) {
  folder.Write("problem.yaml", ProblemYaml + std::to_string(task::MemoryLimitMib) + "\n");
  folder.Write("domjudge-problem.ini", DomjudgeIni());
  Statement statement = TaskStatement(FactsFor(content, System::Kattis));
  folder.Write("problem_statement/problem.en.tex", LatexText(statement));

  const std::string sample = "data/sample/" + content.tests[content.sample].test.name;
  folder.Write(sample + ".in", content.tests[content.sample].test.bytes);
  folder.Write(sample + ".ans", "");
  folder.Write(sample + ".interaction", Lines(content.interaction));
  for (size_t i = 0; i < content.tests.size(); i++) {
    const std::string path = "data/secret/" + content.tests[i].test.name;
    folder.Write(path + ".in", content.tests[i].test.bytes);
    folder.Write(path + ".ans", "");
    folder.Write(path + ".desc", Description(content, i));
  }

  const std::filesystem::path kattis = content.kit.export_dir / "kattis";
  folder.CopyFolder("input_validators/suspects_input", kattis / "input_validator");
  folder.CopyFolder("output_validators/suspects_interactor", kattis / "output_validator");

  for (const StubLanguage& language : StubLanguages) {
    for (const char* file : language.files) {
      folder.Copy("include/" + std::string(language.kattis_language) + "/" + file,
                  content.kit.export_dir / "stubs" / language.folder / file);
    }
  }
  // Each solution is a folder with the C++ stub and grader.h beside it, so
  // that it builds on DOMjudge too, which adds nothing from include/.
  for (const PackagedSolution& solution : content.solutions) {
    const std::string place = "submissions/" + std::string(SubmissionFolder(solution.overall)) + "/" +
                              std::filesystem::path(solution.file).stem().string() + "/";
    folder.Write(place + solution.file, solution.source);
    for (const char* file : CppStub().files) {
      folder.Copy(place + file, content.kit.export_dir / "stubs" / CppStub().folder / file);
    }
  }
}

}  // namespace judge_export

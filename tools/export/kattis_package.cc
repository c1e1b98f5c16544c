// The Kattis package (legacy version), which DOMjudge imports too:
// problem.yaml, the statement in LaTeX and as PDF, the sample with its
// interaction, every test in data/secret/ with a note of what the
// solutions get on it, the two validators as flat folders of the kit's
// sources with a build script, the contestants' files in
// include/<language>/, and the solutions under the verdict they get.
#include <stdexcept>

#include "tools/export/packages.h"

namespace judge_export {

namespace {

// The legacy format has no time limit of its own: problemtools and Kattis
// take the slowest accepted solution's CPU time times time_multiplier,
// rounded up to whole seconds (and at least 1 s). The paced solution runs
// to PaceMultiplier's share of the limit less half a second's worth, so
// that the product falls half a second under the limit, whatever the
// other solutions take below it.
constexpr double PaceMultiplier = 2;

double PaceSeconds(double time_limit_s) { return (time_limit_s - 0.5) / PaceMultiplier; }

std::string ProblemYaml(const PackageContent& content) {
  return "problem_format_version: legacy\n"
         "type: pass-fail\n"
         "name: Suspects\n"
         "uuid: 0db4d531-9aef-4d1c-b9fc-0d7a4afc7135\n"
         "license: permission\n"
         "rights_owner: the authors of the suspects kit\n"
         "validation: custom interactive\n"
         "limits:\n"
         "  time_multiplier: " + SecondsText(PaceMultiplier) + "\n" +
         "  time_safety_margin: 2.0\n"
         "  memory: " + std::to_string(content.limits.memory_limit_mib) + "\n";
}

// DOMjudge takes the time limit from here.
std::string DomjudgeIni(const PackageContent& content) {
  return "timelimit = " + SecondsText(content.limits.time_limit_s) + "\n";
}

std::string PacedSource(const PackageContent& content) {
  return "// Set by judge export for a time limit of " + SecondsText(content.limits.time_limit_s) +
         " s.\nconstexpr double PaceCpuSeconds = " + SecondsText(PaceSeconds(content.limits.time_limit_s)) +
         ";\nconstexpr int PacedN = " + std::to_string(content.tests[content.sample].test.size.n) +
         ";\n\n" + content.paced_source;
}

std::string Description(const PackageContent& content, size_t test) {
  const PackageTest& t = content.tests[test];
  std::string out = "N = " + std::to_string(t.test.size.n) + ", " + RobbersText(t.robbers) +
                    " (test " + t.test.name + ")\nexpected:";
  for (size_t s = 0; s < content.solutions.size(); s++) {
    const PackagedSolution& solution = content.solutions[s];
    out += std::string(s == 0 ? " " : ", ") + solution.file + " " +
           ExpectationWords(solution.verdicts[test]);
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

}  // namespace

void WriteKattisPackage(const PackageContent& content, const PackageFolder& folder) {
  folder.Write("problem.yaml", ProblemYaml(content));
  folder.Write("domjudge-problem.ini", DomjudgeIni(content));
  Statement statement = TaskStatement(FactsFor(content, System::Kattis));
  folder.Write("problem_statement/problem.en.tex", LatexText(statement));
  folder.Write("problem_statement/problem.pdf", PdfText(statement));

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
                  PackagedStub(content.kit, System::Kattis, language, file));
    }
  }
  // Each solution is a folder with the C++ stub and grader.h beside it, so
  // that it builds on DOMjudge too, which adds nothing from include/.
  std::vector<PackagedSolution> solutions = content.solutions;
  PackagedSolution paced;
  paced.file = "paced_to_time_limit.cpp";
  paced.source = PacedSource(content);
  solutions.push_back(paced);
  for (const PackagedSolution& solution : solutions) {
    const std::string folder_name = solution.submission_files.empty()
                                        ? std::filesystem::path(solution.file).stem().string()
                                        : solution.submission_name;
    const std::string place =
        "submissions/" + std::string(judge::ExpectationFolder(solution.overall)) + "/" + folder_name + "/";
    if (!solution.submission_files.empty()) {
      for (const auto& [name, bytes] : solution.submission_files) folder.Write(place + name, bytes);
      continue;
    }
    folder.Write(place + solution.file, solution.source);
    for (const char* file : CppStub().files) {
      folder.Copy(place + file, PackagedStub(content.kit, System::Kattis, CppStub(), file));
    }
  }
}

}  // namespace judge_export

// Gathering a package's content. The verdicts and the sample run come from
// running the kit's own linked programs, so a package says what the kit's
// grader says.
#include "tools/export/package_content.h"

#include <atomic>
#include <cstdio>
#include <string_view>

#include "grader/rules.h"
#include "tools/judge/files.h"
#include "tools/judge/log_lines.h"
#include "tools/judge/options.h"
#include "tools/judge/test_run.h"

namespace judge_export {

namespace fs = std::filesystem;
using judge::Expectation;

// CMS compiles a language's stub with the submission as one program,
// which the Pascal and Python stubs, started as the program's main part,
// cannot be: those languages go into the Kattis package only. The C stub
// becomes CMS's stub.c; CMS hands every language the same headers, so
// there the C++ and C grader.h are one (CmsGraderHeader).
const std::vector<StubLanguage> StubLanguages = {
    {"cpp", "cpp", {"stub.cpp", "grader.h"}, "stub.cpp"},
    {"c", "c", {"grader.c", "grader.h"}, "grader.c"},
    {"pascal", "pascal", {"grader.pas"}, nullptr},
    {"python", "python3", {"grader.py"}, nullptr},
};

namespace {

const judge::Limits LinkedRunLimits = {30.0, 0};  // they end at once; a guard against a hang

fs::path Existing(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(path, error)) {
    throw judge::UsageError("the kit is incomplete: " + path.lexically_normal().string() +
                            " is missing");
  }
  return path.lexically_normal();
}

// A kit's program judged on a test as the judge judges it in plain mode.
struct LinkedRun {
  bool passed;
  std::string log;
};

LinkedRun RunLinked(const fs::path& program, const judge::TestCase& test) {
  static const std::atomic<bool> never{false};
  judge::TestReport report =
      judge::RunTest(test, {program.string(), "", ""}, LinkedRunLimits, never,
                     judge::PlainRunner(program.string(), LinkedRunLimits, never));
  LinkedRun run{report.verdict == judge::Verdict::Passed,
                judge::ReadWholeFile(report.folder + "/" + Grader::LogFileName).value_or("")};
  const bool started = report.exit_code || !report.signal.empty();  // one not started has neither
  const std::string why = report.message;
  judge::KeepOrRemoveFolder(report, "");
  if (!started) throw std::runtime_error(why);
  return run;
}

// The exchange with the grader that the logged calls make.
void ReadSampleRun(const std::string& log, PackageContent& content) {
  size_t start = 0;
  for (judge::LogLine next; judge::NextLogLine(log, start, next);) {
    std::string_view line = next.text;
    if (line.ends_with('\r')) line.remove_suffix(1);
    int32_t v[4];
    auto at = [&v](int k) { return std::to_string(v[k]); };
    if (judge::ParseCallLine(line, "Init", v, 1)) {
      content.interaction.insert(content.interaction.end(), {">init", "<" + at(0)});
      content.sample_calls.push_back({"Init(N)", "N = " + at(0)});
    } else if (judge::ParseCallLine(line, "Test", v, 4)) {
      content.interaction.insert(content.interaction.end(),
                                 {">test " + at(0) + " " + at(1), "<" + at(2) + " " + at(3)});
      content.sample_calls.push_back(
          {"Test(" + at(0) + ", " + at(1) + ", x, y)", "x = " + at(2) + ", y = " + at(3)});
    } else if (judge::ParseCallLine(line, "Result", v, 1)) {
      content.interaction.insert(content.interaction.end(), {">result " + at(0), "<ok"});
      content.sample_calls.push_back({"Result(" + at(0) + ")", ""});
    }
  }
  content.interaction.insert(content.interaction.end(), {">end 0", "<exit 0"});
  content.sample_calls.push_back({"return from MainProgram", "accepted"});
}

// The smallest test with a robber (the first by name among equals), or the
// smallest test when none has one.
size_t SampleIndex(const std::vector<PackageTest>& tests) {
  size_t best = 0;
  auto better = [](const PackageTest& a, const PackageTest& b) {
    bool a_robbers = a.robbers > 0, b_robbers = b.robbers > 0;
    if (a_robbers != b_robbers) return a_robbers;
    return a.test.size.n < b.test.size.n;
  };
  for (size_t i = 1; i < tests.size(); i++) {
    if (better(tests[i], tests[best])) best = i;
  }
  return best;
}

std::string ReadKitFile(const fs::path& path) {
  std::string why;
  std::optional<std::string> bytes = judge::ReadWholeFile(Existing(path).string(), &why);
  if (!bytes) throw judge::UsageError("cannot read " + path.string() + ": " + why);
  return *bytes;
}

// How each of the kit's headers that the kit's solutions (and the local
// grader) include appears in their packaged copies, which need grader.h
// alone: grader.h for the grader's (and for the contestants' own, which
// the local grader includes), the kit's rules inlined, and the runtime's
// calls given by the standard library (Stop is in grader.h).
struct KitHeader {
  const char* include;  // the line, without its LF
  const char* text;     // what replaces it
  const char* inlined;  // or else the file under solutions/ put in its place
};
const KitHeader KitHeaders[] = {
    {"#include \"grader/grader.h\"", "#include \"grader.h\"\n", nullptr},
    {"#include \"grader.h\"", "#include \"grader.h\"\n", nullptr},
    {"#include \"grader/rules.h\"", nullptr, "rules.h"},
    {"#include \"runtime/runtime.h\"",
     "#include <unistd.h>\n"
     "\n"
     "// Straight to standard error, as the kit's runtime writes it.\n"
     "inline void WriteError(const char* bytes, int32_t count) {\n"
     "  if (write(2, bytes, static_cast<size_t>(count)) < 0) return;\n"
     "}\n",
     nullptr},
};

// The kit's solution as a contestant's source.
std::string KitSourceAsContestants(const std::string& kit_source, const fs::path& solutions,
                                   const std::string& name) {
  std::string out;
  size_t start = 0;
  while (start < kit_source.size()) {
    size_t end = kit_source.find('\n', start);
    if (end == std::string::npos) end = kit_source.size();
    std::string line = kit_source.substr(start, end - start);
    start = end + 1;
    if (line.rfind("#include \"", 0) != 0) {
      out += line + "\n";
      continue;
    }
    const KitHeader* header = nullptr;
    for (const KitHeader& h : KitHeaders) {
      if (line == h.include) header = &h;
    }
    if (header == nullptr) {
      throw judge::UsageError("the kit's " + name + " has " + line + ", which a package cannot hold");
    }
    out += header->text != nullptr ? header->text : ReadKitFile(solutions / header->inlined);
  }
  return out;
}

PackagedSolution Solution(const std::string& file, const std::string& source) {
  PackagedSolution solution;
  solution.file = file;
  solution.source = source;
  solution.overall = Expectation::Accepted;
  return solution;
}

void Record(PackagedSolution& solution, Expectation verdict) {
  solution.verdicts.push_back(verdict);
  if (verdict == Expectation::WrongAnswer) solution.overall = Expectation::WrongAnswer;
}


}  // namespace

KitFiles FindKitFiles(const fs::path& judge_folder, System system) {
  KitFiles kit;
  kit.export_dir = Existing(judge_folder / "../share/suspects-kit/export");
  kit.cms_manager = (judge_folder / "../libexec/suspects-kit/cms_manager").lexically_normal();
  if (system == System::Cms) Existing(kit.cms_manager);
  if (system == System::Kattis) Existing(kit.export_dir / "kattis/output_validator");
  kit.suspects = Existing(judge_folder / "suspects");
  kit.suspects_linear = Existing(judge_folder / "suspects_linear");
  return kit;
}

fs::path PackagedStub(const KitFiles& kit, System system, const StubLanguage& language,
                      const char* file) {
  return kit.export_dir / "stubs" / (system == System::Cms ? "cms" : "kattis") / language.folder / file;
}

PackageContent GatherContent(std::vector<judge::TestCase> tests, const KitFiles& kit) {
  PackageContent content;
  content.kit = kit;
  fs::path solutions = kit.export_dir / "solutions";
  PackagedSolution linear = Solution(
      "suspects_linear.cpp",
      KitSourceAsContestants(ReadKitFile(solutions / "suspects_linear.cc"), solutions, "suspects_linear.cc"));
  PackagedSolution reference = Solution(
      "suspects.cpp", KitSourceAsContestants(ReadKitFile(solutions / "suspects.cc"), solutions, "suspects.cc"));
  // It names suspects from 1 on, so it names an honest one on every test.
  PackagedSolution names_honest =
      Solution("names_honest.cpp", ReadKitFile(solutions / "names_honest.cpp"));

  std::vector<std::string> linear_logs;
  for (judge::TestCase& test : tests) {
    LinkedRun run = RunLinked(kit.suspects_linear, test);
    linear_logs.push_back(run.log);
    Record(linear, run.passed ? Expectation::Accepted : Expectation::WrongAnswer);
    run = RunLinked(kit.suspects, test);
    Record(reference, run.passed ? Expectation::Accepted : Expectation::WrongAnswer);
    Record(names_honest, Expectation::WrongAnswer);
    int robbers = test.size.robbers.value_or(0);
    content.tests.push_back({std::move(test), robbers});
  }
  content.sample = SampleIndex(content.tests);
  ReadSampleRun(linear_logs[content.sample], content);
  content.solutions = {linear, reference, names_honest};
  content.local_grader = ContestantSource(ReadKitFile(kit.export_dir / "local_grader/grader.cpp"),
                                          solutions, "grader.cpp");
  content.paced_source = ReadKitFile(solutions / "paced.cpp");
  return content;
}

StatementFacts FactsFor(const PackageContent& content, System system) {
  return {system, content.limits.time_limit_s, content.limits.memory_limit_mib, content.tests[content.sample].test.size.n,
          content.sample_calls};
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  std::string out = text;
  return out.find_first_of(".e") == std::string::npos ? out + ".0" : out;
}

std::string RobbersText(int robbers) {
  return std::to_string(robbers) + (robbers == 1 ? " robber" : " robbers");
}

const char* ExpectationWords(Expectation verdict) {
  switch (verdict) {
    case Expectation::Accepted: return "accepted";
    case Expectation::WrongAnswer: return "wrong answer";
    case Expectation::TimeLimitExceeded: return "time limit exceeded";
    case Expectation::RunTimeError: return "run-time error";
  }
  return "?";
}

std::string ContestantSource(const std::string& source, const fs::path& solutions,
                             const std::string& name) {
  bool kits = false;
  for (const KitHeader& header : KitHeaders) kits = kits || source.find(header.include) != std::string::npos;
  return kits ? KitSourceAsContestants(source, solutions, name) : source;
}

}  // namespace judge_export

// The build of one solution: its sources and its language's stub copied
// into a folder of its own, then the contests' compile command run there.
#include "tools/judge/task_build.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tools/judge/child_process.h"
#include "tools/judge/files.h"
#include "tools/judge/options.h"
#include "tools/judge/path_lookup.h"
#include "tools/judge/shown_text.h"

namespace fs = std::filesystem;

namespace judge {

namespace {

// A compiler that has not finished in this long is stopped.
const Limits CompileLimits = {120.0, 0};
// Compiler lines kept in a failed build's message.
constexpr int MessageLines = 8;

// Each language's compiler, the stub's files it builds with, and the
// command; "OUT" is the program, "SOURCES" the solution's sources and
// the stub's sources, "MAIN" the main source.
struct BuildRule {
  Language language;
  const char* compiler;
  const char* package;  // Debian's
  const char* stub;     // the folder under the kit's stubs
  std::vector<const char*> stub_sources;
  std::vector<const char*> command;
};
const BuildRule BuildRules[] = {
    {Language::Cpp, "g++", "g++", "cpp", {"stub.cpp"},
     {"g++", "-std=gnu++17", "-O2", "-pipe", "-static", "-o", "OUT", "SOURCES"}},
    {Language::C, "gcc", "gcc", "c", {"grader.c"},
     {"gcc", "-std=gnu11", "-O2", "-pipe", "-static", "-o", "OUT", "SOURCES"}},
    {Language::Pascal, "fpc", "fp-compiler", "pascal", {}, {"fpc", "-O2", "-oOUT", "MAIN"}},
    // Only checked: a syntax error is the build's failure, as a compiler's,
    // said as FILE:LINE: what.
    {Language::Python, "python3", "python3", "python", {},
     {"python3", "-c",
      "import os, sys\n"
      "try:\n"
      "    compile(open(sys.argv[1], 'rb').read(), sys.argv[1], 'exec')\n"
      "except SyntaxError as e:\n"
      "    print(f'{os.path.basename(sys.argv[1])}:{e.lineno}: {e.msg}')\n"
      "    sys.exit(1)\n",
      "MAIN"}},
};

// A compiler is a bare name looked up on PATH only, never a file of the
// current folder; absolute, as the build runs in a folder of its own. "":
// not on PATH.
std::string CompilerPath(const std::string& name) {
  std::string found = FindOnPath(name);
  return found.empty() ? "" : fs::absolute(found).lexically_normal().string();
}

const BuildRule* RuleFor(Language language) {
  for (const BuildRule& rule : BuildRules) {
    if (rule.language == language) return &rule;
  }
  return nullptr;
}

// A compiler's output from its first line that names an error (all of
// it when none does), the first lines of that, each made fit to show.
std::string FirstLines(const std::string& text) {
  std::string lines;
  size_t start = 0;
  size_t first = std::string::npos;
  for (const char* mark : {"error", "Error", "Fatal"}) first = std::min(first, text.find(mark));
  if (first != std::string::npos) {
    size_t line = text.rfind('\n', first);
    start = line == std::string::npos ? 0 : line + 1;
  }
  for (int k = 0; k < MessageLines && start < text.size(); k++) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines += (lines.empty() ? "" : "\n") + ShownLine(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> CommandFor(const BuildRule& rule, const std::vector<std::string>& sources,
                                    const std::string& out) {
  std::vector<std::string> command;
  for (const char* word : rule.command) {
    std::string w = word;
    if (w == "SOURCES") {
      command.insert(command.end(), sources.begin(), sources.end());
    } else if (w == "MAIN") {
      command.push_back(sources.front());
    } else {
      size_t at = w.find("OUT");
      command.push_back(at == std::string::npos ? w : w.replace(at, 3, out));
    }
  }
  std::string compiler = CompilerPath(command[0]);
  if (!compiler.empty()) command[0] = compiler;
  return command;
}

void CopyFile(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to.parent_path(), error);
  if (!error) fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) throw std::runtime_error("cannot copy " + from.string() + " into the build folder: " + error.message());
}

// A copy of every file of the stub's folder, its subfolders too (the C++
// stub's headers of the kit).
void CopyStub(const fs::path& stub, const fs::path& into) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(stub, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file(error)) CopyFile(it->path(), into / fs::relative(it->path(), stub));
  }
  if (error) throw std::runtime_error("cannot read the stub in " + stub.string() + ": " + error.message());
}

// A Python program: the main source, given a #! line when it has none, and
// its other modules beside the stub on the sandbox's module path.
BuiltSolution PreparePython(const TaskSolution& solution, const fs::path& folder,
                            const fs::path& kit_stubs) {
  BuiltSolution built;
  built.stubs = (folder / "stubs").string();
  CopyStub(kit_stubs / "python", folder / "stubs/python");
  for (size_t k = 1; k < solution.sources.size(); k++) {
    CopyFile(solution.sources[k], folder / "stubs/python" / fs::path(solution.sources[k]).filename());
  }
  fs::path main = folder / fs::path(solution.sources.front()).filename();
  std::string text = ReadWholeFile(solution.sources.front()).value_or("");
  if (!text.starts_with("#!")) text = "#!/usr/bin/env python3\n" + text;
  WriteWholeFile(main.string(), text);
  chmod(main.c_str(), 0755);
  built.program = main.string();
  return built;
}

}  // namespace

std::optional<BuildRecipe> RecipeOf(const TaskSolution& solution, const std::string& kit_stubs) {
  const BuildRule* rule = RuleFor(solution.language);
  if (rule == nullptr || solution.language == Language::Python) return std::nullopt;
  BuildRecipe recipe;
  recipe.compiler = CompilerPath(rule->compiler);
  for (const char* word : rule->command) recipe.command.push_back(word);
  recipe.stub = (fs::path(kit_stubs) / rule->stub).string();
  return recipe;
}

void CheckCompilers(const std::vector<TaskSolution>& solutions) {
  for (const TaskSolution& solution : solutions) {
    const BuildRule* rule = RuleFor(solution.language);
    if (rule != nullptr && CompilerPath(rule->compiler).empty()) {
      throw UsageError(std::string("solution '") + solution.name + "' needs " + rule->compiler +
                       ", which is not on PATH (Debian package " + rule->package + ")");
    }
  }
}

BuiltSolution BuildSolution(const TaskSolution& solution, size_t index,
                            const std::string& build_folder, const std::string& kit_stubs,
                            const std::atomic<bool>& interrupted) {
  BuiltSolution built;
  const BuildRule* rule = RuleFor(solution.language);
  if (rule == nullptr) {  // a ready program
    built.ok = true;
    built.program = solution.sources.front();
    return built;
  }
  fs::path folder = fs::path(build_folder) / std::to_string(index);
  try {
    std::vector<std::string> sources;
    for (const std::string& source : solution.sources) {
      fs::path copy = folder / fs::path(source).filename();
      CopyFile(source, copy);
      sources.push_back(copy.filename().string());
    }
    fs::path stub = fs::path(kit_stubs) / rule->stub;
    if (solution.language == Language::Python) {
      built = PreparePython(solution, folder, kit_stubs);
    } else {
      CopyStub(stub, folder);
      for (const char* source : rule->stub_sources) sources.push_back(source);
      built.program = (folder / fs::path(solution.sources.front()).stem()).string();
    }
    // A Python source is checked as it is, before its copy's #! line.
    if (solution.language == Language::Python) sources.front() = solution.sources.front();
    std::vector<std::string> command = CommandFor(*rule, sources, built.program);
    ChildRun run = RunChild(command, folder.string(), CompileLimits, interrupted);
    std::string said = run.err.Text() + run.out.Text();
    if (!run.started) {
      built.message = ShownLine(run.error);
    } else if (run.overrun != Overrun::None) {
      built.message = std::string(rule->compiler) + " did not finish within " +
                      std::to_string(static_cast<int>(CompileLimits.time_s)) + " s";
    } else if (run.signal != 0 || run.exit_code != 0) {
      std::string how = run.signal != 0 ? "killed by " + SignalName(run.signal)
                                        : "exit code " + std::to_string(run.exit_code);
      built.message = FirstLines(said);
      if (built.message.empty()) built.message = std::string(rule->compiler) + " " + how;
    } else {
      built.ok = true;
    }
  } catch (const std::exception& error) {
    built.ok = false;
    built.message = ShownLine(error.what());
  }
  return built;
}

}  // namespace judge

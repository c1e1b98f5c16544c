// Solutions that are scripts: their #! line and what the sandbox adds for
// them.
#include "tools/judge/script.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

namespace judge {

namespace fs = std::filesystem;

namespace {

// The kernel reads at most this much of a #! line.
constexpr size_t InterpreterLineMax = 255;

// Inside the sandbox: the programs that "/usr/bin/env NAME" may run, and
// where a language's stub is found.
const char* const ScriptPath = "PATH=/usr/bin:/bin";
const char* const SandboxStubs = "/sandbox/stubs";

struct LanguageStub {
  const char* language;  // the stub's folder
  const char* program;   // the interpreter's name, as a pattern
  const char* variable;  // the interpreter's module path
};

const LanguageStub LanguageStubs[] = {
    {"python", R"(python3(\.[0-9]+)?)", "PYTHONPATH"},
};

// The program the interpreter line runs: for "/usr/bin/env NAME", NAME.
std::string ProgramName(const Interpreter& interpreter) {
  std::string name = fs::path(interpreter.path).filename().string();
  if (name != "env") return name;
  std::string first = interpreter.argument.substr(0, interpreter.argument.find_first_of(" \t"));
  return fs::path(first).filename().string();
}

}  // namespace

bool ParseInterpreter(const std::string& first_bytes, Interpreter& interpreter) {
  if (first_bytes.rfind("#!", 0) != 0) return false;
  std::string line = first_bytes.substr(2, first_bytes.find('\n') - 2);
  if (line.size() > InterpreterLineMax) line.resize(InterpreterLineMax);
  const char* blanks = " \t";
  size_t start = line.find_first_not_of(blanks);
  if (start == std::string::npos) return false;
  size_t end = line.find_first_of(blanks, start);
  interpreter.path = line.substr(start, end - start);
  interpreter.argument.clear();
  if (end != std::string::npos) {
    size_t first = line.find_first_not_of(blanks, end);
    size_t last = line.find_last_not_of(blanks);
    if (first != std::string::npos) interpreter.argument = line.substr(first, last - first + 1);
  }
  return true;
}

std::string StubLanguage(const Interpreter& interpreter) {
  std::string name = ProgramName(interpreter);
  for (const LanguageStub& stub : LanguageStubs) {
    if (std::regex_match(name, std::regex(stub.program))) return stub.language;
  }
  return "";
}

void AddScriptSupport(SandboxFiles& files, const std::string& program,
                      const std::string& stubs_folder) {
  std::ifstream in(program, std::ios::binary);
  std::string first(InterpreterLineMax + 3, '\0');
  in.read(first.data(), static_cast<std::streamsize>(first.size()));
  first.resize(static_cast<size_t>(in.gcount()));
  Interpreter interpreter;
  if (!ParseInterpreter(first, interpreter)) return;
  if (!SandboxShows(interpreter.path)) {
    throw std::runtime_error("the interpreter " + interpreter.path + " of " + program +
                             " is not in the sandbox, which holds only the system's /usr");
  }
  files.env.push_back(ScriptPath);
  std::string language = StubLanguage(interpreter);
  for (const LanguageStub& stub : LanguageStubs) {
    if (language != stub.language) continue;
    // Copied, as the program is, so that the sandbox's user can reach it.
    std::string copy = files.folder + "/stubs/" + language;
    std::error_code error;
    fs::create_directories(copy, error);
    for (const std::string& folder : {files.folder + "/stubs", copy}) {
      if (!error) fs::permissions(folder, fs::perms(0755), error);
    }
    fs::directory_iterator entries(stubs_folder + "/" + language, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      std::string to = copy + "/" + entries->path().filename().string();
      if (entries->is_regular_file(error)) fs::copy_file(entries->path(), to, error);
      if (!error) fs::permissions(to, fs::perms(0644), error);
    }
    if (error) {
      throw std::runtime_error("cannot copy the " + language + " stub from " + stubs_folder +
                               " for the sandbox: " + error.message());
    }
    std::string inside = std::string(SandboxStubs) + "/" + language;
    files.binds.push_back({copy, inside});
    files.env.push_back(std::string(stub.variable) + "=" + inside);
  }
}

}  // namespace judge

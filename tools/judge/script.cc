// Solutions that are scripts: their #! line and what the sandbox adds for
// them.
#include "tools/judge/script.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "tools/judge/path_lookup.h"

namespace judge {

namespace fs = std::filesystem;

namespace {

// The kernel reads at most this much of a #! line.
constexpr size_t InterpreterLineMax = 255;

// Inside the sandbox: the folders of the programs that "/usr/bin/env NAME"
// may run, and where a language's stub is found.
const char* const ScriptPath = "/usr/bin:/bin";
const char* const SandboxStubs = "/sandbox/stubs";

struct LanguageStub {
  const char* language;  // the stub's folder
  const char* program;   // the interpreter's name, as a pattern
  const char* variable;  // the interpreter's module path
};

const LanguageStub LanguageStubs[] = {
    {"python", R"(python3(\.[0-9]+)?)", "PYTHONPATH"},
};

// The program the interpreter line runs, as it names it: for
// "/usr/bin/env NAME", NAME.
std::string ProgramNamed(const Interpreter& interpreter) {
  if (fs::path(interpreter.path).filename() != "env") return interpreter.path;
  return interpreter.argument.substr(0, interpreter.argument.find_first_of(" \t"));
}

std::string ProgramName(const Interpreter& interpreter) {
  return fs::path(ProgramNamed(interpreter)).filename().string();
}

// The #! line of the program's file; false when it has none.
bool ReadInterpreter(const std::string& program, Interpreter& interpreter) {
  std::ifstream in(program, std::ios::binary);
  std::string first(InterpreterLineMax + 3, '\0');
  in.read(first.data(), static_cast<std::streamsize>(first.size()));
  first.resize(static_cast<size_t>(in.gcount()));
  return ParseInterpreter(first, interpreter);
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

std::string ScriptInterpreter(const std::string& program, bool isolated) {
  Interpreter interpreter;
  if (!ReadInterpreter(program, interpreter)) return "";
  std::string named = ProgramNamed(interpreter);
  if (named.find('/') != std::string::npos) return named;
  const char* path = std::getenv("PATH");
  std::string found = FindOnPath(named, isolated ? ScriptPath : path == nullptr ? "" : path);
  return found.empty() ? named : found;
}

void AddScriptSupport(SandboxFiles& files, const std::string& program,
                      const std::string& stubs_folder) {
  Interpreter interpreter;
  if (!ReadInterpreter(program, interpreter)) return;
  if (!SandboxShows(interpreter.path)) {
    throw std::runtime_error("the interpreter " + interpreter.path + " of " + program +
                             " is not in the sandbox, which holds only the system's /usr");
  }
  files.env.push_back(std::string("PATH=") + ScriptPath);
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

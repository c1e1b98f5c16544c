// Solutions that are scripts: a file whose first line is "#!INTERPRETER
// [ARGUMENT]" runs with that interpreter inside the sandbox. The sandbox
// then also holds the kit's stub for the script's language, read-only, on
// the interpreter's module path, and a PATH through which
// "/usr/bin/env NAME" finds the system's programs.
#ifndef SUSPECTS_TOOLS_JUDGE_SCRIPT_H
#define SUSPECTS_TOOLS_JUDGE_SCRIPT_H

#include <string>

#include "tools/judge/sandbox.h"

namespace judge {

struct Interpreter {
  std::string path;      // as the #! line names it
  std::string argument;  // the rest of the line, "" when none
};

// The #! line of the program's first bytes; false when there is none.
bool ParseInterpreter(const std::string& first_bytes, Interpreter& interpreter);

// The folder of the kit's stubs (share/suspects-kit/stubs) that serves the
// interpreter's language, such as "python"; "" when the kit has none.
std::string StubLanguage(const Interpreter& interpreter);

// The program that runs the script program: its interpreter, or for
// "/usr/bin/env NAME" the NAME found on the PATH the script runs with (the
// sandbox's when isolated, else the judge's own), NAME itself when no
// folder holds it; "" when program is no script.
std::string ScriptInterpreter(const std::string& program, bool isolated);

// When the program is a script, adds to files what it needs inside the
// sandbox: its language's stub from stubs_folder, copied beside the
// program's copy and bound read-only, and the environment naming it.
// Throws std::runtime_error with one line when the interpreter lies
// outside what the sandbox shows or the stub cannot be copied.
void AddScriptSupport(SandboxFiles& files, const std::string& program,
                      const std::string& stubs_folder);

}  // namespace judge

#endif

// Scripts as solutions: reading the #! line, the language it names, and a
// Python script run in the sandbox with its stub on the module path and
// nothing else of its folder.
#include "tools/judge/script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "testing/run_program.h"

namespace {

// Checks script handling in three stages: parsing the #! line and naming its language, finding the
// interpreter on a PATH, and running a Python script in a real sandbox. The first two compare
// table rows with what the judge's functions return, and need no sandbox. The last uses a fixture
// whose files_ is filled by PrepareSandboxFiles, extended by AddScriptSupport, handed to
// RunInSandbox and removed in TearDown.
struct LineCase {
  std::string first_bytes;
  bool script;
  std::string path;
  std::string argument;
  std::string language;
};

TEST(Script, ReadsTheInterpreterLineAndItsLanguage) {
  const LineCase cases[] = {
      {"#!/usr/bin/env python3\nimport grader\n", true, "/usr/bin/env", "python3", "python"},
      {"#!/usr/bin/python3\n", true, "/usr/bin/python3", "", "python"},
      {"#! /usr/bin/python3.11  -u \n", true, "/usr/bin/python3.11", "-u", "python"},
      {"#!/usr/bin/env /usr/bin/python3\n", true, "/usr/bin/env", "/usr/bin/python3", "python"},
      {"#!/bin/sh\necho\n", true, "/bin/sh", "", ""},
      {"#!/usr/bin/env python2\n", true, "/usr/bin/env", "python2", ""},
      {"#!/usr/bin/env python3x\n", true, "/usr/bin/env", "python3x", ""},
      // A script with CR LF lines names "python3\r", which the kernel does
      // not find either.
      {"#!/usr/bin/env python3\r\n", true, "/usr/bin/env", "python3\r", ""},
      {"#!/usr/bin/python3", true, "/usr/bin/python3", "", "python"},
      {"#!\n", false, "", "", ""},
      {"\x7f" "ELF\x02\x01", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.first_bytes);
    judge::Interpreter interpreter;
    ASSERT_EQ(judge::ParseInterpreter(c.first_bytes, interpreter), c.script);
    // A refused line leaves the interpreter's fields unset, so there is nothing more to compare.
    if (!c.script) continue;
    EXPECT_EQ(interpreter.path, c.path);
    // The argument loses its outer blanks but nothing else: "#! /usr/bin/python3.11  -u " gives
    // "-u", while the "\r" of a CR LF line is no blank and stays.
    EXPECT_EQ(interpreter.argument, c.argument);
    // For env the language comes from the argument, otherwise from the path's last part. The
    // pattern must match the whole name, so python3.11 has a stub, but python3x and "python3\r"
    // have none.
    EXPECT_EQ(judge::StubLanguage(interpreter), c.language);
  }
}

// The interpreter a script runs with: the one its line names, or the
// program env finds on the PATH of the run, which in the sandbox is its
// own whatever the judge's.
TEST(Script, NamesTheInterpreterThatRunsIt) {
  kit_testing::ScratchDir dir;
  std::filesystem::create_directory(dir.PathOf("bin"));
  dir.Write("bin/python3", "#!/bin/sh\n");
  chmod(dir.PathOf("bin/python3").c_str(), 0755);
  const char* path = std::getenv("PATH");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved = path == nullptr ? "" : path;
  // The scratch bin comes first, so a plain lookup of python3 must stop there, while an isolated
  // one ignores this PATH and needs the machine's /usr/bin/python3.
  setenv("PATH", (dir.PathOf("bin") + ":/usr/bin:/bin").c_str(), 1);
  // A named path with a slash comes back as it is, without a check that it exists, which is why
  // /opt/python3 needs no file.
  const struct {
    std::string first_line;
    bool isolated;
    std::string interpreter;
  } cases[] = {
      {"#!/usr/bin/env python3\n", false, dir.PathOf("bin/python3")},
      {"#!/usr/bin/env python3\n", true, "/usr/bin/python3"},
      {"#!/usr/bin/python3 -u\n", false, "/usr/bin/python3"},
      {"#!/usr/bin/env /opt/python3\n", true, "/opt/python3"},
      {"#!/usr/bin/env no-such-interpreter\n", false, "no-such-interpreter"},
      {"print()\n", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line + (c.isolated ? " isolated" : " plain"));
    dir.Write("script.py", c.first_line);
    EXPECT_EQ(judge::ScriptInterpreter(dir.PathOf("script.py"), c.isolated), c.interpreter);
  }
  // Reached even after a mismatch, since EXPECT_EQ lets the loop go on; later tests in this
  // process need the old PATH.
  setenv("PATH", saved.c_str(), 1);
}

TEST(Script, InterpreterMustBeInTheSandbox) {
  for (const char* shown : {"/usr/bin/env", "/bin/sh", "/usr"}) {
    EXPECT_TRUE(judge::SandboxShows(shown)) << shown;
  }
  // Near misses: /usrx only shares its first letters with /usr, /usr/../etc/x starts inside it but
  // leads out, and a bare python3 is no absolute path.
  for (const char* hidden : {"/usrx/bin/python3", "/root/.pyenv/shims/python3", "/usr/../etc/x",
                             "python3", "/etc/alternatives/python"}) {
    EXPECT_FALSE(judge::SandboxShows(hidden)) << hidden;
  }
}

class ScriptInSandbox : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so the sandbox's copies do not outlive the test.
  void TearDown() override { judge::RemoveSandboxFiles(files_); }

  // The script and a file beside it, in a folder of their own.
  std::string WriteScript(const std::string& text) {
    // The file must really exist on the host; otherwise the script's check that it cannot see it
    // would prove nothing.
    dir_.Write("secret.txt", "judge's");
    dir_.Write("solution.py", text);
    std::string script = dir_.PathOf("solution.py");
    chmod(script.c_str(), 0755);
    return script;
  }

  kit_testing::ScratchDir dir_;
  kit_testing::ScratchDir stubs_;
  judge::SandboxFiles files_;
  judge::SandboxLimits limits_;
};

TEST_F(ScriptInSandbox, SeesItsStubAndNothingElseOfItsFolder) {
  std::filesystem::create_directory(stubs_.PathOf("python"));
  std::filesystem::create_directory(stubs_.PathOf("c"));
  stubs_.Write("python/grader.py", "WHO = 'the stub'\n");
  stubs_.Write("c/grader.h", "");  // another language's, not shown
  std::string script = WriteScript(
      "#!/usr/bin/env python3\n"
      "import os, grader\n"
      "print(grader.WHO, grader.__file__)\n"
      "print(sorted(os.listdir('/sandbox')), os.path.exists('" + dir_.PathOf("secret.txt") + "'))\n"
      "print(os.listdir('/sandbox/stubs'))\n"
      "try:\n"
      "    open(grader.__file__, 'a')\n"
      "except OSError:\n"
      "    print('read-only')\n");
  files_ = judge::PrepareSandboxFiles(SANDBOX_INIT_BIN, script);
  // Must follow PrepareSandboxFiles, since the stub is copied into the folder named by files_.
  judge::AddScriptSupport(files_, script, stubs_.path());
  std::atomic<bool> not_interrupted{false};
  judge::ChildRun run = judge::RunInSandbox(files_, limits_, {}, {}, not_interrupted);
  ASSERT_TRUE(run.started) << run.error;
  EXPECT_EQ(run.exit_code, 0) << run.err.Text();
  // The lines show in turn that PYTHONPATH leads to the bound stub, that the secret file is out of
  // sight, that the c stubs were left out, and that appending to the stub fails.
  EXPECT_EQ(run.out.Text(),
            "the stub /sandbox/stubs/python/grader.py\n"
            "['sandbox_init', 'solution.py', 'stubs'] False\n"
            "['python']\n"
            "read-only\n");
}

TEST_F(ScriptInSandbox, RefusesAnInterpreterOutsideIt) {
  std::string script = WriteScript("#!/opt/python/bin/python3\n");
  files_ = judge::PrepareSandboxFiles(SANDBOX_INIT_BIN, script);
  try {
    // Throws before any stub is looked for, so stubs_ can stay empty here.
    judge::AddScriptSupport(files_, script, stubs_.path());
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "the interpreter /opt/python/bin/python3 of " + script +
                                             " is not in the sandbox, which holds only the system's /usr");
  }
}

}  // namespace

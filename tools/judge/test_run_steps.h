// The steps of judging one test (test_run.cc), each in a file of its own:
// the scratch folders, the stopwatch, the message, the log's cross-check
// (the verdict itself is verdict_rules.h's, the keeping folder_keep.cc's).
#ifndef SUSPECTS_TOOLS_JUDGE_TEST_RUN_STEPS_H
#define SUSPECTS_TOOLS_JUDGE_TEST_RUN_STEPS_H

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "tools/judge/child_process.h"
#include "tools/judge/protocol_log.h"
#include "tools/judge/test_folder.h"
#include "tools/judge/test_run.h"

namespace judge {

// ---- Scratch folders (scratch_folder.cc) -----------------------------------

// A new folder for one test, in its thread's own folder under the
// temporary folder. Throws std::runtime_error.
std::string MakeScratchFolder();

// Lets the judge into every folder under dir (a run may have taken the
// permissions away), never following a symbolic link.
void MakeWritable(const std::filesystem::path& dir);

// Removes dir and all in it; "" when done, else what is left and why.
std::string RemoveFolder(const std::filesystem::path& dir);

// ---- The stopwatch (stopwatch_run.cc) --------------------------------------

// Runs a stopwatch program in folder; "" when it went well, else what went
// wrong. printed, unless null, gets the line it printed.
std::string RunStopwatch(const std::string& program, const std::string& folder,
                         const std::atomic<bool>& interrupted, std::string* printed);

// "0.05" as printed by stopwatch_read, or none.
std::optional<double> ParseSeconds(const std::string& line);

// ---- The message (test_message.cc) -----------------------------------------

// What a program that failed says first on its standard error: the first
// line, or for a Python traceback its last, which names the error.
std::string FirstErrorLine(const std::string& err);

// Why the test failed, most telling reason first; "" when it passed cleanly.
std::string MessageFor(const TestReport& report, const ChildRun& run, const Limits& limits,
                       const LogSummary& log, bool has_log);

// note after message, "; " between them; nothing when note is "".
void AddNote(std::string& message, const std::string& note);

// ---- The log's cross-check (log_cross_check.cc) ----------------------------

// Replays the log of an accepted test for the Test calls column, and says
// what makes a "passed" not stand: no log, or a log the grader did not
// write for this test. "" when nothing does.
std::string CrossCheck(const TestCase& test, const std::optional<std::string>& log_bytes,
                       const LogSummary& log, TestReport& report);

}  // namespace judge

#endif

// Fuzz target: the tools' reader of test files against the grader itself.
// For the same bytes, input_reader must come to the grader's verdict on
// the test (accepted, or which refusal), with the same N, the same kinds
// and the same robbers; the grader runs in this process on the in-memory
// platform, and its state after the setup is read directly.
#include <string>
#include <string_view>

#include "fuzz/grader_in_memory.h"
#include "grader/grader_private.h"
#include "grader/input_reader.h"
#include "grader/messages.h"
#include "runtime/platform_memory.h"

namespace {

using input_reader::Outcome;

void Finding(const char* what, std::string_view got, std::string_view expected) {
  fuzz_grader::Finding("input_reader_fuzzer", what, got, expected);
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string Line(std::string_view text) { return std::string(text) + "\r\n"; }

// The outcome the grader's run shows: by its exit code and the last line
// of its log.
Outcome GraderOutcome(const fuzz_grader::GraderRun& run) {
  if (run.exit_code == 106) return Outcome::NotANumber;
  if (EndsWith(run.log, Line(Grader::MsgBadN))) return Outcome::BadN;
  if (EndsWith(run.log, Line(Grader::MsgKindUndefined))) return Outcome::KindUndefined;
  if (EndsWith(run.log, Line(Grader::MsgTooManyRobbers))) return Outcome::TooManyRobbers;
  return Outcome::Accepted;
}

const char* Name(Outcome outcome) {
  switch (outcome) {
    case Outcome::Accepted: return "accepted";
    case Outcome::NotANumber: return "not a number";
    case Outcome::BadN: return "bad N";
    case Outcome::KindUndefined: return "kind undefined";
    case Outcome::TooManyRobbers: return "too many robbers";
  }
  return "?";
}

// Beyond the verdict, what each outcome lets the grader's state show.
void CompareDetails(const input_reader::Reading& reading, const fuzz_grader::GraderRun& run) {
  if (reading.outcome == Outcome::Accepted) {
    std::string end = "Ok!\r\nInit(" + std::to_string(reading.n) + ")\r\n";
    if (!EndsWith(run.log, end)) Finding("the grader's log does not end as accepted", run.log, end);
    if (reading.n != Grader::N) Finding("N differs", std::to_string(reading.n), std::to_string(Grader::N));
    if (reading.robbers != Grader::RobbersLeft) {
      Finding("robbers differ", std::to_string(reading.robbers), std::to_string(Grader::RobbersLeft));
    }
    std::string_view grader_kinds(reinterpret_cast<const char*>(Grader::Suspect), Grader::N);
    std::string_view reader_kinds(reinterpret_cast<const char*>(reading.kinds.data()), reading.kinds.size());
    if (reader_kinds != grader_kinds) Finding("kinds differ", reader_kinds, grader_kinds);
  }
  if (reading.outcome == Outcome::KindUndefined) {
    std::string line = Line(std::to_string(reading.stopped_at) + Grader::MsgKindUndefined);
    if (!EndsWith(run.log, line)) Finding("the undefined kind's suspect differs", line, run.log);
    if (reading.bad_kind != Grader::SuspectAt(reading.stopped_at)) {
      Finding("the undefined kind differs", std::to_string(reading.bad_kind),
              std::to_string(Grader::SuspectAt(reading.stopped_at)));
    }
  }
  if (reading.outcome == Outcome::TooManyRobbers && reading.n != Grader::N) {
    Finding("N differs", std::to_string(reading.n), std::to_string(Grader::N));
  }
  if (input_reader::Problem(reading).empty() != (reading.outcome == Outcome::Accepted)) {
    Finding("a problem told for an accepted test, or none for a refused one",
            input_reader::Problem(reading), Name(reading.outcome));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > MemoryFileSize) return -1;
  input_reader::Reading reading =
      input_reader::ReadInput(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz_grader::GraderRun run = fuzz_grader::RunSetup(data, size);
  Outcome grader = GraderOutcome(run);
  if (reading.outcome != grader) Finding("the verdict on the test differs", Name(reading.outcome), Name(grader));
  CompareDetails(reading, run);
  return 0;
}

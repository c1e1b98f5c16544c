// A test file read the way the grader reads "Input.Txt", for the tools
// around the kit: what it takes from each line, whether it accepts the
// test, and if not, what is wrong with the file. The numbers are read by
// the runtime's own token rules and checked by the grader's own rules, so
// the reading cannot differ from a run of the grader.
#ifndef SUSPECTS_GRADER_INPUT_READER_H
#define SUSPECTS_GRADER_INPUT_READER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace input_reader {

// What the grader does with the test: runs it, or ends the run with
// "Test is not passed..." before Init returns.
enum class Outcome : uint8_t {
  Accepted,
  NotANumber,      // run-time stop 106 on a value
  BadN,            // "Неправильное N!!!"
  KindUndefined,   // "<i>-й подозреваемый не определен!!!"
  TooManyRobbers,  // "Слишком много грабителей!!!"
};

struct Reading {
  Outcome outcome = Outcome::Accepted;
  int32_t n = 0;               // the first value, even when refused (0 when no number)
  std::vector<uint8_t> kinds;  // the kinds accepted, suspect i at [i - 1]
  int32_t robbers = 0;         // robbers among kinds
  int32_t stopped_at = 0;      // NotANumber, KindUndefined: 0 for N, else the suspect
  std::string token;           // NotANumber, BadN: the token the grader stopped on
  int32_t bad_kind = 0;        // KindUndefined: the value read (its low 8 bits)
  int32_t past_end = 0;        // kinds read after the data had ended: robbers
  bool bare_lf = false;        // a line ends in LF without CR
};

// bytes: the whole file.
Reading ReadInput(std::string_view bytes);

// "" when the grader accepts the test; else one line saying what is wrong,
// such as "too many robbers: 3 among 5 suspects, at most 2" or
// "LF-only line ends; the grader needs CR LF (it reads: ...)".
std::string Problem(const Reading& reading);

}  // namespace input_reader

#endif

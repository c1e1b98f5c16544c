// The run-time stop message, "Runtime error NNN at SSSS:OOOO." CR LF, as
// the tests look at it: which code it names, where, and what came before.
#ifndef SUSPECTS_TESTING_STOP_MESSAGE_H
#define SUSPECTS_TESTING_STOP_MESSAGE_H

#include <string>

namespace kit_testing {

struct StopMessage {
  bool found = false;    // the output ends with a stop message
  int code = -1;         // 106
  std::string location;  // "9D7F:0009"
  std::string before;    // the output before the message
};

// The stop message that `out` ends with.
StopMessage FindStopMessage(const std::string& out);

// The message for a code with its location left out, which is the
// runtime's business: "Runtime error 005 at ????:????." CR LF.
std::string MaskedStopMessage(const std::string& code);

// `out` with the location of the stop message it ends with left out.
std::string MaskStopLocation(const std::string& out);

}  // namespace kit_testing

#endif

// The run-time error numbers the runtime stops with or leaves in InOutRes:
// each is also the exit code of the stop and the number in its message.
#ifndef SUSPECTS_RUNTIME_ERROR_NUMBERS_H
#define SUSPECTS_RUNTIME_ERROR_NUMBERS_H

#include <cstdint>

enum : int16_t {
  ErrorFileNotFound = 2,
  ErrorPathNotFound = 3,
  ErrorNoHandleLeft = 4,
  ErrorAccessDenied = 5,  // also a folder opened as a file
  ErrorInvalidHandle = 6,
  ErrorDiskFull = 101,
  ErrorNotAssigned = 102,  // opened before it was named
  ErrorNotOpen = 103,
  ErrorNotOpenForInput = 104,
  ErrorNotOpenForOutput = 105,
  ErrorInvalidNumber = 106,
  ErrorWriteProtected = 150,
  ErrorDeviceNotReady = 152,
  ErrorGeneralFailure = 162,
  ErrorStackOverflow = 202,
  ErrorArithmeticOverflow = 215,
};

#endif

// The one way a program ends: explicit stops, run-time stops, the check
// after every statement, the handler loop, the final hook and the run-time
// stop message.
#include "runtime/platform.h"
#include "runtime/runtime.h"

// A source file's number: a 16-bit hash of its base name, so that one
// check keeps its location whatever folder the kit is built in.
static uint16_t FileNumber(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; p++) {
    if (*p == '/') base = p + 1;
  }
  uint32_t hash = 2166136261u;
  for (const char* p = base; *p != '\0'; p++) {
    hash = (hash ^ static_cast<uint8_t>(*p)) * 16777619u;
  }
  return static_cast<uint16_t>(hash ^ (hash >> 16));
}

CodeLocation LocationOf(const char* file, int32_t line) {
  CodeLocation location;
  location.Known = 1;
  location.Segment = FileNumber(file);
  location.Offset = static_cast<uint16_t>(line);
  return location;
}

static void PutHex4(char* out, uint16_t value) {
  const char* digits = "0123456789ABCDEF";
  for (int i = 3; i >= 0; i--) {
    out[i] = digits[value & 15];
    value >>= 4;
  }
}

void FormatStopMessage(char (&message)[StopMessageLength + 1]) {
  const char text[] = "Runtime error 000 at 0000:0000.\r\n";
  static_assert(sizeof text == StopMessageLength + 1);
  for (int i = 0; i <= StopMessageLength; i++) message[i] = text[i];
  unsigned code = static_cast<uint16_t>(ExitCode) & 0xFF;
  message[14] = static_cast<char>('0' + code / 100);
  message[15] = static_cast<char>('0' + code / 10 % 10);
  message[16] = static_cast<char>('0' + code % 10);
  PutHex4(message + 21, ErrorAddr.Segment);
  PutHex4(message + 26, ErrorAddr.Offset);
}

static void WriteStopMessage() {
  char message[StopMessageLength + 1];
  FormatStopMessage(message);
  PlatformWriteConsole(message, StopMessageLength);
}

// A stop inside a handler enters here afresh; the interrupted handler never
// continues, because this function ends the process.
[[noreturn]] static void EndProgram(int16_t code, CodeLocation where) {
  ExitCode = code;
  ErrorAddr = where;
  while (ExitProc != nullptr) {
    ExitHandler handler = ExitProc;
    ExitProc = nullptr;
    InOutRes = 0;
    handler();
  }
  CloseText(Input);
  CloseText(Output);
  InOutRes = 0;
  if (FinalProc != nullptr) {
    ExitHandler handler = FinalProc;
    FinalProc = nullptr;
    handler();
    InOutRes = 0;
  }
  if (ErrorAddr.Known) WriteStopMessage();
  PlatformExit(static_cast<uint16_t>(ExitCode) & 0xFF);
}

void CheckBreak() { PlatformCheckBreak(); }

void Stop(int16_t code) { EndProgram(code, CodeLocation{}); }

void RunTimeStopAt(int16_t code, CodeLocation where) { EndProgram(code, where); }

void RunTimeStop(int16_t code, const char* file, int32_t line) {
  RunTimeStopAt(code, LocationOf(file, line));
}

void CheckIO(const char* file, int32_t line) {
  if (InOutRes != 0) RunTimeStop(InOutRes, file, line);
}

int32_t SubtractChecked(int32_t a, int32_t b, const char* file, int32_t line) {
  int32_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) RunTimeStop(ErrorArithmeticOverflow, file, line);
  return difference;
}

// The shared runtime of the kit's programs: text files with their own
// 128-byte buffers, number reading and writing, the I/O check that follows
// every statement, the one way a program ends, and the pseudo-random
// generator.
//
// A program defines MainProgram(); the runtime owns main(), zeroes nothing
// itself (module state starts zeroed), opens Input and Output on the
// process's standard handles, calls MainProgram and ends with Stop(0).
#ifndef SUSPECTS_RUNTIME_RUNTIME_H
#define SUSPECTS_RUNTIME_RUNTIME_H

#include <cstdint>

// ---- Text files ------------------------------------------------------------

enum : uint8_t {
  TextUnnamed = 0,  // never named: the zeroed state
  TextClosed = 1,
  TextReading = 2,
  TextWriting = 3,
};

constexpr int TextNameMax = 79;
constexpr int TextBufferSize = 128;
// Room past the block's end, so that a line built in place (LineRoom) may
// run over the block; nothing in it is ever handed on.
constexpr int TextSpillSize = 32;

struct Text {
  char Name[TextNameMax + 1];  // empty: the process's standard input/output
  uint8_t State;
  int32_t Handle;
  uint8_t Position;  // reading: next byte to consume; writing: bytes pending
  uint8_t End;       // reading: bytes fetched into Buffer
  uint8_t IsDevice;  // writing to a character device: hand on every statement
  uint8_t Buffer[TextBufferSize + TextSpillSize];  // a block, and the spill
};

// A place in the program's code, shown as SSSS:OOOO in the stop message.
struct CodeLocation {
  uint8_t Known;  // 0: empty (an explicit stop)
  uint16_t Segment;
  uint16_t Offset;
};

using ExitHandler = void (*)();

extern Text Input;   // the standard input, until a program re-points it
extern Text Output;  // the standard output, until a program re-points it
// The error number of the first failed I/O operation since the last check;
// 0 when all went well. CheckIO turns it into a run-time stop.
extern int16_t InOutRes;
// The end-of-run handler, called as the program ends, whatever way; it may
// install another, which is called next.
extern ExitHandler ExitProc;
// Runs once after the ExitProc chain, when Input and Output are closed and
// ExitCode and ErrorAddr are final, just before the stop message and the
// exit. It may change ExitCode, or clear ErrorAddr.Known to leave the
// message out: a program that talks to another process reports its end
// there, whatever way the program ended.
extern ExitHandler FinalProc;
extern int16_t ExitCode;  // the code the program ends with
// Where a run-time stop happened; empty (Known 0) for an ordinary end.
extern CodeLocation ErrorAddr;
// The generator's state: the same seed gives the same draws.
extern int32_t RandSeed;

void BindText(Text& f, const char* name);
void OpenRead(Text& f);
void OpenWrite(Text& f);
void CloseText(Text& f);

void WriteString(Text& f, const char* s, int16_t width = 0);
void WriteChar(Text& f, char c, int16_t width = 0);
void WriteInt(Text& f, int32_t v, int16_t width = 0);
void EndLine(Text& f);
void EndWrite(Text& f);

// A whole write statement built in place, line end included: for programs
// that write many short lines. LineRoom gives TextLineSize bytes to fill:
// in f's buffer when f takes the write, else a scratch line. PutLine then
// ends the statement with the first length bytes of that room. The two
// together have the effect of WriteString on those bytes followed by
// EndWrite, in one step. Nothing else may use f between them.
constexpr int TextLineSize = 32;
char* LineRoom(Text& f);
void PutLine(Text& f, const char* room, int32_t length);

int32_t ReadInt(Text& f);
void SkipLine(Text& f);

// ---- Checks and stops ------------------------------------------------------

// The location of a check: a number for its source file and its line. The
// checks below take their caller's file and line by default arguments
// (builtins that both g++ and clang fill in at the call).
CodeLocation LocationOf(const char* file, int32_t line);

void CheckIO(const char* file = __builtin_FILE(), int32_t line = __builtin_LINE());
[[noreturn]] void Stop(int16_t code);
[[noreturn]] void RunTimeStop(int16_t code, const char* file = __builtin_FILE(),
                              int32_t line = __builtin_LINE());
// Ends the program from a known location (used for faults the runtime
// detects outside a check, such as a stack overflow).
[[noreturn]] void RunTimeStopAt(int16_t code, CodeLocation where);

// Acts on a pending user break now (the program ends with 255), for a
// program's own waits outside the runtime's files: a read from a pipe that
// a break interrupted.
void CheckBreak();

// The run-time stop message for the current ExitCode and ErrorAddr,
// "Runtime error NNN at SSSS:OOOO." CR LF, as the program's end writes it.
constexpr int StopMessageLength = 33;
void FormatStopMessage(char (&message)[StopMessageLength + 1]);

// a - b in 32 bits; an exact result outside the range is run-time stop 215.
int32_t SubtractChecked(int32_t a, int32_t b, const char* file = __builtin_FILE(),
                        int32_t line = __builtin_LINE());

// ---- Pseudo-random generator -----------------------------------------------

// A draw from 0 to n - 1, one step of the generator on RandSeed.
uint16_t Random(uint16_t n);
// The same step on a state of the caller's own, for a program that replays
// the draws of several runs at once.
uint16_t RandomFrom(int32_t& seed, uint16_t n);

// ---- Outside the text files -------------------------------------------------

// Straight to the process's standard error, past Input and Output (for a
// word to whoever runs the program); failures are ignored.
void WriteError(const char* bytes, int32_t count);

// The wall clock as a time of day in the local time zone, TZ honoured.
// Second is 60 during a leap second. The clock cannot fail; a time the C
// library cannot convert reads as midnight.
struct TimeOfDay {
  int32_t Hour;
  int32_t Minute;
  int32_t Second;
  int32_t Nanosecond;
};
void LocalTimeOfDay(TimeOfDay& now);

// ---- The program -----------------------------------------------------------

// Defined by every program linked with the runtime.
void MainProgram();

// Start-up: the signal set-up and the opening of Input and Output. The
// runtime's main() calls it; tests that drive the runtime directly may too.
void StartProgram();

#endif

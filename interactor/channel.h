// The interactor's door to the operating system for what the runtime does
// not do: the two channels to the solution, the time limit of the whole
// interaction, and the pipe that catches what the grader writes on
// standard output before Init.
#ifndef SUSPECTS_INTERACTOR_CHANNEL_H
#define SUSPECTS_INTERACTOR_CHANNEL_H

#include <cstdint>

// Results of the channel calls besides a byte count.
constexpr int32_t ChannelFailed = -1;    // the system refused (errno kept)
constexpr int32_t ChannelTimedOut = -2;  // the time limit passed meanwhile

// Arms the time limit (0: none): from now on, a channel call that waits
// past it returns ChannelTimedOut. DisarmTimeLimit stops it.
void ArmTimeLimit(int32_t milliseconds);
void DisarmTimeLimit();

// Opens one channel, waiting (a FIFO waits for its other end): 0,
// ChannelFailed (with errno) or ChannelTimedOut.
int32_t OpenChannel(const char* path, bool for_writing, int32_t& handle);

// Bytes received (0 at the end of the stream), or a negative result.
int32_t ChannelRead(int32_t handle, uint8_t* buffer, int32_t max);
// 0 when every byte went, else a negative result.
int32_t ChannelWrite(int32_t handle, const char* bytes, int32_t count);
// One attempt that never waits, for the last reply, which nobody may read.
void ChannelWriteLast(int32_t handle, const char* bytes, int32_t count);

// Points Output at a pipe held by the interactor; TakeCaptured later
// returns what was written into it (at most max bytes).
void CaptureOutput();
int32_t TakeCaptured(char* buffer, int32_t max);

// A line on standard error: first and second, then ": " and third.
void WriteErrorLine(const char* first, const char* second = nullptr,
                    const char* third = nullptr);
// The system's text for the last failure.
const char* LastErrorText();

#endif

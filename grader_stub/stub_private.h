// What the stub's modules share: the replies, the session with
// the interactor, and the stub's door to the operating system. The stub
// holds no test and no state of the grader; only how far its own session
// has come.
#ifndef SUSPECTS_GRADER_STUB_STUB_PRIVATE_H
#define SUSPECTS_GRADER_STUB_STUB_PRIVATE_H

#include <cstdint>

#include "protocol/reply_text.h"

namespace Stub {

// Replies, as protocol/reply_text.h takes them apart.
using Protocol::Reply;
using Protocol::ReplyExit;
using Protocol::ReplyKind;
using Protocol::ReplyNumber;
using Protocol::ReplyOk;
using Protocol::ReplyPair;

// ---- The session (session.cc) ----------------------------------------------------

// Sends one request line and waits for its reply of the expected kind. An
// exit reply ends the program here, as the grader's own stop would.
void Ask(const char* line, int32_t length, ReplyKind expected, Reply& reply);

// Tells the interactor how the program ended and takes its last word;
// installed as the runtime's final hook.
void ReportEnd();

// ---- The door to the operating system (link.cc) ---------------------------------

// The channel: replies are read from one inherited handle, requests
// written to the other.
constexpr int32_t ReplyHandle = 3;
constexpr int32_t RequestHandle = 4;

// Whether both handles are open, each the right way.
bool LinkPresent();
// 0 when every byte went.
int32_t LinkSend(const char* bytes, int32_t count);
// Bytes received, 0 at the end of the stream, negative on a failure.
int32_t LinkReceive(uint8_t* buffer, int32_t max);
void WriteStandardOutput(const uint8_t* bytes, int32_t count);
void WriteStandardError(const char* text);

}  // namespace Stub

#endif

// What the two halves of the platform layer share.
#ifndef SUSPECTS_RUNTIME_PLATFORM_PRIVATE_H
#define SUSPECTS_RUNTIME_PLATFORM_PRIVATE_H

// Acts on a pending user break (Stop with code 255). Called on the way into
// every operating-system call, and when a call was interrupted.
void PlatformCheckBreak();

#endif

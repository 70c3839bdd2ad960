#pragma once
// The exception boundary of engine callbacks: life-cycle calls, per-frame tasks and engine
// events catch what escapes them, log it and let the frame go on.

namespace engine {

// Call only inside a catch block. Logs the exception in flight through Debug::LogException
// (its what() text). What is not a C++ exception (a script VM's error unwinding through our
// frames) is rethrown, since swallowing it would corrupt the VM.
void LogCaughtException();

}  // namespace engine

// Runs a statement, containing what it throws.
#define ENGINE_CONTAIN(statement)     \
  do {                                \
    try {                             \
      statement;                      \
    } catch (...) {                   \
      ::engine::LogCaughtException(); \
    }                                 \
  } while (0)

#pragma once
// Errors of the binding runtime. Inside native functions they are C++ exceptions that the
// function turns into a Lua error once it has left its try block; out of protected calls a
// Lua error comes back to C++ as a ScriptError.

#include <stdexcept>
#include <string>

namespace script {

// A Lua error raised by a called script function, with the error handler's text.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value of the wrong kind: "{expected} expected, got {actual}".
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {
// Chunk name of the runtime's own index functions: an error raised under them is placed at the
// script line that indexed the object.
inline constexpr char kIndexChunkName[] = "=zelmora.index";
}  // namespace detail

}  // namespace script

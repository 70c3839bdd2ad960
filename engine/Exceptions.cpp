/*
 * Rethrows the exception in flight so typed handlers can tell a std::exception, logged with its
 * text, from any other type.
 */
#include "engine/Exceptions.h"

#include <cxxabi.h>

#include <exception>

#include "engine/Log.h"

namespace engine {

void LogCaughtException() {
  if (abi::__cxa_current_exception_type() == nullptr) throw;  // foreign: not ours to stop
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogException(e.what());
  } catch (...) {
    Debug::LogException("unknown exception");
  }
}

}  // namespace engine

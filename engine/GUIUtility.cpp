/*
 * Holds one process-wide string, built on first use; reading returns a copy, and setting moves the
 * new text in.
 */
#include "engine/GUIUtility.h"

#include "engine/MainThread.h"

namespace engine {
namespace {
std::string& Buffer() {
  static std::string buffer;
  return buffer;
}
}  // namespace

std::string GUIUtility::systemCopyBuffer() { return Buffer(); }

void GUIUtility::set_systemCopyBuffer(std::string text) {
  ENGINE_ASSERT_MAIN_THREAD();
  Buffer() = std::move(text);
}

void GUIUtility::Reset() { Buffer().clear(); }

}  // namespace engine

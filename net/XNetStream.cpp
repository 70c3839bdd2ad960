/*
 * Exposes the rest of a received payload, either as a copied string that consumes it or as a view.
 */
#include "net/XNetStream.h"

std::string XNetStreamReader::VatraBuffer() {
  auto rest = ReadToEnd();
  if (!rest) return {};
  return std::string(rest->begin(), rest->end());
}

// The view owns nothing and must not outlive the stream's buffer.
std::span<const uint8_t> XNetStreamReader::Unread() const {
  if (!mMemoryStream || mMemoryStream->IsClosed()) return {};
  return std::span<const uint8_t>(mMemoryStream->Cursor(), mMemoryStream->Left());
}

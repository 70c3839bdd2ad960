/*
 * Reads UTF-8 one character at a time. Decode checks a sequence and reports its length, and the
 * other functions walk the text by adding that length. It is at least 1 even for bad bytes, so
 * each walk moves forward and ends.
 */
#include "ui/XTextCodePoints.h"

namespace xtext {

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The code point at `at` and its length; U+FFFD and 1 for a malformed or overlong sequence.
uint32_t Decode(std::string_view s, size_t at, size_t& len) {
  // Reads s[at] before any length check, so `at` must lie inside the text.
  const auto c = static_cast<unsigned char>(s[at]);
  uint32_t cp = 0;
  uint32_t min = 0;
  if (c < 0x80) {
    len = 1;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    len = 1;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the text uses up its lead byte alone; the bytes after it are
  // decoded in turn.
  if (at + len > s.size()) {
    len = 1;
    return 0xFFFD;
  }
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[at + i]);
    if (!Continuation(b)) {
      len = 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // The minimum catches overlong forms: C0 80 gives 0, below 0x80, so it becomes U+FFFD with
  // length 1.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    len = 1;
    return 0xFFFD;
  }
  return cp;
}

}  // namespace

size_t CharLength(std::string_view s, size_t at) {
  size_t len = 1;
  Decode(s, at, len);
  return len;
}

std::vector<uint32_t> CodePoints(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t at = 0, len = 1; at < s.size(); at += len) out.push_back(Decode(s, at, len));
  return out;
}

size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (size_t at = 0; at < s.size(); at += CharLength(s, at)) ++n;
  return n;
}

std::string FirstChars(std::string_view s, size_t count) {
  size_t at = 0;
  for (size_t n = 0; n < count && at < s.size(); ++n) at += CharLength(s, at);
  return std::string(s.substr(0, at));
}

}  // namespace xtext

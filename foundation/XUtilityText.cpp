// XUtility's text helpers: number tests, hex code points, byte sizes, file-name cleaning and the
// bundle-name rule.
#include <cctype>

#include "foundation/XEngineConst.h"
#include "foundation/XString.h"
#include "foundation/XUtility.h"

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// White space as the number parser and Trim know it (ASCII).
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Returns a view into the caller's characters, so it copies nothing and is valid only as long as
// they are.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// A direct match of ^[+-]?\d*[.]?\d*$ in one pass (no expression engine, so no recursion on
// long input).
bool XUtility::IsNumer(std::string_view value) {
  // No part is required, so empty text, a lone sign and a lone point also pass; in "1.2.3" the
  // scan stops at the second point and the end test fails.
  std::size_t i = 0;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
  while (i < value.size() && IsAsciiDigit(value[i])) ++i;
  if (i < value.size() && value[i] == '.') ++i;
  while (i < value.size() && IsAsciiDigit(value[i])) ++i;
  return i == value.size();
}

// Reads bare hex digits: "4E2D" gives 20013, while a prefix such as "0x" makes the result 0. Blank
// and too large input give 0 as well, so a caller can't tell them from a real "0".
uint32_t XUtility::FormatUnicode(std::string_view s) {
  s = Trim(s);
  if (s.empty()) return 0;
  uint64_t value = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return 0;
    }
    value = value * 16 + static_cast<uint64_t>(d);
    // Tested after each digit, so the value entering the next step fits 32 bits and its product
    // with 16 can't overflow 64.
    if (value > 0xFFFFFFFFull) return 0;
  }
  return static_cast<uint32_t>(value);
}

std::string XUtility::FormatBytesToString(int64_t byteSize) {
  if (byteSize <= 0) return " 0k";
  // Only the lower units are masked to 10 bits; g takes all that remains and may pass 1023. Units
  // of zero are left out: 1049601 bytes give "1 m 1 k 1 bytes ".
  const int64_t g = byteSize >> 30;
  const int64_t m = (byteSize >> 20) & 0x3FF;
  const int64_t k = (byteSize >> 10) & 0x3FF;
  const int64_t b = byteSize & 0x3FF;
  std::string out;
  if (g > 0) out += XString::StringConcat(g, " g ");
  if (m > 0) out += XString::StringConcat(m, " m ");
  if (k > 0) out += XString::StringConcat(k, " k ");
  if (b > 0) out += XString::StringConcat(b, " bytes ");
  return out;
}

// Trimming comes first, so outer blanks vanish while inner ones become '_': " A b/C.txt " turns
// into "a_b_c.txt".
std::string XUtility::FileNameFilterSymbol(std::string_view strFileName) {
  std::string out = XString::ToLowerAscii(Trim(strFileName));
  for (char& c : out) {
    if (c == '\\' || c == '/' || c == ' ' || c == '\t') c = '_';
  }
  return out;
}

std::string XUtility::FormatBundleNameByPath(std::string_view bundlePath, bool bWithExt) {
  const std::string& ext = XEngineConst::XBundleExt;
  // A path that already ends with the bundle extension counts as finished and is returned
  // unchanged, even when bWithExt is false.
  if (bundlePath.empty() || bundlePath.ends_with(ext)) return std::string(bundlePath);
  std::string name = XString::ToLowerAscii(bundlePath);
  for (char& c : name) {
    if (c == '\\' || c == '/' || c == ' ') c = '_';
  }
  std::string sb = XStringBuilderCache::Acquire(256);
  sb.append(name);
  if ((XString::StringContains(name, XEngineConst::LocalResUITexxBundleHead, true) ||
       XString::StringContains(name, XEngineConst::LocalResTSTexxBundleHead, true)) &&
      !name.ends_with(XEngineConst::XSpriteAtlasExt)) {
    sb.append(XEngineConst::XSpriteAtlasExt);
  }
  if (bWithExt) sb.append(ext);
  // Strips '_' from both ends of the finished name, such as the one a leading slash has left; a
  // name of nothing but '_' becomes empty.
  const std::size_t first = sb.find_first_not_of('_');
  if (first == std::string::npos) {
    sb.clear();
  } else {
    sb.erase(sb.find_last_not_of('_') + 1);
    sb.erase(0, first);
  }
  return XStringBuilderCache::GetStringAndRelease(std::move(sb));
}

std::optional<std::string> XUtility::FormatBundleNameByPath(const std::optional<std::string>& bundlePath,
                                                            bool bWithExt) {
  if (!bundlePath) return std::nullopt;
  return FormatBundleNameByPath(std::string_view(*bundlePath), bWithExt);
}

// Builds the pattern only and runs no match. The markers go in unescaped, so regex signs in them
// keep their meaning, and the greedy middle reaches to the last end marker: with "a" and "b" it
// takes "1b2" from "a1b2b".
std::string XUtility::RegexMatchBetween(std::string_view matchBegin, std::string_view matchEnd) {
  return XString::StringConcat("(?<=", matchBegin, ")([.\\S\\s]*)(?=", matchEnd, ")");
}

/*
 * Text helpers that work on UTF-8 bytes: strict number parsing and formatting, a per-thread
 * reusable string buffer, ASCII-only case folding with the comparisons built on it, and
 * conversions to colors and escaped text. Case-insensitive searches all end in one comparison of
 * equal-length runs. The buffer cache expects Acquire first and GetStringAndRelease when the text
 * is complete.
 */
#include "foundation/XString.h"

#include <cmath>

namespace {

// Bytes above 0x7F pass through unchanged, so multi-byte characters stay intact, but "É" and "é"
// remain different.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameRun(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  if (!ignoreCase) return a == b;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The whole text must be one number in range: "-5" parses, while "12a", " 5", "+5" and, for int32,
// "2147483648" give none.
template <class T>
std::optional<T> ParseWhole(std::string_view text) {
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

thread_local std::string tCachedBuilder;
// Needed beside the string because even an empty std::string can report a nonzero capacity.
thread_local bool tHasCachedBuilder = false;

// Decodes one UTF-8 sequence at s[i]; returns its length and sets cp, or 0 for a malformed byte.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  // The lead byte gives the length and top bits; each continuation byte adds six more. E4 B8 AD
  // goes 0x4, 0x138, 0x4E2D. When 0 is returned, cp may hold a partial value, so check the length
  // first.
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t len;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  return len;
}

}  // namespace

std::optional<int32_t> XNumberText::ParseInt32(std::string_view text) { return ParseWhole<int32_t>(text); }
std::optional<int64_t> XNumberText::ParseInt64(std::string_view text) { return ParseWhole<int64_t>(text); }
std::optional<double> XNumberText::ParseDouble(std::string_view text) { return ParseWhole<double>(text); }

std::optional<int> XNumberText::ParseHexByte(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + 2, value, 16);
  if (ec != std::errc() || end != text.data() + 2) return std::nullopt;
  return value;
}

void XNumberText::Append(std::string& out, int64_t value) {
  // The longest int64 text has 20 characters. to_chars writes no terminating zero, hence the
  // append by range.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void XNumberText::Append(std::string& out, uint64_t value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

void XNumberText::Append(std::string& out, double value) {
  if (std::isnan(value)) {
    out.append("NaN");
  } else if (std::isinf(value)) {
    out.append(value > 0 ? "Infinity" : "-Infinity");
  } else {
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
  }
}

// A separate overload keeps the shortest text that reads back as the same float: 0.1f gives "0.1",
// where widening to double would give "0.10000000149011612".
void XNumberText::Append(std::string& out, float value) {
  if (std::isnan(value)) {
    out.append("NaN");
  } else if (std::isinf(value)) {
    out.append(value > 0 ? "Infinity" : "-Infinity");
  } else {
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
  }
}

std::string XStringBuilderCache::Acquire(size_t capacity) {
  // Taking the buffer clears the flag, so a nested Acquire on this thread gets its own string. A
  // cached buffer that is too small stays cached.
  if (tHasCachedBuilder && tCachedBuilder.capacity() >= capacity) {
    tHasCachedBuilder = false;
    std::string sb = std::move(tCachedBuilder);
    tCachedBuilder = std::string();
    sb.clear();
    return sb;
  }
  std::string sb;
  sb.reserve(capacity);
  return sb;
}

std::string XStringBuilderCache::GetStringAndRelease(std::string&& builder) {
  std::string result(builder);
  // The result is a copy, so the builder can keep its allocation for the next Acquire. One above
  // the limit is left untouched with the caller and not cached.
  if (builder.capacity() <= kMaxCachedCapacity) {
    builder.clear();
    tCachedBuilder = std::move(builder);
    tHasCachedBuilder = true;
  }
  return result;
}

size_t XStringBuilderCache::CachedCapacity() { return tHasCachedBuilder ? tCachedBuilder.capacity() : 0; }

bool XString::StringStartWith(std::string_view a, std::string_view b, bool bIgnoreCase) {
  if (b.size() > a.size()) return false;
  return SameRun(a.substr(0, b.size()), b, bIgnoreCase);
}

bool XString::StringContains(std::optional<std::string_view> a, std::optional<std::string_view> b,
                             bool bIgnoreCase) {
  // An empty b is rejected here, although StringIndexOf would find it at 0 and StringStartWith
  // accepts it as a prefix.
  if (!a || !b || a->empty() || b->empty()) return false;
  return StringIndexOf(*a, *b, bIgnoreCase) != std::string_view::npos;
}

bool XString::StringSameWith(std::optional<std::string_view> a, std::optional<std::string_view> b,
                             bool bIgnoreCase) {
  if (!a || !b) return false;
  return SameRun(*a, *b, bIgnoreCase);
}

size_t XString::StringIndexOf(std::string_view a, std::string_view b, bool bIgnoreCase) {
  if (!bIgnoreCase) return a.find(b);
  if (b.size() > a.size()) return std::string_view::npos;
  // Adding b.size() to i avoids an unsigned subtraction that could wrap. The result is a byte
  // offset, not a character count.
  for (size_t i = 0; i + b.size() <= a.size(); ++i) {
    if (SameRun(a.substr(i, b.size()), b, true)) return i;
  }
  return std::string_view::npos;
}

std::string XString::ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = FoldAscii(c);
  return out;
}

engine::Color XString::HexStringToColor(std::string_view strHex) {
  if (strHex.size() != 8) return engine::Color(0, 0, 0, 0);
  float ch[4];
  for (int i = 0; i < 4; ++i) {
    // "FF800000" gives 1, 128/255 (about 0.502), 0 and 0 in text order. An unparsable pair zeroes
    // only its own component.
    ch[i] = static_cast<float>(XNumberText::ParseHexByte(strHex.substr(i * 2, 2)).value_or(0)) / 255.0f;
  }
  return engine::Color(ch[0], ch[1], ch[2], ch[3]);
}

std::string XString::UTF8ToUTF16(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8(s, i, cp);
    if (len == 0) {  // malformed byte: copied as it is
      out.push_back(s[i++]);
      continue;
    }
    // The output remains UTF-8; only characters accepted by CharIsChinese become escape text. For
    // 0x4E2D the shifts 12, 8, 4, 0 yield 4, E, 2, D: six bytes in place of three, so the reserved
    // size may be exceeded.
    if (CharIsChinese(cp)) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out.append("\\u");
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(cp >> shift) & 0xF]);
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  return out;
}

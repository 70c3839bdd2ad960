#pragma once
// Ordinal text tests, the concatenation behind every multi-part log line, the per-thread cached
// text builder, a colour reader and the CJK escape. Texts are UTF-8; case folding is ASCII only.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Color.h"

// Numbers as text with "." whatever the locale: std::to_chars / std::from_chars underneath, so no
// thread's locale can change what is read or written.
class XNumberText {
 public:
  // Whole text must be a decimal number (an optional leading '-', digits); no blanks, no '+'.
  static std::optional<int32_t> ParseInt32(std::string_view text);
  static std::optional<int64_t> ParseInt64(std::string_view text);
  static std::optional<double> ParseDouble(std::string_view text);
  // Two hexadecimal digits (either case) as one byte value.
  static std::optional<int> ParseHexByte(std::string_view text);

  static void Append(std::string& out, int64_t value);
  static void Append(std::string& out, uint64_t value);
  // Shortest text that reads back as the same value; "NaN", "Infinity", "-Infinity".
  static void Append(std::string& out, double value);
  static void Append(std::string& out, float value);

  template <class T>
  static std::string Format(T value) {
    std::string out;
    Append(out, value);
    return out;
  }
};

// Text forms used by StringConcat. A null part (null pointer, empty optional) adds nothing.
namespace XStringDetail {
inline void AppendPart(std::string& out, std::string_view s) { out.append(s); }
inline void AppendPart(std::string& out, const std::string& s) { out.append(s); }
inline void AppendPart(std::string& out, const char* s) {
  if (s) out.append(s);
}
inline void AppendPart(std::string& out, char* s) {
  if (s) out.append(s);
}
inline void AppendPart(std::string& out, std::nullptr_t) { (void)out; }
inline void AppendPart(std::string& out, char c) { out.push_back(c); }
inline void AppendPart(std::string& out, bool b) { out.append(b ? "True" : "False"); }
template <std::signed_integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>)
void AppendPart(std::string& out, T v) {
  XNumberText::Append(out, static_cast<int64_t>(v));
}
template <std::unsigned_integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>)
void AppendPart(std::string& out, T v) {
  XNumberText::Append(out, static_cast<uint64_t>(v));
}
inline void AppendPart(std::string& out, double v) { XNumberText::Append(out, v); }
inline void AppendPart(std::string& out, float v) { XNumberText::Append(out, v); }
template <class T>
  requires std::is_enum_v<T>
void AppendPart(std::string& out, T v) {
  XNumberText::Append(out, static_cast<int64_t>(v));
}
template <class T>
void AppendPart(std::string& out, const std::optional<T>& v) {
  if (v) AppendPart(out, *v);
}
// Any other type with a ToString() member.
template <class T>
  requires requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
  }
void AppendPart(std::string& out, const T& v) {
  out.append(v.ToString());
}
}  // namespace XStringDetail

// The per-thread cached text builder: at most one cached buffer per thread, kept only while its
// capacity is at most 512 characters.
class XStringBuilderCache {
 public:
  static constexpr size_t kMaxCachedCapacity = 512;
  // A cleared builder of at least `capacity`: the thread's cached one when it is big enough.
  static std::string Acquire(size_t capacity);
  // The built text; the builder goes back to the cache when small enough.
  static std::string GetStringAndRelease(std::string&& builder);
  // Capacity of the thread's cached builder, 0 when none is cached (for tests).
  static size_t CachedCapacity();
};

class XString {
 public:
  // Ordinal prefix test (ASCII case folding when bIgnoreCase); an empty `b` always matches.
  static bool StringStartWith(std::string_view a, std::string_view b, bool bIgnoreCase = false);
  // False when either is null or empty; otherwise whether `b` occurs in `a`.
  static bool StringContains(std::optional<std::string_view> a, std::optional<std::string_view> b,
                             bool bIgnoreCase = false);
  // Equality: both not null, same length, same text (ordinal, optionally ignoring ASCII case).
  static bool StringSameWith(std::optional<std::string_view> a, std::optional<std::string_view> b,
                             bool bIgnoreCase = false);
  // Index of `b` in `a` (ordinal, optionally ignoring ASCII case), npos when absent.
  static size_t StringIndexOf(std::string_view a, std::string_view b, bool bIgnoreCase = false);
  static std::string ToLowerAscii(std::string_view s);

  // "rrggbbaa" -> colour with each channel divided by 255; any other length gives (0,0,0,0). A pair
  // that is not hexadecimal reads as 0 (the caller's error must not crash the client).
  static engine::Color HexStringToColor(std::string_view strHex);

  static bool CharIsChinese(char32_t c) { return c >= 0x4E00 && c <= 0x9FBB; }
  // Every character U+4E00..U+9FBB becomes "\uXXXX" (upper-case hex); everything else is copied.
  static std::string UTF8ToUTF16(std::string_view strUTF8);

  template <class... Parts>
  static std::string StringConcat(const Parts&... parts) {
    std::string out;
    (XStringDetail::AppendPart(out, parts), ...);
    return out;
  }

  template <class... Parts>
  static std::string StringCacheConcat(const Parts&... parts) {
    std::string sb = XStringBuilderCache::Acquire(256);
    (XStringDetail::AppendPart(sb, parts), ...);
    return XStringBuilderCache::GetStringAndRelease(std::move(sb));
  }
};

#include "foundation/XLitJson.h"

#include <algorithm>
#include <cmath>

#include "foundation/XJsonUtil.h"

// When set, EncodeTree passes its result through UnescapeUnicode and DoJsonDecode parses a UTF-16
// form of the input.
std::atomic<bool> XLitJson::JsonUnicodeToUtf8{false};
std::atomic<bool> XLitJson::JsonWriteStrWithUtf8{true};
std::atomic<bool> XLitJson::JsonWriteDictSorted{true};
std::string XLitJson::JsonNotPrettyKey = "_ugly";
std::vector<std::string> XLitJson::JsonWriteIgnoreKeys = {"_ugly", "foldout", "visible", "locked"};

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendEscape(std::string& out, uint32_t unit) {
  out.append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 0xF]);
}

// One UTF-8 sequence at s[i] (strict); a bad byte reads as U+FFFD of length 1.
size_t NextCodePoint(std::string_view s, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    cp = 0xFFFD;
    return 1;
  }
  if (i + len > s.size()) {
    cp = 0xFFFD;
    return 1;
  }
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      cp = 0xFFFD;
      return 1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // The bit pattern alone still admits overlong forms (E0 80 80), UTF-16 surrogates and values
  // above the Unicode range, so the decoded value is checked too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = 0xFFFD;
    return 1;
  }
  return len;
}

// Does not reject surrogates; UnescapeUnicode filters them out before calling. U+00E9 becomes C3
// A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// An empty result marks missing or non-hex digits, which keeps them apart from a valid 0000.
std::optional<uint32_t> Hex4(std::string_view s, size_t at) {
  if (at + 4 > s.size()) return std::nullopt;
  uint32_t v = 0;
  for (size_t k = 0; k < 4; ++k) {
    const char c = s[at + k];
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
    else return std::nullopt;
  }
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writer

void XJsonWriter::NewLine(size_t depth) {
  mOut.push_back('\n');
  // A negative IndentValue counts as 0; converted to size_t unclamped, it would ask for a huge run
  // of spaces.
  mOut.append(depth * static_cast<size_t>(std::max(IndentValue, 0)), ' ');
}

// Places the separator for an array item. After a property name there is nothing to add, since
// WritePropertyName has already written the comma and counted the member; a root value has no
// level and needs none either.
void XJsonWriter::BeforeValue() {
  if (mAfterName) {
    mAfterName = false;
    return;
  }
  if (mLevels.empty()) return;
  Level& level = mLevels.back();
  if (level.count > 0) mOut.push_back(',');
  if (level.pretty) NewLine(mLevels.size());
  ++level.count;
}

void XJsonWriter::WriteObjectStart() {
  // Must run before the push, so that the comma and the count go to the enclosing level and not to
  // the new one.
  BeforeValue();
  mOut.push_back('{');
  mLevels.push_back({true, 0, PrettyPrint});
}

void XJsonWriter::WriteObjectEnd() {
  const Level level = mLevels.back();
  // Popping first puts the closing brace at the parent's indentation. An empty object skips the
  // line break and stays "{}".
  mLevels.pop_back();
  if (level.pretty && level.count > 0) NewLine(mLevels.size());
  mOut.push_back('}');
}

void XJsonWriter::WriteArrayStart() {
  BeforeValue();
  mOut.push_back('[');
  mLevels.push_back({false, 0, PrettyPrint});
}

void XJsonWriter::WriteArrayEnd() {
  const Level level = mLevels.back();
  mLevels.pop_back();
  if (level.pretty && level.count > 0) NewLine(mLevels.size());
  mOut.push_back(']');
}

void XJsonWriter::WritePropertyName(std::string_view name) {
  // Needs an open object level. The layout comes from the level, not from PrettyPrint, so members
  // and closing brace agree with how the object was opened.
  Level& level = mLevels.back();
  if (level.count > 0) mOut.push_back(',');
  if (level.pretty) NewLine(mLevels.size());
  ++level.count;
  AppendQuoted(name);
  mOut.append(level.pretty ? ": " : ":");
  mAfterName = true;
}

void XJsonWriter::WriteString(std::string_view s) {
  BeforeValue();
  AppendQuoted(s);
}

void XJsonWriter::AppendQuoted(std::string_view s) {
  mOut.push_back('"');
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    switch (c) {
      case '"': mOut.append("\\\""); ++i; continue;
      case '\\': mOut.append("\\\\"); ++i; continue;
      case '\b': mOut.append("\\b"); ++i; continue;
      case '\f': mOut.append("\\f"); ++i; continue;
      case '\n': mOut.append("\\n"); ++i; continue;
      case '\r': mOut.append("\\r"); ++i; continue;
      case '\t': mOut.append("\\t"); ++i; continue;
      default: break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {  // a raw control character would make the text unreadable as JSON
      AppendEscape(mOut, byte);
      ++i;
    } else if (WriteStrRaw) {
      // Raw mode copies bytes without decoding them, so malformed UTF-8 in the input reaches the
      // output unchanged.
      mOut.push_back(c);
      ++i;
    } else {
      char32_t cp;
      const size_t len = NextCodePoint(s, i, cp);
      if (cp <= 0x7E) {
        mOut.push_back(static_cast<char>(cp));
      } else if (cp >= 0x10000) {
        // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper ten bits give D83D and
        // lower ten bits DE00.
        AppendEscape(mOut, 0xD800 + ((cp - 0x10000) >> 10));
        AppendEscape(mOut, 0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        AppendEscape(mOut, cp);
      }
      i += len;
    }
  }
  mOut.push_back('"');
}

void XJsonWriter::Write(const XJsonTree& value) {
  using T = XJsonTree::value_t;
  // Containers and strings return from this switch because their own functions call BeforeValue;
  // reaching the shared call below as well would add a second separator.
  switch (value.type()) {
    case T::object: XLitJsonInjection::JsonData_WriteJson(value, *this); return;
    case T::array:
      WriteArrayStart();
      for (const auto& item : value) Write(item);
      WriteArrayEnd();
      return;
    case T::string: WriteString(value.get_ref<const std::string&>()); return;
    case T::binary:
      WriteArrayStart();
      for (uint8_t b : value.get_binary()) Write(XJsonTree(b));
      WriteArrayEnd();
      return;
    default: break;
  }
  BeforeValue();
  switch (value.type()) {
    case T::boolean: mOut.append(value.get<bool>() ? "true" : "false"); break;
    case T::number_integer: XNumberText::Append(mOut, value.get<int64_t>()); break;
    case T::number_unsigned: XNumberText::Append(mOut, value.get<uint64_t>()); break;
    case T::number_float: {
      const double d = value.get<double>();
      if (!std::isfinite(d)) {
        mOut.append("null");  // JSON has no text for these
        break;
      }
      const std::string text = XNumberText::Format(d);
      mOut.append(text);
      // Keep it a floating-point number when read back.
      if (text.find_first_of(".eE") == std::string::npos) mOut.append(".0");
      break;
    }
    default: mOut.append("null"); break;
  }
}

// ---------------------------------------------------------------------------------------------
// Hooks

bool XLitJsonInjection::IsKeyNeedWriteIgnore(const XJsonWriter& writer, std::string_view name) {
  if (!writer.IgnoreKeys) return false;
  return std::any_of(writer.IgnoreKeys->begin(), writer.IgnoreKeys->end(),
                     [&](const std::string& k) { return XString::StringSameWith(k, name, true); });
}

bool XLitJsonInjection::IsObjNotPretty(const XJsonTree& obj, const XJsonWriter& writer) {
  if (!obj.is_object() || !writer.NotPrettyKey) return false;
  const auto it = obj.find(*writer.NotPrettyKey);
  if (it == obj.end()) return false;
  std::string text;
  // Every kind of member is reduced to text first, so the string "true" and the boolean true act
  // alike, while a number such as 1 ends in the exception.
  if (it->is_string()) text = it->get<std::string>();
  else if (it->is_boolean()) text = it->get<bool>() ? "True" : "False";
  else text = it->dump();
  if (XString::StringSameWith(text, "true", true)) return true;
  if (XString::StringSameWith(text, "false", true)) return false;
  throw std::invalid_argument("String '" + text + "' was not recognized as a valid Boolean.");
}

void XLitJsonInjection::JsonData_WriteJson(const XJsonTree& obj, XJsonWriter& writer) {
  if (!obj.is_object()) return;
  // Sorting pointers leaves the tree untouched and avoids copying subtrees; they stay valid
  // because obj is not changed here.
  std::vector<std::pair<const std::string*, const XJsonTree*>> members;
  members.reserve(obj.size());
  for (auto it = obj.begin(); it != obj.end(); ++it) members.emplace_back(&it.key(), &it.value());
  if (writer.WriteDictSorted) {
    // Ordinal key order: the same on every device whatever its locale.
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  }
  const bool compact = IsObjNotPretty(obj, writer);
  writer.NotPrettyMode = compact;
  const bool savedPretty = writer.PrettyPrint;
  // Has to happen before WriteObjectStart, which stores the layout in the new level. Containers
  // nested inside open with the same compact layout until the saved value is put back.
  if (compact) writer.PrettyPrint = false;
  writer.WriteObjectStart();
  for (const auto& [key, value] : members) {
    // Skipping comes before WritePropertyName, which would already write a comma and count the
    // member. An object whose keys are all ignored therefore prints as "{}".
    if (IsKeyNeedWriteIgnore(writer, *key)) continue;
    writer.WritePropertyName(*key);
    writer.Write(*value);
  }
  writer.WriteObjectEnd();
  writer.NotPrettyMode = false;
  writer.PrettyPrint = savedPretty;
}

// ---------------------------------------------------------------------------------------------
// Entry points

std::string XLitJson::EncodeTree(const XJsonTree& tree, bool prettyPrint) {
  XJsonWriter writer;
  writer.IndentValue = 2;
  writer.PrettyPrint = prettyPrint;
  writer.WriteStrRaw = JsonWriteStrWithUtf8.load();
  writer.WriteDictSorted = JsonWriteDictSorted.load();
  writer.Write(tree);
  return JsonUnicodeToUtf8.load() ? UnescapeUnicode(writer.ToString()) : writer.ToString();
}

std::optional<XJsonTree> XLitJson::DoJsonDecode(std::string_view strJson) {
  if (strJson.empty()) return std::nullopt;
  try {
    if (JsonUnicodeToUtf8.load()) return XJsonUtil::ParseTree(XString::UTF8ToUTF16(strJson));
    return XJsonUtil::ParseTree(strJson);
  } catch (const std::exception& e) {
    XLog::LogWarning("json decode error = ", e.what(), "\n---\n", strJson);
    return std::nullopt;
  }
}

std::string XLitJson::UnescapeUnicode(std::string_view s) {
  std::string out;
  // The result never outgrows the input: six characters shrink to at most three bytes, and a
  // twelve-character pair to four.
  out.reserve(s.size());
  bool inString = false;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (!inString) {
      if (c == '"') inString = true;
      out.push_back(c);
      ++i;
      continue;
    }
    // This is a true closing quote, because an escaped one is consumed together with its backslash
    // below.
    if (c == '"') {
      inString = false;
      out.push_back(c);
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    if (s[i + 1] != 'u') {  // other escapes stay: unescaping them would break the text
      out.append(s.substr(i, 2));
      i += 2;
      continue;
    }
    const auto unit = Hex4(s, i + 2);
    if (!unit) {
      out.append(s.substr(i, 2));
      i += 2;
      continue;
    }
    char32_t cp = *unit;
    size_t len = 6;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 7 < s.size() && s[i + 6] == '\\' && s[i + 7] == 'u') {
      const auto low = Hex4(s, i + 8);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high surrogate without
        // a matching low one keeps length 6 and stays escaped.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
        len = 12;
      }
    }
    // Lone surrogates have no valid UTF-8 form, so their escape is copied as it stands.
    if (cp < 0x20 || cp == '"' || cp == '\\' || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.append(s.substr(i, len));
    } else {
      AppendUtf8(out, cp);
    }
    i += len;
  }
  return out;
}

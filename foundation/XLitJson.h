#pragma once
// Dynamic JSON: any value (a JSON tree, a dictionary, a list, a record with nlohmann conversions)
// written with the client's writer options, and text parsed into a tree (nlohmann::ordered_json,
// which keeps member order as read). The writer is our own, for the options the JSON library
// lacks: raw or escaped strings, maps sorted or in their own order, ignored keys, compact maps.

#include <nlohmann/json.hpp>

#include <atomic>
#include <concepts>
#include <map>
#include <mutex>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/XKeyValueList.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"

using XJsonTree = nlohmann::ordered_json;

// One writer instance: its options and the text written so far.
class XJsonWriter {
 public:
  // Options (the library's own two, then the client's).
  int IndentValue = 4;
  bool PrettyPrint = false;
  bool WriteStrRaw = true;
  bool WriteDictSorted = false;
  std::optional<std::vector<std::string>> IgnoreKeys;
  std::optional<std::string> NotPrettyKey;
  bool NotPrettyMode = false;  // set while a compact map is written

  // Writes one value; maps go through XLitJsonInjection::JsonData_WriteJson.
  void Write(const XJsonTree& value);

  void WriteObjectStart();
  void WriteObjectEnd();
  void WriteArrayStart();
  void WriteArrayEnd();
  void WritePropertyName(std::string_view name);
  void WriteString(std::string_view s);

  const std::string& ToString() const { return mOut; }

 private:
  struct Level {
    bool isObject;
    int count = 0;
    bool pretty;  // layout in force when the level opened
  };
  void BeforeValue();
  void NewLine(size_t depth);
  void AppendQuoted(std::string_view s);

  std::string mOut;
  std::vector<Level> mLevels;
  bool mAfterName = false;
};

// The writer hooks and their tests.
class XLitJsonInjection {
 public:
  // Writes a map node (sorted or not, compact or not, ignored keys left out); anything else is
  // not written by this hook.
  static void JsonData_WriteJson(const XJsonTree& obj, XJsonWriter& writer);
  // True when the writer carries ignore keys and `name` equals one of them, ignoring case.
  static bool IsKeyNeedWriteIgnore(const XJsonWriter& writer, std::string_view name);
  // The map's compact-object member read as "True"/"False" (any case); throws
  // std::invalid_argument for any other text.
  static bool IsObjNotPretty(const XJsonTree& obj, const XJsonWriter& writer);
};

namespace XLitJsonDetail {

template <class T>
concept TextLike = std::convertible_to<const T&, std::string_view>;
template <class T>
concept MapLike = requires {
  typename T::key_type;
  typename T::mapped_type;
} && std::ranges::range<T>;
template <class T>
concept ListLike = std::ranges::range<T> && !TextLike<T> && !MapLike<T> && !std::same_as<T, XJsonTree>;
template <class T>
struct IsKeyValueList : std::false_type {};
template <class K, class V>
struct IsKeyValueList<XKeyValueList<K, V>> : std::true_type {};

template <class T>
XJsonTree ToTree(const T& v, bool sorted);

template <class K>
std::string KeyText(const K& k) {
  if constexpr (TextLike<K>) {
    return std::string(std::string_view(k));
  } else {
    return XString::StringConcat(k);  // culture-independent text form
  }
}

template <class K>
void CheckSortableKeys(size_t count, bool sorted) {
  // Sorting compares keys as texts: a dictionary of two or more other keys cannot be sorted.
  if constexpr (!TextLike<K>) {
    if (sorted && count >= 2) throw std::invalid_argument("dictionary keys must be texts to be sorted");
  }
}

template <class T>
XJsonTree ToTree(const T& v, bool sorted) {
  if constexpr (std::same_as<T, XJsonTree>) {
    return v;
  } else if constexpr (std::same_as<T, const char*> || std::same_as<T, char*>) {
    return v ? XJsonTree(std::string(v)) : XJsonTree();
  } else if constexpr (std::is_pointer_v<T>) {
    return v ? ToTree(*v, sorted) : XJsonTree();
  } else if constexpr (requires { v.has_value(); *v; }) {
    return v ? ToTree(*v, sorted) : XJsonTree();
  } else if constexpr (IsKeyValueList<T>::value) {
    CheckSortableKeys<typename T::KeyType>(static_cast<size_t>(v.Count()), sorted);
    XJsonTree out = XJsonTree::object();
    for (int32_t i = 0; i < v.Count(); ++i) out[KeyText(v.GetKeyList()[i])] = ToTree(v.GetValueList()[i], sorted);
    return out;
  } else if constexpr (MapLike<T>) {
    CheckSortableKeys<typename T::key_type>(v.size(), sorted);
    XJsonTree out = XJsonTree::object();
    for (const auto& [k, val] : v) out[KeyText(k)] = ToTree(val, sorted);
    return out;
  } else if constexpr (TextLike<T>) {
    return XJsonTree(std::string(std::string_view(v)));
  } else if constexpr (ListLike<T>) {
    XJsonTree out = XJsonTree::array();
    for (const auto& item : v) out.push_back(ToTree(item, sorted));
    return out;
  } else {
    return XJsonTree(v);  // numbers, bools, records with to_json
  }
}

}  // namespace XLitJsonDetail

class XLitJson {
 public:
  // Settings, set once before first use.
  static std::atomic<bool> JsonUnicodeToUtf8;
  static std::atomic<bool> JsonWriteStrWithUtf8;
  static std::atomic<bool> JsonWriteDictSorted;
  static std::string JsonNotPrettyKey;
  static std::vector<std::string> JsonWriteIgnoreKeys;

  // The empty text for a null value (null pointer, empty optional, nullptr); otherwise the text of
  // a writer with indentation 2, pretty print as asked and the two flags above. A failure logs
  // "json encode error = ..." and gives the empty text.
  template <class T>
  static std::string DoJsonEncode(const T& obj, bool prettyPrint = false) {
    if constexpr (std::is_null_pointer_v<T>) {
      return {};
    } else {
      if constexpr (std::is_pointer_v<T>) {
        if (obj == nullptr) return {};
      } else if constexpr (requires { obj.has_value(); }) {
        if (!obj.has_value()) return {};
      }
      try {
        return EncodeTree(XLitJsonDetail::ToTree(obj, JsonWriteDictSorted.load()), prettyPrint);
      } catch (const std::exception& e) {
        XLog::LogWarning("json encode error = ", e.what());
        return {};
      }
    }
  }

  // No value for an empty text (no warning) or for text that is not JSON (warning).
  static std::optional<XJsonTree> DoJsonDecode(std::string_view strJson);

  // Writes a tree with DoJsonEncode's writer; throws on failure.
  static std::string EncodeTree(const XJsonTree& tree, bool prettyPrint);
  // Replaces "\uXXXX" escapes by their characters where that keeps the JSON text valid and equal
  // in meaning (not for '"', '\' or control characters).
  static std::string UnescapeUnicode(std::string_view json);
};

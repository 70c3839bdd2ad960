#pragma once
// Typed JSON: a record type is turned into JSON text and back through its own nlohmann
// conversions (to_json / from_json on nlohmann::ordered_json, found by ADL), the stand-in for the
// engine's serializer of plain records. ordered_json keeps the record's member order, so a version
// file read and written again comes out byte for byte the same.
//
// Both entry points swallow every failure: a warning through XLog and the empty text or no value.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "foundation/XLog.h"

// The empty base of the typed JSON records.
struct XJsonObj {};

class XJsonUtil {
 public:
  // Deepest nesting of arrays and objects that decoding accepts (writing is recursive).
  static constexpr int kMaxDepth = 512;

  // Parses outside text into a tree; throws nlohmann::json::exception (or std::length_error for
  // nesting deeper than kMaxDepth) on bad input.
  static nlohmann::ordered_json ParseTree(std::string_view text);
  // The engine serializer's layout: compact, or 4-space indentation when pretty.
  static std::string DumpTree(const nlohmann::ordered_json& tree, bool prettyPrint);

  template <class T>
  static std::string DoJsonEncode(const T* jsonObj, bool prettyPrint) {
    if (jsonObj == nullptr) return {};
    return DoJsonEncode(*jsonObj, prettyPrint);
  }

  template <class T>
  static std::string DoJsonEncode(const T& jsonObj, bool prettyPrint) {
    try {
      nlohmann::ordered_json tree = jsonObj;
      return DumpTree(tree, prettyPrint);
    } catch (const std::exception& e) {
      XLog::LogWarning("json encode error = ", e.what());
      return {};
    }
  }

  // No value for an empty text (no warning) or for text that does not make a T (warning).
  template <class T>
  static std::optional<T> DoJsonDecode(std::string_view strJson) {
    if (strJson.empty()) return std::nullopt;
    try {
      return ParseTree(strJson).template get<T>();
    } catch (const std::exception& e) {
      XLog::LogWarning("json decode error = ", e.what(), "\n---\n", strJson);
      return std::nullopt;
    }
  }
};

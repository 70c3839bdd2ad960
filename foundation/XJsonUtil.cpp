/*
 * Converts between text and JSON trees; a linear scan bounds the nesting before the parser runs.
 */
#include "foundation/XJsonUtil.h"

#include <stdexcept>

namespace {

// Nesting depth of arrays and objects, outside strings; stops counting once over the limit.
bool DepthWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      // Can go negative on unbalanced text, which the parser then rejects.
      --depth;
    }
  }
  return true;
}

}  // namespace

nlohmann::ordered_json XJsonUtil::ParseTree(std::string_view text) {
  if (!DepthWithin(text, kMaxDepth)) throw std::length_error("json nesting deeper than 512 levels");
  return nlohmann::ordered_json::parse(text.begin(), text.end());
}

std::string XJsonUtil::DumpTree(const nlohmann::ordered_json& tree, bool prettyPrint) {
  // Indent -1 gives the compact form; strict throws on invalid UTF-8.
  return tree.dump(prettyPrint ? 4 : -1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
}

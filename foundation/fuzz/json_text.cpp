// Outside text through the JSON, text-decoding and number/time readers: no crash, no unbounded
// allocation, and what decodes re-encodes and decodes again to the same tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/XFileUtil.h"
#include "foundation/XLitJson.h"
#include "foundation/XString.h"
#include "foundation/XTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t sink = 0;

  if (auto tree = XLitJson::DoJsonDecode(text)) {
    for (bool sorted : {false, true}) {
      XLitJson::JsonWriteDictSorted = sorted;
      const std::string out = XLitJson::DoJsonEncode(*tree, sorted);
      const auto again = XLitJson::DoJsonDecode(out);
      if (!again || (!sorted && *again != *tree)) __builtin_trap();
      sink += out.size();
    }
  }
  sink += XFileUtil::DecodeText(text).size();
  sink += XFileUtil::VersionStrToInts(text).size();
  sink += static_cast<size_t>(XTime::TightLocalToTimestamp(text));
  sink += XString::UTF8ToUTF16(text).size();
  sink += XFileUtil::PathGetLastDirSection(text, 3).size() + XFileUtil::PathGetFirstDirSection(text, 3).size();
  sink += XFileUtil::WildcardMatch(text, text.substr(0, size / 2)) ? 1 : 0;
  return sink == SIZE_MAX ? 1 : 0;
}

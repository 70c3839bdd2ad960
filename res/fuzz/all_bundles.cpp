// The web build's all-bundles list from any bytes: it decodes or is refused, never more; what
// decodes gives its lookups, and writes out to a text that decodes to the same six lists.
#include <cstdint>
#include <string>

#include "foundation/XJsonUtil.h"
#include "res/JsonAllBundles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto list = XJsonUtil::DoJsonDecode<JsonAllBundles>(text);
  if (!list) return 0;
  const JsonAllBundles::Lookups lookups = list->Collect("a__002_res.jet");
  if (lookups.all.size() > list->headKV.size() + list->luaKV_Base.size() + list->luaKV_Protobuf.size() +
                               list->luaKV_MapSettings.size() + list->fontKV.size() + list->resKV.size())
    __builtin_trap();

  nlohmann::ordered_json out;
  to_json(out, *list);
  const auto again = XJsonUtil::DoJsonDecode<JsonAllBundles>(out.dump());
  if (!again || again->headKV != list->headKV || again->luaKV_Base != list->luaKV_Base ||
      again->luaKV_Protobuf != list->luaKV_Protobuf || again->luaKV_MapSettings != list->luaKV_MapSettings ||
      again->fontKV != list->fontKV || again->resKV != list->resKV || again->resCount != list->resCount)
    __builtin_trap();
  return 0;
}

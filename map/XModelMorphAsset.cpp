/*
 * Loads morph assets from their serialized fields and logs pairs refused for a duplicate key.
 */
#include "map/XModelMorphAsset.h"

#include "engine/SerializedFields.h"
#include "foundation/XLog.h"

void XLogDictionaryPairRefused(const std::string& assetName, std::size_t index, long long key) {
  XLog::LogError("ScriptableObjectDictionary '", assetName, "': pair ", static_cast<long long>(index), " has key ",
                 key, ", which is in the map already");
}

void XModelMorphAsset::Register() {
  engine::DataAssetTypes::Register<XModelMorphAsset>(
      "XModelMorphAsset", [](XModelMorphAsset& a, const engine::SerializedFields& f) {
        a.data_name = f["data_name"].AsText();
        // Emptied first so a repeated read replaces the pairs instead of appending; the lists may
        // differ in length, since Target() pairs them only up to the shorter one.
        a.keys.clear();
        a.values.clear();
        for (const auto& v : f["keys"].AsArray()) a.keys.push_back(static_cast<XModelConst::BodyPartType>(v.AsInt()));
        for (const auto& v : f["values"].AsArray()) a.values.push_back(v.AsFloat());
      });
}

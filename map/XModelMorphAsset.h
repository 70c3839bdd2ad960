#pragma once
// Data assets of key and value pairs: the pairs are stored as two parallel lists, and the map is
// built from them on its first read. XModelMorphAsset is a named set of body-morph factors.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataAsset.h"
#include "map/XModelConst.h"

// Logs why the pair at `index` of the asset cannot join the map (its key is there already).
void XLogDictionaryPairRefused(const std::string& assetName, std::size_t index, long long key);

template <class K, class V>
class ScriptableObjectDictionary : public engine::DataAsset {
 public:
  using Map = std::map<K, V>;

  std::vector<K> keys;
  std::vector<V> values;

  // Built on the first read from the first n pairs, n the shorter list's length; a pair whose
  // key is there already is logged and skipped. Later changes of the lists do not reach it
  // until it is written.
  const std::shared_ptr<Map>& Target() {
    if (!mTarget) {
      auto map = std::make_shared<Map>();
      const std::size_t n = std::min(keys.size(), values.size());
      for (std::size_t i = 0; i < n; ++i)
        if (!map->emplace(keys[i], values[i]).second)
          XLogDictionaryPairRefused(name(), i, static_cast<long long>(keys[i]));
      mTarget = std::move(map);
    }
    return mTarget;
  }
  // Stores the map and rebuilds both lists from it in its order (none: both lists empty).
  void SetTarget(std::shared_ptr<Map> map) {
    mTarget = std::move(map);
    keys.clear();
    values.clear();
    if (!mTarget) return;
    for (const auto& [k, v] : *mTarget) {
      keys.push_back(k);
      values.push_back(v);
    }
  }

 private:
  std::shared_ptr<Map> mTarget;
};

class XModelMorphAsset : public ScriptableObjectDictionary<XModelConst::BodyPartType, float> {
 public:
  std::string data_name;

  // Bundles carry the asset as "XModelMorphAsset": "data_name", "keys" (ints), "values" (floats).
  static void Register();
};

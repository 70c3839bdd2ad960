#include "map/XMapBundleTypes.h"

#include <algorithm>
#include <vector>

#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "map/XMapSceneTypes.h"
#include "map/XModelBakeStore.h"
#include "map/XSLGModelBundleTypes.h"
#include "map/XSpriteAreaMask.h"
#include "map/XWorldMap.h"

namespace {

// Two whole numbers stored as a Vector2; the field as it is when none is stored.
engine::Vector2Int Ints(const engine::SerializedFields& f, const char* name, engine::Vector2Int current) {
  if (!f.Has(name)) return current;
  const engine::Vector2 v = f[name].AsVector2({float(current.x), float(current.y)});
  // Outside input: clamped into the int range (NaN as 0) before the conversion.
  auto whole = [](float x) { return x == x ? static_cast<int>(std::clamp(x, -2147483520.0f, 2147483520.0f)) : 0; };
  return {whole(v.x), whole(v.y)};
}

}  // namespace

void XMapBundleTypes::Register() {
  using engine::SerializedFields;
  XModelBakeStore::Register();
  XSLGModelBundleTypes::Register();
  XMapSceneTypes::Register();
  engine::ComponentTypes::Register<XWorldMap>("XWorldMap", [](XWorldMap& m, const SerializedFields& f) {
    if (f.Has("mapCamera")) m.mapCamera = f["mapCamera"].AsObject<engine::Camera>();
    m.mapSize = Ints(f, "mapSize", m.mapSize);
    m.mapViewExtraSize = Ints(f, "mapViewExtraSize", m.mapViewExtraSize);
    m.gridUnit = f["gridUnit"].AsInt(m.gridUnit);
    m.tileUnit = f["tileUnit"].AsInt(m.tileUnit);
    m.tileRadius = f["tileRadius"].AsInt(m.tileRadius);
    m.decoTrunkSize = f["decoTrunkSize"].AsInt(m.decoTrunkSize);
    m.decoGroupSize = f["decoGroupSize"].AsInt(m.decoGroupSize);
    m.isMapActive = f["isMapActive"].AsBool(m.isMapActive);
  });
  engine::ComponentTypes::Register<XSpriteAreaMask>("XSpriteAreaMask", [](XSpriteAreaMask& m,
                                                                          const SerializedFields& f) {
    if (f.Has("spriteRender")) m.spriteRender = f["spriteRender"].AsObject<engine::SpriteRenderer>();
    // Loaded before the first enable, so the texture is only stored.
    if (f.Has("areaGroupMask")) m.set_areaGroupMask(f["areaGroupMask"].AsAsset<engine::Texture2D>());
    if (f.Has("areaMaskMeta")) {
      const SerializedFields meta = f["areaMaskMeta"].AsRecord();
      std::vector<engine::Vector4>& masks = m.areaMaskMeta->grayMasks;
      masks.clear();
      for (const auto& item : meta["grayMasks"].AsArray()) {
        if (masks.size() >= static_cast<size_t>(std::max(XAreaMaskMeta::gMaxMasksGroup, 0))) break;
        masks.push_back(item.AsVector4());
      }
    }
  });
}

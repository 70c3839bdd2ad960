#pragma once
// The decoration scatterer: fills a useGrid x useGrid block (spacing 10) under parent with
// copies of a sprite template, one random decoration kind per cell; and the decoration data
// assets the map editors keep (they carry no fields here: saving and loading them is editor
// work outside the application). Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/DataAsset.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Sprite.h"

class XMapDecoSO : public engine::DataAsset {};
class XMapDecoListSO : public engine::DataAsset {};
class MapDecoGroupSO : public engine::DataAsset {};

class XMapDecoEditor_GroupSave : public engine::MonoBehaviour {
 protected:
  std::shared_ptr<engine::Component> Clone() const override {
    return std::make_shared<XMapDecoEditor_GroupSave>();
  }
};

class XMapDecosEditor : public engine::MonoBehaviour {
 public:
  using SpriteList = std::vector<std::shared_ptr<engine::Sprite>>;
  // The decoration kinds RandomDecoGroup draws from.
  enum DecoKind : int32_t { kHill = 1, kGrass = 2, kTree = 3, kBuilding = 4 };

  int32_t useGrid = 4;
  engine::Ref<engine::GameObject> perfab;
  engine::Ref<engine::GameObject> parent;
  std::shared_ptr<XMapDecoListSO> lisSo;
  std::shared_ptr<XMapDecoSO> mapSo;  // cleared when enabled
  std::vector<int32_t> randonType;
  SpriteList hillLis;
  SpriteList TreeLis;
  SpriteList crossLis;
  SpriteList buildLis;
  int32_t mapDecoGroupNow = 1;
  int32_t decoSize = 0;
  bool remove = false;

  // Destroys parent's children, then places one decoration per cell of the block. A cell whose
  // kind has no sprite (or with no kinds to draw from) stays empty.
  void RandomDecoGroup();
  // The name of the folder holding imgName's ".png" under the decoration atlas path (folders
  // whose name has "sceneBig_"); none when there is no such file. Several files log a warning
  // and the first is taken.
  static std::optional<std::string> FindSpriteAtlasName(const std::string& imgName);

 protected:
  void OnEnable() override { mapSo.reset(); }
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  // The sprite list and Euler angles of a decoration kind; no list for another kind.
  std::pair<const SpriteList*, engine::Vector3> KindOf(int32_t kind) const;
};

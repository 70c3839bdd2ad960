#pragma once
// The world-map tile editor next to XWorldMap: the rings of the map around its centre tiles,
// tile and grid coordinate conversions, decoration types and images, and the decoration group
// shown under its decoration root (copies kept in a pool). Saving and loading the tiles and
// decorations is editor work outside the application. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Sprite.h"
#include "engine/Vector.h"
#include "engine/Vector2Int.h"
#include "foundation/XKeyValueList.h"
#include "map/XMapDecosEditor.h"
#include "map/XWorldMap.h"
#include "res/XSimplePool.h"

class XMapTileEditor;

// A ring of the map, radius in tiles.
struct XMapTileEditor_Circle {
  std::string tips;
  int32_t circleId = 0;
  engine::Color color;
  int32_t circleRadius = 0;
  std::vector<std::shared_ptr<engine::Material>> circleTiles;
  std::vector<std::string> crossPaths;
  std::vector<std::string> decoPaths;
};

struct XMapTileEditor_DecoType {
  std::string tips;
  int32_t decoType = 0;
  std::string decoTypeKeyword;
  engine::Vector3 decoTypeAngle;
  int32_t tandInTrunkCount[3] = {15, 8, 4};
  int32_t randInTrunkCount = 9;
};

struct XMapTileEditor_DecoImg {
  std::string decoImgName;
  std::string decoImgAtlas;
  int32_t decoGridRadiusX = 0;
  int32_t decoGridRadiusY = 0;
};

// The tile side's companion of the editor.
class XMapTileEditor_TileMake {
 public:
  explicit XMapTileEditor_TileMake(XMapTileEditor* editor) : mEditor(editor) {}
  XMapTileEditor* editor() const { return mEditor; }

 private:
  XMapTileEditor* mEditor;
};

// The decoration side's companion: the decoration root, its pool object and pool, and the
// sprites by name.
class XMapTileEditor_DecoMake {
 public:
  explicit XMapTileEditor_DecoMake(XMapTileEditor* editor) : mEditor(editor) {}
  XMapTileEditor* editor() const { return mEditor; }

  engine::Ref<engine::Transform> decoRoot;
  engine::Ref<engine::GameObject> decoPoolObj;
  engine::Ref<XSimplePool> decoPool;
  std::map<std::string, std::shared_ptr<engine::Sprite>> decoSprites;

 private:
  XMapTileEditor* mEditor;
};

class XMapTileEditor : public engine::MonoBehaviour {
 public:
  static inline const std::string mapTextureDirPrefix = "sceneBig_";
  static inline const std::string mapSaveTileName = "conf_world_tiles";
  static inline const std::string mapTileMatPath = "Assets/Res/Map/Base/tile/";
  static inline const std::string mapTileMatNamePrefix = "tile";
  static inline const std::string mapTileMatDefault = "tile1";
  static inline const std::string mapTileMatPrefabName = "XMapWorldTileMeta";
  static inline const std::string mapSaveDecoName = "conf_world_decos";
  static inline const std::string kDecoRootName = "XMapDecoEditRoot";
  static inline const std::string kDecoPoolName = "XMapDecoEditPool";
  static inline const std::string kDecoTag = "deco";
  static inline const std::string kTileRootName = "XMapTileEditRoot";
  static inline const std::string kTilePoolName = "XMapTileEditPool";
  static inline const std::string kTileTag = "tile";
  // "Assets/Res/" followed by the project's 2D texture folder.
  static const std::string& mapDecoAtlasPath();

  engine::Ref<engine::GameObject> mapWorld;
  engine::Ref<engine::GameObject> mapTilePrefab;
  engine::Ref<engine::GameObject> mapDecoPrefab;
  int32_t mapDecoGroupNow = 1;
  engine::Rect mapTileCenter;
  std::shared_ptr<XMapDecoListSO> decoListSo;
  int32_t mapDecoSoIndex = 1;
  engine::Ref<engine::GameObject> decoRoot;
  std::vector<XMapTileEditor_Circle> mapTileCircles;
  std::vector<XMapTileEditor_DecoType> mapDecoTypes;
  std::vector<XMapTileEditor_DecoImg> mapDecoImgs;
  XKeyValueList<std::string, XMapTileEditor_DecoImg> mapDecoImgDict;
  std::shared_ptr<XMapTileEditor_TileMake> mapTileMake;
  std::shared_ptr<XMapTileEditor_DecoMake> mapDecoMake;

  // The world map found when enabled (none while disabled for want of one).
  XWorldMap* worldMap() const { return mWorldMap.Get(); }

  // The first ring whose bounds hold the tile, with where in the ring it lies (1 top-left,
  // 2 top-right, 3 bottom-right, 4 bottom-left corner; 5 left, 6 top, 7 right, 8 bottom edge;
  // 0 inside). None and 0 when no ring holds it.
  const XMapTileEditor_Circle* FindCircleByXY(int tileX, int tileY, int& tileBorderType) const;
  // The ring of the trunk's centre tile.
  const XMapTileEditor_Circle* FindCircleByTrunkXY(int trunkX, int trunkY) const;

  // Conversions by the world map's tileUnit and gridUnit (x and z of the world). A unit of 0 or
  // less gives tile or grid 0.
  engine::Vector2Int WorldToTilePos(engine::Vector3 worldPos) const;
  engine::Vector3 TileToWorldPos(int tileX, int tileZ) const;
  engine::Vector2Int WorldToGridPos(engine::Vector3 worldPos) const;
  engine::Vector3 GridToWorldPos(int gridX, int gridZ) const;
  engine::Vector3 GridToWorldPos(engine::Vector2Int gridPos) const {
    return GridToWorldPos(gridPos.x, gridPos.y);
  }

  // The first type whose keyword occurs in the name; none when no keyword does.
  const XMapTileEditor_DecoType* FindDecoTypeByImgName(const std::string& imgName) const;
  const XMapTileEditor_DecoImg* FindMapDecoImgInfo(const std::string& imgName);
  static engine::Transform* FindTileTransFromRoot(engine::Transform* root);
  // A new group returns every decoration under the decoration root to the pool.
  void SetMapDecoGroupNow(int groupId);
  void SetDecoSoIndex(int index) { mapDecoSoIndex = index; }
  // True when the object shows a sprite; the range is not computed here.
  static bool CalcDecoGridUsed(const engine::GameObject* decoObj, engine::Vector2Int& gridMin,
                               engine::Vector2Int& gridMax);
  // One empty entry per ring (the ring's crossing material is loaded by the editor).
  void GetMapCircleCrossMatList(std::vector<std::shared_ptr<engine::Material>>& list) const;
  const std::vector<std::string>* FindAtlasImgNameList(const std::string& atlasName) const {
    (void)atlasName;
    return nullptr;
  }
  const std::vector<std::shared_ptr<XMapDecoSO>>* GetDecoSoLis() const { return nullptr; }

 protected:
  void OnEnable() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  // The decoration root, its pool object (kept first) and the pool, each made when missing.
  XSimplePool* DecoPool();

  engine::Ref<XWorldMap> mWorldMap;
};

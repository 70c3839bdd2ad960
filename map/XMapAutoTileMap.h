#pragma once
// The auto-tile painter: a grid of cells keyed by (x, z), each with a corner mask (1 the corner
// at (-x, +z), 2 (+x, +z), 4 (-x, -z), 8 (+x, -z); 15 a full tile) and optionally a visible tile
// copied from a template. Brushes set or clear corner bits on a block of cells. An editor tool:
// called on the main thread from inspector buttons or the scripts.

#include <cstdint>
#include <map>
#include <string>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

class XMapAutoTileMap;

enum class XMapAutoTileBrushMode : int32_t {
  None = 0,
  AutoTileBrush_Square9 = 1,
  AutoTileBrush_Square4_RightTop = 2,
  AutoTileBrush_Rect = 3,
};

// The component on a visible tile: which map and cell it shows.
class XMapAutoTileMeta : public engine::MonoBehaviour {
 public:
  engine::Ref<XMapAutoTileMap> tileMap;
  int32_t tileX = 0;
  int32_t tileZ = 0;
  engine::Ref<engine::SpriteRenderer> tileSprRender;

  void UpdateAutoTile() {}

 protected:
  void OnEnable() override;
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;
};

struct XMapAutoTileData {
  int32_t tileX = 0;
  int32_t tileZ = 0;
  std::string tileName;
  int32_t tileCorner = 0;
  engine::Ref<XMapAutoTileMeta> tileMeta;  // the visible tile; none for a cell without one

  void DestroyAutoTileData();
  void UpdateAutoTileData() {}
};

class XMapAutoTileMap : public engine::MonoBehaviour {
 public:
  int32_t autoTileUnit = 1;
  std::string autoTileName = "tileArea";
  XMapAutoTileBrushMode autoTileBrushMode = XMapAutoTileBrushMode::None;
  int32_t autoTileBrushWidth = 0;
  int32_t autoTileBrushHeight = 0;
  engine::Ref<engine::GameObject> autoTilePrefab;
  engine::Ref<engine::Transform> autoTileRootTrans;
  // Keyed by XUtility::MakeKey64(x, z) of the cell.
  std::map<uint64_t, XMapAutoTileData> cellDatas;

  // -1 for a negative coordinate, 0 when the cell exists, 1 when added. With a parent the cell
  // gets a visible copy of autoTilePrefab under it, placed on the cell and laid flat.
  int AddTileToMap(int tileX, int tileZ, const std::string& tileName, engine::Transform* rectRootTrans);
  // -1 for a negative coordinate, 0 when missing, 1 when removed (its visible tile destroyed).
  int DelTileInMap(int tileX, int tileZ);
  // The cell's centre at the root's height.
  engine::Vector3 GetTileWorldPosByTileXZ(int tileX, int tileZ) const;
  // True when both coordinates are 0 or more; a unit of 0 or less is first set to 1.
  bool GetTilePosByWorldPos(engine::Vector3 worldPos, int& tileX, int& tileZ);
  // Null when there is no such cell.
  XMapAutoTileData* GetCellData(int tileX, int tileZ);
  // Sets (or clears) corner bits; setting adds a missing cell first. False for a negative
  // coordinate or when there is no cell. A cell whose mask reaches 0 stays.
  bool SetCellMeta_TileCorner(int tileX, int tileZ, int corner, bool bSetTile, const std::string& tileName,
                              engine::Transform* rectRootTrans);
  // Applies the brush of autoTileBrushMode around (tileX, tileZ).
  void UpdateTileAround(int tileX, int tileZ, bool bSetTile, const std::string& tileName);

  static uint64_t CellKey(int tileX, int tileZ);

 protected:
  void OnDestroy() override;
  // A copy takes the settings; its cells start empty (visible tiles belong to the original).
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  void RectBrush(int tileX, int tileZ, bool bSetTile, const std::string& tileName);
};

/*
 * Paints tiles by editing corner masks in cellDatas, the state that the map's methods share. A
 * brush stroke enters at UpdateTileAround, which picks the cells and bits for the mode and hands
 * each cell to SetCellMeta_TileCorner; that adds a missing cell through AddTileToMap before
 * changing its mask. A visible tile carries an XMapAutoTileMeta that points back to its map and
 * cell, while the cell refers to that component, so either can be found from the other.
 */
#include "map/XMapAutoTileMap.h"

#include <climits>
#include <cmath>
#include <span>
#include <utility>

#include "engine/SpriteRenderer.h"
#include "foundation/XUtility.h"

void XMapAutoTileMeta::OnEnable() { tileSprRender = gameObject()->GetComponent<engine::SpriteRenderer>(); }

std::shared_ptr<engine::Component> XMapAutoTileMeta::Clone() const {
  auto copy = std::make_shared<XMapAutoTileMeta>();
  copy->tileMap = tileMap;
  copy->tileX = tileX;
  copy->tileZ = tileZ;
  copy->tileSprRender = tileSprRender;
  return copy;
}

void XMapAutoTileMeta::RemapReferences(const engine::ObjectRemap& map) {
  tileMap = map.Remap(tileMap);
  tileSprRender = map.Remap(tileSprRender);
}

void XMapAutoTileData::DestroyAutoTileData() {
  // Destroys the tile's whole object, not just the component. The reference is cleared after it,
  // so a second call does nothing.
  if (XMapAutoTileMeta* meta = tileMeta.Get()) XUtility::Destroy(meta->gameObject());
  tileMeta = {};
}

uint64_t XMapAutoTileMap::CellKey(int tileX, int tileZ) {
  return XUtility::MakeKey64(static_cast<uint32_t>(tileX), static_cast<uint32_t>(tileZ));
}

int XMapAutoTileMap::AddTileToMap(int tileX, int tileZ, const std::string& tileName,
                                  engine::Transform* rectRootTrans) {
  if (tileX < 0 || tileZ < 0) return -1;
  const uint64_t key = CellKey(tileX, tileZ);
  if (cellDatas.contains(key)) return 0;
  XMapAutoTileData data;
  data.tileX = tileX;
  data.tileZ = tileZ;
  data.tileName = tileName;
  if (engine::IsAlive(rectRootTrans)) {
    // The copy's Awake may destroy this component or the parent; both are held and re-checked.
    auto keep = shared_from_this();
    auto keepParent = rectRootTrans->shared_from_this();
    engine::Transform* copy = XUtility::CloneGameObjectTrans(autoTilePrefab.Get(), rectRootTrans);
    // Once the component is gone the cell is not stored, and the result is 0 as for an existing
    // cell.
    if (IsDestroyed()) return 0;
    if (engine::IsAlive(copy)) {
      engine::GameObject* go = copy->gameObject();
      XMapAutoTileMeta* meta = go->GetComponent<XMapAutoTileMeta>();
      if (!meta) meta = go->AddComponent<XMapAutoTileMeta>();
      if (meta) {
        meta->tileMap = engine::Ref<XMapAutoTileMap>(this);
        meta->tileX = tileX;
        meta->tileZ = tileZ;
        data.tileMeta = engine::Ref<XMapAutoTileMeta>(meta);
      }
      copy->set_position(GetTileWorldPosByTileXZ(tileX, tileZ));
      copy->set_eulerAngles({90, 0, 0});
    }
  }
  // Reached without a parent or a live copy too: the cell then exists with no visible tile. A
  // later add does not give it one, because the check at the top returns 0.
  cellDatas.insert_or_assign(key, std::move(data));
  return 1;
}

int XMapAutoTileMap::DelTileInMap(int tileX, int tileZ) {
  if (tileX < 0 || tileZ < 0) return -1;
  auto it = cellDatas.find(CellKey(tileX, tileZ));
  if (it == cellDatas.end()) return 0;
  // The record leaves the map before its tile is destroyed, so code that runs during the
  // destruction no longer finds the cell, and no iterator is held across it.
  XMapAutoTileData data = std::move(it->second);
  cellDatas.erase(it);
  data.DestroyAutoTileData();
  return 1;
}

engine::Vector3 XMapAutoTileMap::GetTileWorldPosByTileXZ(int tileX, int tileZ) const {
  const float unit = static_cast<float>(autoTileUnit);
  const engine::Transform* root = autoTileRootTrans.Get();
  // Half a unit moves from the cell's corner to its centre: with a unit of 2, tile 3 lies at 1 + 6
  // = 7. Only the root's height counts; the grid itself starts at the world origin.
  return {unit * 0.5f + static_cast<float>(tileX) * unit, root ? root->position().y : 0.0f,
          unit * 0.5f + static_cast<float>(tileZ) * unit};
}

namespace {
// floor(v / unit) as a whole number; values past the int range (or NaN) saturate instead of
// being an undefined conversion.
int FloorDiv(float v, float unit) {
  // Floor, not truncation: -0.5 with a unit of 1 must give -1, since a plain cast would give 0 and
  // put the point inside the grid.
  const double q = std::floor(static_cast<double>(v) / unit);
  // NaN fails both range checks below and would reach the cast, so it is answered with 0 here.
  if (!(q == q)) return 0;
  if (q <= -2147483648.0) return INT32_MIN;
  if (q >= 2147483647.0) return INT32_MAX;
  return static_cast<int>(q);
}
}  // namespace

bool XMapAutoTileMap::GetTilePosByWorldPos(engine::Vector3 worldPos, int& tileX, int& tileZ) {
  if (autoTileUnit <= 0) autoTileUnit = 1;
  const float unit = static_cast<float>(autoTileUnit);
  // With a unit of 2, x = 7.9 gives tile 3, whose centre is 7. Both outputs are written even when
  // the answer is false.
  tileX = FloorDiv(worldPos.x, unit);
  tileZ = FloorDiv(worldPos.z, unit);
  return tileX >= 0 && tileZ >= 0;
}

XMapAutoTileData* XMapAutoTileMap::GetCellData(int tileX, int tileZ) {
  auto it = cellDatas.find(CellKey(tileX, tileZ));
  // The pointer stays good while other cells come and go, as std::map does not move its nodes, but
  // not after this cell is erased.
  return it == cellDatas.end() ? nullptr : &it->second;
}

bool XMapAutoTileMap::SetCellMeta_TileCorner(int tileX, int tileZ, int corner, bool bSetTile,
                                             const std::string& tileName, engine::Transform* rectRootTrans) {
  if (tileX < 0 || tileZ < 0) return false;
  if (bSetTile && !GetCellData(tileX, tileZ)) AddTileToMap(tileX, tileZ, tileName, rectRootTrans);
  // Looked up again because the add may have stored nothing. Clearing does not add cells, so a
  // missing one ends here.
  XMapAutoTileData* data = GetCellData(tileX, tileZ);
  if (!data) return false;
  // Only the named bits change: clearing 10 from a full 15 leaves 5.
  data->tileCorner = bSetTile ? (data->tileCorner | corner) : (data->tileCorner & ~corner);
  return true;
}

void XMapAutoTileMap::UpdateTileAround(int tileX, int tileZ, bool bSetTile, const std::string& tileName) {
  struct Step {
    int dx, dz, corner;
  };
  // The centre gets all four corners and each neighbour only those that touch the centre: the cell
  // at (-1, 0) gets 10, its two +x corners 2 and 8. Near the edge of the grid the negative
  // neighbours are refused, so a stroke at (0, 0) reaches 4 of the 9 cells.
  static constexpr Step kSquare9[] = {{0, 0, 15}, {-1, -1, 2}, {-1, 0, 10}, {-1, 1, 8}, {0, 1, 12},
                                      {1, 1, 4},  {1, 0, 5},   {1, -1, 1},  {0, -1, 3}};
  // The four cells around one grid point, the (+x, +z) corner of the given cell, each get the one
  // corner that lies on that point.
  static constexpr Step kSquare4[] = {{0, 0, 2}, {0, 1, 8}, {1, 1, 4}, {1, 0, 1}};
  auto apply = [&](std::span<const Step> steps) {
    engine::Transform* root = autoTileRootTrans.Get();
    for (const Step& s : steps)
      SetCellMeta_TileCorner(tileX + s.dx, tileZ + s.dz, s.corner, bSetTile, tileName, root);
  };
  switch (autoTileBrushMode) {
    case XMapAutoTileBrushMode::AutoTileBrush_Square9:
      return apply(kSquare9);
    case XMapAutoTileBrushMode::AutoTileBrush_Square4_RightTop:
      return apply(kSquare4);
    case XMapAutoTileBrushMode::AutoTileBrush_Rect:
      return RectBrush(tileX, tileZ, bSetTile, tileName);
    default:
      return;
  }
}

void XMapAutoTileMap::RectBrush(int x, int z, bool bSetTile, const std::string& tileName) {
  const int w = autoTileBrushWidth;
  const int h = autoTileBrushHeight;
  if (w < 3 || h < 3) return;
  engine::Transform* rect = XUtility::NewGameObjectTrans("Rect", autoTileRootTrans.Get());
  if (IsDestroyed()) return;
  // x0 up to but not including xR is the filled inside, with the border columns at xL and xR; rows
  // work alike. A width of 5 at x = 10 fills 9 to 11 and has its borders at 8 and 12.
  const int x0 = x + w % 2 - w / 2;
  const int z0 = z + h % 2 - h / 2;
  const int xR = x + w / 2;
  const int zT = z + h / 2;
  const int xL = x0 - 1;
  const int zB = z0 - 1;
  auto set = [&](int cx, int cz, int corner, engine::Transform* parent) {
    SetCellMeta_TileCorner(cx, cz, corner, bSetTile, tileName, parent);
  };
  set(xL, zB, 2, rect);
  set(xL, zT, 8, rect);
  set(xR, zT, 4, rect);
  set(xR, zB, 1, rect);
  for (int cz = z0; cz < zT; ++cz) {
    set(xL, cz, 10, rect);
    set(xR, cz, 5, rect);
  }
  for (int cx = x0; cx < xR; ++cx) {
    set(cx, zT, 12, rect);
    set(cx, zB, 3, rect);
  }
  // Inside cells get no parent, so new ones are plain records without a visible tile; a cell that
  // already has one keeps it.
  for (int cz = z0; cz < zT; ++cz)
    for (int cx = x0; cx < xR; ++cx) set(cx, cz, 15, nullptr);
}

void XMapAutoTileMap::OnDestroy() { cellDatas.clear(); }

std::shared_ptr<engine::Component> XMapAutoTileMap::Clone() const {
  auto copy = std::make_shared<XMapAutoTileMap>();
  copy->autoTileUnit = autoTileUnit;
  copy->autoTileName = autoTileName;
  copy->autoTileBrushMode = autoTileBrushMode;
  copy->autoTileBrushWidth = autoTileBrushWidth;
  copy->autoTileBrushHeight = autoTileBrushHeight;
  copy->autoTilePrefab = autoTilePrefab;
  copy->autoTileRootTrans = autoTileRootTrans;
  return copy;
}

void XMapAutoTileMap::RemapReferences(const engine::ObjectRemap& map) {
  // Only these two references need remapping, since a copy starts with no cells.
  autoTilePrefab = map.Remap(autoTilePrefab);
  autoTileRootTrans = map.Remap(autoTileRootTrans);
}

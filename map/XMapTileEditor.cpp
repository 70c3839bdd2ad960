/*
 * Answers where a tile, grid cell or trunk lies on the world map and which ring holds it, and
 * manages the decoration objects under the editor's root. OnEnable must run first: it finds the
 * XWorldMap whose units the conversions use and computes the centre that the ring search grows
 * from. Without a map the units count as 0, so conversions give 0 rather than fail. Changing the
 * decoration group goes through DecoPool, which finds or builds the root and pool and keeps the
 * pool object as first child, an order the clearing loop relies on.
 */
#include "map/XMapTileEditor.h"

#include <climits>
#include <cmath>

#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XUtility.h"

// Joined on the first call and kept, so the result does not depend on the order in which static
// strings of different source files are initialised.
const std::string& XMapTileEditor::mapDecoAtlasPath() {
  static const std::string path = XEngineConst::LocalAssetResDirPath + XEngineConst::LocalResTSTexx2DDir;
  return path;
}

void XMapTileEditor::OnEnable() {
  mWorldMap = gameObject()->GetComponent<XWorldMap>();
  XWorldMap* map = mWorldMap.Get();
  if (!map) return set_enabled(false);
  // The centre is worked out by dividing by tileUnit.
  if (map->tileUnit <= 0) {
    XLog::LogError("XMapTileEditor tileUnit must be above 0 | ", map->tileUnit);
    return set_enabled(false);
  }
  // The companions hold a raw pointer to this editor. They are made once and kept when the
  // component is enabled again.
  if (!mapTileMake) mapTileMake = std::make_shared<XMapTileEditor_TileMake>(this);
  if (!mapDecoMake) mapDecoMake = std::make_shared<XMapTileEditor_DecoMake>(this);
  // The product is taken in 64 bits so that a large map cannot overflow it. A size of 100 with
  // gridUnit 2 and tileUnit 10 gives 20 tiles, h = 10 and the centre (9, 9, 10, 10). Only the x
  // size counts, so the centre lies on the diagonal.
  const int64_t n = int64_t{map->mapSize.x} * map->gridUnit / map->tileUnit;
  const float h = static_cast<float>(n / 2);
  mapTileCenter = engine::Rect(h - 1, h - 1, h, h);
}

// The bounds grow by each ring's radius in turn, so radii add up and the list must run from the
// inside out. From the centre (9, 9, 10, 10), a first radius of 3 gives 6 to 13 and holds tiles 7
// to 12; a second of 2 gives 4 to 15 and holds tiles 5 to 14. Tiles of the inner ring never reach
// the second test, as the first match returns.
const XMapTileEditor_Circle* XMapTileEditor::FindCircleByXY(int tileX, int tileY, int& tileBorderType) const {
  tileBorderType = 0;
  // x, y grow down-left and width, height act as the right and top coordinates.
  double x = mapTileCenter.x, y = mapTileCenter.y, right = mapTileCenter.width, top = mapTileCenter.height;
  // Converting a double outside the int64 range is undefined, hence the clamp; up to 9e15 a double
  // still holds whole numbers exactly.
  auto whole = [](double v) { return static_cast<int64_t>(std::trunc(std::clamp(v, -9e15, 9e15))); };
  for (const XMapTileEditor_Circle& circle : mapTileCircles) {
    x -= circle.circleRadius;
    y -= circle.circleRadius;
    right += circle.circleRadius;
    top += circle.circleRadius;
    const int64_t l = whole(x) + 1, r = whole(right) - 1, b = whole(y) + 1, t = whole(top) - 1;
    if (tileX < l || tileX > r || tileY < b || tileY > t) continue;
    const bool onL = tileX == l, onR = tileX == r, onB = tileY == b, onT = tileY == t;
    // Corners are tested before edges because a corner tile also lies on two edges: with bounds 7
    // to 12, tile (7, 12) is 1, not 5.
    tileBorderType = onL && onT   ? 1
                     : onR && onT ? 2
                     : onR && onB ? 3
                     : onL && onB ? 4
                     : onL        ? 5
                     : onT        ? 6
                     : onR        ? 7
                     : onB        ? 8
                                  : 0;
    // Points into mapTileCircles, so it is valid only until that vector changes.
    return &circle;
  }
  return nullptr;
}

const XMapTileEditor_Circle* XMapTileEditor::FindCircleByTrunkXY(int trunkX, int trunkY) const {
  const int64_t size = mWorldMap ? mWorldMap->decoTrunkSize : 0;
  // Trunk 2 with a size of 10 has its centre at tile 25. The sum is 64-bit and is clamped before
  // it is narrowed to int.
  auto centre = [&](int trunk) {
    return static_cast<int>(std::clamp<int64_t>(trunk * size + size / 2, INT_MIN, INT_MAX));
  };
  int border = 0;
  return FindCircleByXY(centre(trunkX), centre(trunkY), border);
}

namespace {
// floor(v / unit); 0 for a unit of 0 or less, saturated past the int range.
int FloorDiv(float v, int unit) {
  if (unit <= 0) return 0;
  // Floor, not truncation, keeps the cells on both sides of zero apart: -5 with a unit of 10 is
  // cell -1, not 0.
  const double q = std::floor(static_cast<double>(v) / unit);
  // True only for NaN, which must not reach the cast to int.
  if (!(q == q)) return 0;
  return static_cast<int>(std::clamp(q, -2147483648.0, 2147483647.0));
}
// The inverse of FloorDiv up to the cell's middle: cell 2 with unit 10 gives 25, which divides
// back to 2.
float Centre(int cell, int unit) { return static_cast<float>(unit) * 0.5f + static_cast<float>(cell) * unit; }
}  // namespace

engine::Vector2Int XMapTileEditor::WorldToTilePos(engine::Vector3 worldPos) const {
  const int unit = mWorldMap ? mWorldMap->tileUnit : 0;
  return {FloorDiv(worldPos.x, unit), FloorDiv(worldPos.z, unit)};
}

engine::Vector3 XMapTileEditor::TileToWorldPos(int tileX, int tileZ) const {
  const int unit = mWorldMap ? mWorldMap->tileUnit : 0;
  return {Centre(tileX, unit), 0, Centre(tileZ, unit)};
}

engine::Vector2Int XMapTileEditor::WorldToGridPos(engine::Vector3 worldPos) const {
  const int unit = mWorldMap ? mWorldMap->gridUnit : 0;
  // Grid positions stop at 0 on the low side, whereas WorldToTilePos lets negative tiles through.
  return {std::max(0, FloorDiv(worldPos.x, unit)), std::max(0, FloorDiv(worldPos.z, unit))};
}

engine::Vector3 XMapTileEditor::GridToWorldPos(int gridX, int gridZ) const {
  const int unit = mWorldMap ? mWorldMap->gridUnit : 0;
  return {Centre(gridX, unit), 0, Centre(gridZ, unit)};
}

const XMapTileEditor_DecoType* XMapTileEditor::FindDecoTypeByImgName(const std::string& imgName) const {
  // List order decides when several keywords fit, so a longer keyword must stand before a shorter
  // one that it contains.
  for (const XMapTileEditor_DecoType& type : mapDecoTypes)
    if (imgName.find(type.decoTypeKeyword) != std::string::npos) return &type;
  return nullptr;
}

const XMapTileEditor_DecoImg* XMapTileEditor::FindMapDecoImgInfo(const std::string& imgName) {
  return mapDecoImgDict.FindValue(imgName);
}

engine::Transform* XMapTileEditor::FindTileTransFromRoot(engine::Transform* root) {
  return engine::IsAlive(root) ? root->Find(kTileTag) : nullptr;
}

XSimplePool* XMapTileEditor::DecoPool() {
  engine::Transform* self = transform();
  engine::Transform* root = self->Find(kDecoRootName);
  if (!root) root = XUtility::NewGameObjectTrans(kDecoRootName, self);
  engine::Transform* poolTrans = root->Find(kDecoPoolName);
  if (!poolTrans) poolTrans = XUtility::NewGameObjectTrans(kDecoPoolName, root);
  poolTrans->SetAsFirstSibling();
  engine::GameObject* poolObj = poolTrans->gameObject();
  XSimplePool* pool = poolObj->GetComponent<XSimplePool>();
  if (!pool) pool = poolObj->AddComponent<XSimplePool>();
  decoRoot = root->gameObject();
  // The companion's references are refreshed on every call, so they follow a root or pool that had
  // to be made again.
  if (mapDecoMake) {
    mapDecoMake->decoRoot = root;
    mapDecoMake->decoPoolObj = poolObj;
    mapDecoMake->decoPool = pool;
  }
  return pool;
}

void XMapTileEditor::SetMapDecoGroupNow(int groupId) {
  if (groupId == mapDecoGroupNow) return;
  mapDecoGroupNow = groupId;
  // Keeps this component's memory alive while pool calls run; whether it was destroyed meanwhile
  // is checked separately.
  auto keep = shared_from_this();
  XSimplePool* pool = DecoPool();
  if (!pool || IsDestroyed()) return;
  engine::Transform* root = pool->transform()->parent();
  // From the last child down to the second: the first is the pool object.
  for (int i = root->childCount() - 1; i >= 1; --i) {
    // Returning a child can change the child list, so the index is checked again on each pass.
    if (i >= root->childCount()) continue;
    if (engine::Transform* child = root->GetChild(i)) pool->ReturnObjectToPool(child);
    if (IsDestroyed() || !engine::IsAlive(root) || !engine::IsAlive(pool)) return;
  }
}

bool XMapTileEditor::CalcDecoGridUsed(const engine::GameObject* decoObj, engine::Vector2Int& gridMin,
                                      engine::Vector2Int& gridMax) {
  (void)gridMin;
  (void)gridMax;
  if (!engine::IsAlive(decoObj)) return false;
  const auto* renderer = decoObj->GetComponent<engine::SpriteRenderer>();
  return renderer && renderer->sprite();
}

void XMapTileEditor::GetMapCircleCrossMatList(std::vector<std::shared_ptr<engine::Material>>& list) const {
  // Appends to the list without clearing it, so entries the caller already had stay in front.
  for (size_t i = 0; i < mapTileCircles.size(); ++i) list.emplace_back();
}

// The world map and the two companions are left out: the companions point back at their own
// editor, and the copy's OnEnable finds or makes all three.
std::shared_ptr<engine::Component> XMapTileEditor::Clone() const {
  auto copy = std::make_shared<XMapTileEditor>();
  copy->mapWorld = mapWorld;
  copy->mapTilePrefab = mapTilePrefab;
  copy->mapDecoPrefab = mapDecoPrefab;
  copy->mapDecoGroupNow = mapDecoGroupNow;
  copy->mapTileCenter = mapTileCenter;
  copy->decoListSo = decoListSo;
  copy->mapDecoSoIndex = mapDecoSoIndex;
  copy->decoRoot = decoRoot;
  copy->mapTileCircles = mapTileCircles;
  copy->mapDecoTypes = mapDecoTypes;
  copy->mapDecoImgs = mapDecoImgs;
  copy->mapDecoImgDict = mapDecoImgDict;
  return copy;
}

void XMapTileEditor::RemapReferences(const engine::ObjectRemap& map) {
  mapWorld = map.Remap(mapWorld);
  mapTilePrefab = map.Remap(mapTilePrefab);
  mapDecoPrefab = map.Remap(mapDecoPrefab);
  decoRoot = map.Remap(decoRoot);
}

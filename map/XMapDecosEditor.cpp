/*
 * Scatters random decorations over a square block of cells and finds the atlas folder that holds
 * an image. RandomDecoGroup clears the parent, then for each cell draws a kind, has KindOf turn it
 * into a sprite list and a tilt, and clones the template with the first sprite of that list.
 * FindSpriteAtlasName is static and works on files alone.
 */
#include "map/XMapDecosEditor.h"

#include <algorithm>
#include <utility>

#include "engine/Random.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XUtility.h"
#include "map/XMapTileEditor.h"

// The returned pointer leads into this component's own lists, so it is valid only while the
// component lives. kGrass draws from crossLis.
std::pair<const XMapDecosEditor::SpriteList*, engine::Vector3> XMapDecosEditor::KindOf(int32_t kind) const {
  switch (kind) {
    case kHill:
      return {&hillLis, {60, 45, 0}};
    case kGrass:
      return {&crossLis, {90, 45, 0}};
    case kTree:
      return {&TreeLis, {70, 45, 0}};
    case kBuilding:
      return {&buildLis, {60, 45, 0}};
    default:
      return {nullptr, {}};
  }
}

void XMapDecosEditor::RandomDecoGroup() {
  engine::GameObject* root = parent.Get();
  if (!root) return;
  XUtility::DestroyAllChild(root, false);
  // Widened so that the cell count cannot overflow: a useGrid of 50000 means 2.5 billion cells,
  // more than an int32_t holds.
  const int64_t grid = useGrid;
  for (int64_t i = 1; i <= grid * grid; ++i) {
    // An empty kind list draws nothing: the cell stays empty.
    if (randonType.empty()) continue;
    const int32_t kind =
        randonType[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(randonType.size())))];
    // Cells count from 1, and the last of each row has remainder 0, which stands for the full
    // width. For a grid of 4, cell 1 sits at x 10, z 0, cell 4 at x 40, z 0 and cell 5 at x 10, z
    // 10.
    const int64_t c = i % grid;
    const float x = static_cast<float>((c == 0 ? grid : c) * 10);
    const float z = static_cast<float>((i - 1) / grid * 10);
    const auto [sprites, angles] = KindOf(kind);
    if (!sprites) continue;
    // An empty sprite list for the drawn kind places nothing for that cell.
    if (sprites->empty() || !sprites->front()) continue;
    const std::shared_ptr<engine::Sprite>& sprite = sprites->front();
    // The copy's Awake may destroy anything; this component and the parent are re-checked.
    auto keep = shared_from_this();
    engine::GameObject* copy = XUtility::CloneGameObject(perfab.Get(), root);
    // Losing this component or the parent ends the whole run, while a lost copy costs only its own
    // cell.
    if (IsDestroyed() || !engine::IsAlive(root)) return;
    if (!engine::IsAlive(copy)) continue;
    copy->set_name(sprite->name());
    engine::Transform* t = copy->transform();
    t->set_localPosition({x, 0, z});
    t->set_localEulerAngles(angles);
    t->set_localScale(engine::Vector3::one());
    if (auto* renderer = copy->GetComponent<engine::SpriteRenderer>()) {
      renderer->set_sprite(sprite);
      renderer->set_sortingOrder(0);
    }
  }
}

std::optional<std::string> XMapDecosEditor::FindSpriteAtlasName(const std::string& imgName) {
  XStringList files;
  XFileUtil::FileCollectList(files, XMapTileEditor::mapDecoAtlasPath(), XEngineConst::IgnoreExt,
                             XEngineConst::IgnoreFolder, XStringList{".png"}, std::nullopt, std::nullopt,
                             XStringList{imgName}, XStringList{XMapTileEditor::mapTextureDirPrefix});
  // The collection matches titles that contain the name; only an equal title counts.
  std::erase_if(files, [&](const std::string& f) {
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole text counts as the
    // file name. A search for tree drops tree2.png here.
    return XFileUtil::FileNameTitle(std::string_view(f).substr(f.find_last_of('/') + 1)) != imgName;
  });
  if (files.empty()) return std::nullopt;
  if (files.size() > 1) XLog::LogWarning("texture2D png name duplication ", imgName);
  const std::string& first = files.front();
  const size_t slash = first.find_last_of('/');
  // From a/sceneBig_x/tree.png, dir becomes a/sceneBig_x and the result sceneBig_x. A path with no
  // slash gives an empty name, which differs from none.
  const std::string dir = slash == std::string::npos ? std::string() : first.substr(0, slash);
  const size_t dirSlash = dir.find_last_of('/');
  return dirSlash == std::string::npos ? dir : dir.substr(dirSlash + 1);
}

std::shared_ptr<engine::Component> XMapDecosEditor::Clone() const {
  auto copy = std::make_shared<XMapDecosEditor>();
  copy->useGrid = useGrid;
  copy->perfab = perfab;
  copy->parent = parent;
  copy->lisSo = lisSo;
  copy->mapSo = mapSo;
  copy->randonType = randonType;
  copy->hillLis = hillLis;
  copy->TreeLis = TreeLis;
  copy->crossLis = crossLis;
  copy->buildLis = buildLis;
  copy->mapDecoGroupNow = mapDecoGroupNow;
  copy->decoSize = decoSize;
  copy->remove = remove;
  return copy;
}

// Only these two refer to game objects; sprites and data assets are held by shared pointers and
// stay shared with the copy.
void XMapDecosEditor::RemapReferences(const engine::ObjectRemap& map) {
  perfab = map.Remap(perfab);
  parent = map.Remap(parent);
}

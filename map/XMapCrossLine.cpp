/*
 * Lays an object between two points by scaling and placing it, and swaps the material it shows.
 * SetCrossLineArgs only stores values, so a change shows after the next DrawCrossLine. Nothing
 * here turns the object, so its long axis must be lined up with the two points elsewhere.
 */
#include "map/XMapCrossLine.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "foundation/XString.h"

void XMapCrossLine::SetCrossLineArgs(engine::Vector3 inStart, engine::Vector3 inEnd, float scaleWidth,
                                     bool bScaleHeightY) {
  startPos = inStart;
  endPos = inEnd;
  scaleWidthSize = scaleWidth;
  scaleHeightYorX = bScaleHeightY;
}

void XMapCrossLine::DrawCrossLine() {
  // With points 6 apart and a width of 2, stretching along y gives the scale (2, 6, 2) and the
  // tiling (1, 3), one repeat for each width of length. The width must not be 0, as it divides.
  const float d = engine::Vector3::Distance(startPos, endPos), w = scaleWidthSize;
  const engine::Vector3 scale = scaleHeightYorX ? engine::Vector3(w, d, w) : engine::Vector3(d, w, w);
  const engine::Vector2 uv = scaleHeightYorX ? engine::Vector2(1, d / w) : engine::Vector2(d / w, 1);
  if (auto* filter = GetComponent<engine::MeshFilter>(); filter && filter->sharedMesh()) {
    engine::Mesh& mesh = *filter->sharedMesh();
    // Every vertex gets the same pair, so the tiling is constant over the whole strip.
    mesh.SetUVs(2, std::vector<engine::Vector2>(static_cast<std::size_t>(mesh.vertexCount()), uv));
  }
  transform()->set_localScale(scale);
  transform()->set_position((startPos + endPos) * 0.5f);
}

bool XMapCrossLine::SetCrossSharedMat(std::shared_ptr<engine::Material> mat) {
  auto* renderer = GetComponent<engine::Renderer>();
  if (!renderer) return false;
  const engine::Material* shown = renderer->sharedMaterial();
  if (!shown) {
    renderer->set_sharedMaterials({std::move(mat)});
    return true;
  }
  const std::optional<std::string_view> name =
      mat ? std::optional<std::string_view>(mat->name()) : std::nullopt;
  // Names decide, not pointers: a different material object with the same name is not applied.
  if (XString::StringSameWith(shown->name(), name, true)) return false;
  renderer->set_sharedMaterial(std::move(mat));
  return true;
}

void XMapCrossLine::ClearCrossSharedMat() {
  if (auto* renderer = GetComponent<engine::Renderer>()) renderer->set_sharedMaterials({});
}

std::shared_ptr<engine::Component> XMapCrossLine::Clone() const {
  auto copy = std::make_shared<XMapCrossLine>();
  copy->startPos = startPos;
  copy->endPos = endPos;
  copy->scaleHeightYorX = scaleHeightYorX;
  copy->scaleWidthSize = scaleWidthSize;
  return copy;
}

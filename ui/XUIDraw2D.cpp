/*
 * Builds the chart's mesh from arr and Max; the setters mark the vertices dirty, which writing the
 * fields directly does not.
 */
#include "ui/XUIDraw2D.h"

#include <cmath>
#include <numbers>

void XUIDraw2D::SetMax(float max) {
  Max = max;
  SetVerticesDirty();
}

void XUIDraw2D::SetArr(std::optional<std::vector<float>> values) {
  arr = std::move(values);
  SetVerticesDirty();
}

engine::Texture* XUIDraw2D::mainTexture() const {
  if (activeSprite) return activeSprite->texture();
  return texture.get();
}

void XUIDraw2D::OnPopulateMesh(engine::VertexHelper& vh) {
  vh.Clear();
  // The zeros are stored in arr itself, replacing one or two values set before.
  if (!arr || arr->size() <= 2) arr = std::vector<float>(3, 0.0f);
  const int n = static_cast<int>(arr->size());
  const engine::Rect r = GetPixelAdjustedRect();
  const float w = r.width, h = r.height;
  const engine::Color c = color();
  vh.AddVert({0, 0, 0}, c, {0.5f, 0.5f});
  for (int k = 0; k < n; ++k) {
    const float a = static_cast<float>(k + 1) * 2 * std::numbers::pi_v<float> / static_cast<float>(n);
    // With width 200, Max 100 and four values, a first value of 50 gives reach 50 at angle π/2:
    // corner (50, 0), u 0.75.
    const float reach = Max == 0 ? 0 : w * 0.5f * (*arr)[k] / Max;
    const float x = std::sin(a) * reach, y = std::cos(a) * reach;
    vh.AddVert({x, y, 0}, c, {w != 0 ? x / w + 0.5f : 0.5f, h != 0 ? y / h + 0.5f : 0.5f});
    // Corner k is vertex k + 1; the last triangle wraps round to vertex 1.
    vh.AddTriangle(0, k + 1, k + 2 > n ? 1 : k + 2);
  }
}

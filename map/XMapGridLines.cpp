/*
 * Draws the grid in immediate mode from the camera's post-render event, subscribed to while the
 * component is enabled. Start runs RebuildGridLines, which turns size, unit and centre into the
 * corner and extents that DrawGridLines reads. A later change to the size or centre therefore
 * shows only after another rebuild, while colour and offset are read afresh on each draw.
 */
#include "map/XMapGridLines.h"

#include "engine/GL.h"
#include "engine/GameObject.h"
#include "foundation/XLog.h"
#include "render/XShaderUtility.h"

void XMapGridLines::RebuildGridLines() {
  // With the defaults, 10 cells of 10 give a length of 100, and a centre at 0 puts the corner at
  // -50.
  gridLength.z = gridUnit * gridSize.z;
  gridPosBegin.z = gridCenterPos.z - gridLength.z * 0.5f;
  gridLength.x = gridSize.x * gridUnit;
  gridPosBegin.x = gridCenterPos.x - gridLength.x * 0.5f;
  gridPosBegin.y = gridCenterPos.y;
}

void XMapGridLines::OnEnable() {
  mCamera = GetComponent<engine::Camera>();
  if (auto* camera = mCamera.Get())
    camera->onPostRender() += engine::Callback<void(engine::Camera*)>::Bind(this, &XMapGridLines::OnCameraRendered);
}

void XMapGridLines::OnDisable() {
  // Null when OnEnable found no camera, which leaves nothing to unsubscribe.
  if (auto* camera = mCamera.Get())
    camera->onPostRender() -= engine::Callback<void(engine::Camera*)>::Bind(this, &XMapGridLines::OnCameraRendered);
  mCamera = nullptr;
}

void XMapGridLines::DrawGridLines() {
  // Written as a negation so that a NaN unit is refused too.
  if (!(gridUnit > 0)) {
    if (!mWarnedUnit) XLog::LogWarning("XMapGridLines: gridUnit must be above 0; no grid is drawn");
    mWarnedUnit = true;
    return;
  }
  if (!mMaterial) mMaterial = XShaderUtility::CreateMaterial(std::string(kShaderName));
  if (!mMaterial) return;
  mMaterial->SetPass(0);
  engine::GL::Begin(engine::GL::LINES);
  engine::GL::Color(gridColor);
  const engine::Vector3 b = gridPosBegin + gridOffset;
  // The steps add up (as the lines have always been placed); a step too small to change a large
  // sum ends its loop there.
  for (float s = 0; s <= gridLength.z;) {
    // Lines parallel to x: a unit of 10 over a length of 100 gives 11, both edges included.
    engine::GL::Vertex3(b.x, b.y, b.z + s);
    engine::GL::Vertex3(b.x + gridLength.x, b.y, b.z + s);
    if (!(s + gridUnit > s)) break;
    s += gridUnit;
  }
  // Lines parallel to z. A fractional gridSize has no line on the far edge: 2.5 cells of 10 draw
  // at 0, 10 and 20, not at 25.
  for (float s = 0; s <= gridLength.x;) {
    engine::GL::Vertex3(b.x + s, b.y, b.z);
    engine::GL::Vertex3(b.x + s, b.y, b.z + gridLength.z);
    if (!(s + gridUnit > s)) break;
    s += gridUnit;
  }
  engine::GL::End();
}

void XMapGridLines::OnDestroy() {
  if (mMaterial) XShaderUtility::DestroyMaterial(mMaterial.get());
  mMaterial.reset();
}

std::shared_ptr<engine::Component> XMapGridLines::Clone() const {
  // mWarnedUnit is not copied, so a copy logs its own warning.
  auto copy = std::make_shared<XMapGridLines>();
  copy->gridUnit = gridUnit;
  copy->gridSize = gridSize;
  copy->gridCenterPos = gridCenterPos;
  copy->gridOffset = gridOffset;
  copy->gridColor = gridColor;
  copy->gridPosBegin = gridPosBegin;
  copy->gridLength = gridLength;
  return copy;
}

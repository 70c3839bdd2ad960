/*
 * Turns two end points, a width and a side into a drawn border strip. DrawAreaLine works from the
 * public settings as they stand when it runs, at Start or on a direct call, so a later change to
 * them shows only after another call. The sprite variant just stores its values.
 */
#include "map/XMapAreaLine.h"

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "map/XMapArea.h"

void XMapAreaLine::DrawAreaLine() {
  if (auto* filter = GetComponent<engine::MeshFilter>(); filter && filter->sharedMesh())
    XMapAreaMesh::Colour(*filter->sharedMesh(), areaLineColor);
  const engine::Vector3 b = areaLineBeginPos, e = areaLineEndPos;
  const float w = areaBorderWidth;
  // The side moves just one edge of the rectangle: from (0, 0) to (10, 0) with a width of 3, Up
  // gives {0, 0, 10, 3} and Down gives {0, -3, 10, 0}.
  switch (areaBorderDir) {
    case XMapAreaLineDir::Up: areaLineRect = {b.x, b.y, e.x, e.y + w}; break;
    case XMapAreaLineDir::Down: areaLineRect = {b.x, b.y - w, e.x, e.y}; break;
    case XMapAreaLineDir::Left: areaLineRect = {b.x - w, b.y, e.x, e.y}; break;
    case XMapAreaLineDir::Right: areaLineRect = {b.x, b.y, e.x + w, e.y}; break;
  }
  engine::Transform* t = transform();
  t->set_localScale({w, engine::Vector3::Distance(b, e), 1});
  // Equal points give no direction to look along, so the old rotation stays and the length is 0.
  // Otherwise LookRotation aims local z at the end point, and the quarter turn about x brings
  // local y, the scaled length, onto that line.
  if (b != e) {
    t->set_localRotation(engine::Quaternion::LookRotation(e - b));
    t->Rotate(engine::Vector3(1, 0, 0), 90);
  }
}

void XMapAreaLineBySprite::SetAreaLineArgs(engine::Vector3 inStart, engine::Vector3 inEnd, engine::Color inColor,
                                           float borderWidth, float borderLineWidth) {
  areaLineBeginPos = inStart;
  areaLineEndPos = inEnd;
  areaLineColor = inColor;
  areaBorderWidth = borderWidth;
  areaBorderLineWidth = borderLineWidth;
}

std::shared_ptr<engine::Component> XMapAreaLine::Clone() const {
  auto copy = std::make_shared<XMapAreaLine>();
  copy->areaLineColor = areaLineColor;
  copy->areaLineBeginPos = areaLineBeginPos;
  copy->areaLineEndPos = areaLineEndPos;
  copy->areaBorderWidth = areaBorderWidth;
  copy->areaBorderAlpha = areaBorderAlpha;
  copy->areaBorderLineWidth = areaBorderLineWidth;
  copy->areaBorderLineAlpha = areaBorderLineAlpha;
  copy->areaBorderDir = areaBorderDir;
  copy->areaLineRect = areaLineRect;
  return copy;
}

std::shared_ptr<engine::Component> XMapAreaLineBySprite::Clone() const {
  auto copy = std::make_shared<XMapAreaLineBySprite>();
  copy->areaLineColor = areaLineColor;
  copy->areaLineBeginPos = areaLineBeginPos;
  copy->areaLineEndPos = areaLineEndPos;
  copy->areaBorderWidth = areaBorderWidth;
  copy->areaBorderLineWidth = areaBorderLineWidth;
  copy->areaBorderFlip = areaBorderFlip;
  return copy;
}

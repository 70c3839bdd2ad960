/*
 * Applies the world map's visibility answer to the object and reports it to the script, doing work
 * only when something differs.
 */
#include "map/XMapViewVisible.h"

#include "core/script/XLuaCallUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "foundation/XUtility.h"
#include "map/XWorldMap.h"

void XMapViewVisible::DisableMapViewVisible() {
  // Disabling comes first, so no later Update brings the object back.
  set_enabled(false);
  XUtility::SetTransVisible(transform(), false, true, behavMask);
}

bool XMapViewVisible::SetMapViewVisible(bool bVisible) {
  return XUtility::SetTransVisible(transform(), bVisible, true, behavMask);
}

void XMapViewVisible::SetWorldPosition(float x, float y, float z) {
  if (engine::Transform* t = transform()) t->set_position({x, y, z});
}

void XMapViewVisible::Update() {
  const XWorldMap* map = mapWorld.Get();
  engine::Transform* trans = transform();
  if (!map || !trans) return;
  const bool v = isLine ? map->IsWorldLineInCamCircle(lineBegin, lineEnd)
                        : map->IsWorldPosInCamView(trans->position(), 0);
  // Skips only when an answer was applied before, it is unchanged, and the object really is in
  // that state. The first Update therefore always applies, even when the answer equals the initial
  // false.
  if (mIsInit && v == isVisible && XUtility::IsTransVisible(trans, true) == v) return;
  isVisible = v;
  XUtility::SetTransVisible(trans, v, true, behavMask);
  // The script may destroy this component or replace its function: hold both across the call.
  auto self = shared_from_this();
  const script::LuaFunctionPtr call = onMapViewVisible;
  XLuaCallUtil::CallFunction(false, call, v);
  if (IsDestroyed()) return;
  // Set last, so isInit is still false during the first script call.
  mIsInit = true;
}

void XMapViewVisible::OnDestroy() {
  if (onMapViewVisible) onMapViewVisible->Release();
  onMapViewVisible.reset();
}

std::shared_ptr<engine::Component> XMapViewVisible::Clone() const {
  // The callback and the remembered answer are not copied, so the copy's first Update applies
  // afresh.
  auto copy = std::make_shared<XMapViewVisible>();
  copy->mapWorld = mapWorld;
  copy->behavMask = behavMask;
  copy->debugTag = debugTag;
  copy->isLine = isLine;
  copy->lineBegin = lineBegin;
  copy->lineEnd = lineEnd;
  copy->set_enabled(enabled());
  return copy;
}

void XMapViewVisible::RemapReferences(const engine::ObjectRemap& map) { mapWorld = map.Remap(mapWorld); }

/*
 * Records a part's attachment points and morph bones, looks points up by name or by bone id, and
 * passes hit events from the clips to a callback. Ids are first turned into names, so both lookups
 * follow the same rules.
 */
#include "map/XModelPartMeta.h"

#include "map/XModelConst.h"

XModelPartMeta::XModelPartMeta() {
  SetAnimationEventReceiver("OnHitEvent", [this](int hitIndex) { OnHitEvent(hitIndex); });
}

void XModelPartMeta::Clear() {
  BoneNameList.clear();
  BoneObjList.clear();
}

void XModelPartMeta::AddBonePoint(std::string name, engine::GameObject* go) {
  BoneNameList.push_back(std::move(name));
  BoneObjList.emplace_back(go);
}

engine::Transform* XModelPartMeta::FindBonePoint(std::string_view boneName) const {
  for (std::size_t i = 0; i < BoneNameList.size(); ++i) {
    if (BoneNameList[i] != boneName) continue;
    // The first match decides, so a later entry of the same name is not tried even when this one
    // has no object.
    if (i >= BoneObjList.size()) return nullptr;
    engine::GameObject* go = BoneObjList[i].Get();
    return go ? go->transform() : nullptr;
  }
  return nullptr;
}

engine::Transform* XModelPartMeta::FindBonePoint(int32_t boneId) const {
  std::optional<std::string> name = XModelConst::GetBoneName(boneId);
  return name ? FindBonePoint(*name) : nullptr;
}

void XModelPartMeta::AddMorphObject(engine::GameObject* obj) {
  if (!morphObjectList) morphObjectList = std::make_shared<ObjectList>();
  morphObjectList->emplace_back(obj);
}

void XModelPartMeta::OnHitEvent(int32_t hitIndex) {
  if (metaPartKey != XModelConst::MODEL_PART_BODY) return;
  auto callback = OnAnimationHit;  // the callback may replace itself
  if (callback) (*callback)(hitIndex);
}

std::shared_ptr<engine::Component> XModelPartMeta::Clone() const {
  auto copy = std::make_shared<XModelPartMeta>();
  copy->metaPartKey = metaPartKey;
  copy->metaPartNo = metaPartNo;
  copy->BoneNameList = BoneNameList;
  copy->BoneObjList = BoneObjList;
  // A new list keeps later additions apart from the source's, and a null one becomes empty, which
  // RemapReferences needs because it dereferences the list.
  copy->morphObjectList = std::make_shared<ObjectList>(morphObjectList ? *morphObjectList : ObjectList{});
  copy->OnAnimationHit = OnAnimationHit;
  return copy;
}

void XModelPartMeta::RemapReferences(const engine::ObjectRemap& map) {
  for (auto& ref : BoneObjList) ref = map.Remap(ref);
  for (auto& ref : *morphObjectList) ref = map.Remap(ref);
}

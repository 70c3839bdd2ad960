/*
 * Connects component type names found in bundles with the C++ types and the functions that fill
 * them. Register hands the tables over, and ApplyMeta and ApplyPart later copy stored fields into
 * a component. Both leave a member as it is when its field is not stored, so the defaults of the
 * component types still count.
 */
#include "map/XModelBundleTypes.h"

#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "map/XModelMeta.h"
#include "map/XModelMorph.h"
#include "map/XModelMorphAsset.h"
#include "map/XModelPartMeta.h"

namespace {

using engine::SerializedFields;
using engine::SerializedValue;

std::vector<std::string> Texts(const SerializedFields& f, const char* name) {
  std::vector<std::string> out;
  for (const SerializedValue& v : f[name].AsArray()) out.push_back(v.AsText());
  return out;
}

// Adds one entry per stored item and skips none, so positions stay those of the stored list.
std::vector<engine::Ref<engine::GameObject>> Objects(const SerializedFields& f, const char* name) {
  std::vector<engine::Ref<engine::GameObject>> out;
  for (const SerializedValue& v : f[name].AsArray()) out.emplace_back(v.AsObject<engine::GameObject>());
  return out;
}

void ApplyPart(XModelPartMeta& p, const SerializedFields& f) {
  // The current value is passed as the fallback, which does for single values what Has does for
  // the lists.
  p.metaPartKey = f["metaPartKey"].AsText(p.metaPartKey);
  p.metaPartNo = f["metaPartNo"].AsText(p.metaPartNo);
  if (f.Has("BoneNameList")) p.BoneNameList = Texts(f, "BoneNameList");
  if (f.Has("BoneObjList")) p.BoneObjList = Objects(f, "BoneObjList");
  // Assigned through the pointer: the list must already exist, and its contents are replaced
  // rather than the list itself.
  if (f.Has("morphObjectList")) *p.morphObjectList = Objects(f, "morphObjectList");
}

void ApplyMeta(XModelMeta& m, const SerializedFields& f) {
  if (f.Has("groupMainRoot")) m.groupMainRoot = f["groupMainRoot"].AsObject<engine::GameObject>();
  if (f.Has("groupMainBodyRoot")) m.groupMainBodyRoot = f["groupMainBodyRoot"].AsObject<engine::GameObject>();
  if (f.Has("animGroupKeyList")) {
    // The loop below appends, so earlier keys have to go first.
    m.animGroupKeyList.clear();
    for (const SerializedValue& v : f["animGroupKeyList"].AsArray()) m.animGroupKeyList.push_back(v.AsInt());
  }
  if (f.Has("animGroupPathList")) m.animGroupPathList = Texts(f, "animGroupPathList");
  m.runtimeAnimId = f["runtimeAnimId"].AsInt(m.runtimeAnimId);
  m.runtimeAnimGroupId = f["runtimeAnimGroupId"].AsInt(m.runtimeAnimGroupId);
  if (f.Has("runtimeAnimCtrl"))
    m.runtimeAnimCtrl = engine::Ref<engine::RuntimeAnimatorController>(
        f["runtimeAnimCtrl"].AsAsset<engine::RuntimeAnimatorController>());
}

}  // namespace

void XModelBundleTypes::Register() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XModelMeta>("XModelMeta", &ApplyMeta);
  ComponentTypes::Register<XModelPartMeta>("XModelPartMeta", &ApplyPart);
  // A null apply function means that no stored fields are copied by this code.
  ComponentTypes::Register<XModelMorph>("XModelMorph", nullptr);
  ComponentTypes::Register<XModelSample>("XModelSample", nullptr);
  XModelMorphAsset::Register();
}

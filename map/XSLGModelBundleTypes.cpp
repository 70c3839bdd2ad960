/*
 * Fills map model components from the saved fields of a scene. Register files one apply function
 * per component name, and each apply function reads its fields by name and writes them into the
 * component it is given. Single numbers, flags and colours pass the member's current value as the
 * fallback, while lists and references are written only when their field is present. Enum, Links,
 * Ints and Record do the conversions that both model components or their lists need.
 */
#include "map/XSLGModelBundleTypes.h"

#include <algorithm>

#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "map/XSLGModelPlay.h"

namespace {

using engine::SerializedFields;
using engine::SerializedValue;

// Outside input: whole numbers clamped into the int range (NaN as 0).
int32_t Whole(float x) { return x == x ? static_cast<int32_t>(std::clamp(x, -2147483520.0f, 2147483520.0f)) : 0; }

// Only 0 to last is accepted; anything else keeps the current value. With last 4, a saved 5 or -1
// leaves the mode as it was.
template <class E>
E Enum(const SerializedFields& f, const char* name, E current, int32_t last) {
  const int32_t v = f[name].AsInt(static_cast<int32_t>(current));
  return v >= 0 && v <= last ? static_cast<E>(v) : current;
}

// Gives one link per saved entry and drops none, so positions match the saved array.
template <class T>
std::vector<engine::Ref<T>> Links(const SerializedFields& f, const char* name) {
  std::vector<engine::Ref<T>> out;
  for (const SerializedValue& v : f[name].AsArray()) out.emplace_back(v.AsObject<T>());
  return out;
}

std::vector<int32_t> Ints(const SerializedFields& f, const char* name) {
  std::vector<int32_t> out;
  for (const SerializedValue& v : f[name].AsArray()) out.push_back(v.AsInt());
  return out;
}

// One saved clip record: its numbers, texture position and the skins' materials.
XSLGModelMeta::AnimSkinMatPtr Record(const SerializedFields& r) {
  auto rec = std::make_shared<XSLGModelMeta_AnimSkinMat>();
  rec->animId = r["animId"].AsInt();
  rec->animLoop = r["animLoop"].AsBool();
  rec->animLength = r["animLength"].AsFloat();
  rec->animFps = r["animFps"].AsInt();
  rec->animFrameCount = r["animFrameCount"].AsInt();
  rec->animFrameTime = r["animFrameTime"].AsFloat();
  // The position is saved as floats and cut toward zero, so (12, 3.9) gives column 12, row 3.
  const engine::Vector2 pos = r["animTexPos"].AsVector2();
  rec->animTexPos = {Whole(pos.x), Whole(pos.y)};
  const std::vector<SerializedValue> names = r["animSkinNameList"].AsArray();
  const std::vector<SerializedValue> mats = r["animSkinMatList"].AsArray();
  // The names decide the length, which keeps both lists of the record parallel: three names with
  // two materials file the third skin with a null material, and surplus materials are ignored.
  for (std::size_t i = 0; i < names.size(); ++i)
    rec->AddAnimSkinMat(names[i].AsText(), i < mats.size() ? mats[i].AsAsset<engine::Material>() : nullptr);
  return rec;
}

// Play state such as modelIsInited and bakerPlayTime is not read, so a loaded model still goes
// through its start step.
void ApplyModel(XSLGModelMeta& m, const SerializedFields& f) {
  // These reads take no fallback, so Has is what keeps an absent field from overwriting the
  // member.
  if (f.Has("modelRoot")) m.modelRoot = f["modelRoot"].AsObject<engine::GameObject>();
  m.modelAnimMode = Enum(f, "modelAnimMode", m.modelAnimMode, 4);
  if (f.Has("modelMeshRenderList")) m.modelMeshRenderList = Links<engine::MeshRenderer>(f, "modelMeshRenderList");
  if (f.Has("modelMeshFilterList")) m.modelMeshFilterList = Links<engine::MeshFilter>(f, "modelMeshFilterList");
  if (f.Has("animatorList")) m.animatorList = Links<engine::Animator>(f, "animatorList");
  if (f.Has("animatorGroupIdList")) m.animatorGroupIdList = Ints(f, "animatorGroupIdList");
  if (f.Has("animatorGroupIdPathList")) {
    m.animatorGroupIdPathList.clear();
    for (const SerializedValue& v : f["animatorGroupIdPathList"].AsArray()) m.animatorGroupIdPathList.push_back(v.AsText());
  }
  if (f.Has("bakerAnimIdMatList")) {
    // The id list is the records' ids, so the two stay parallel whatever the bundle says.
    m.bakerAnimIdList.clear();
    m.bakerAnimIdMatList.clear();
    for (const SerializedValue& v : f["bakerAnimIdMatList"].AsArray()) {
      XSLGModelMeta::AnimSkinMatPtr rec = Record(v.AsRecord());
      // The lookup sees the records filed so far, so the first one of an id wins: ids 1, 11, 1
      // leave two records.
      if (m.FindBakerAnimMat(rec->animId)) continue;  // each clip id once
      // The id is taken before the move below, which leaves rec null.
      m.bakerAnimIdList.push_back(rec->animId);
      m.bakerAnimIdMatList.push_back(std::move(rec));
    }
  }
  if (f.Has("bakerAnimTexSize")) {
    const engine::Vector2 size = f["bakerAnimTexSize"].AsVector2();
    // A side below 1 is stored as it is; TexSizeUsable later stops frames from being written for
    // it.
    m.bakerAnimTexSize = {Whole(size.x), Whole(size.y)};
  }
  m.bakerAnimPlayMode = Enum(f, "bakerAnimPlayMode", m.bakerAnimPlayMode, 2);
  m.bakerFrameDefault = f["bakerFrameDefault"].AsInt(m.bakerFrameDefault);
  m.bakerPlayFps = f["bakerPlayFps"].AsInt(m.bakerPlayFps);
  m.bakerAnimTransition = f["bakerAnimTransition"].AsFloat(m.bakerAnimTransition);
  m.bakerAnimLooping = f["bakerAnimLooping"].AsBool(m.bakerAnimLooping);
  m.bakerAnimLoopTime = f["bakerAnimLoopTime"].AsFloat(m.bakerAnimLoopTime);
  m.baseBakerAnimLoopTime = f["baseBakerAnimLoopTime"].AsFloat(m.baseBakerAnimLoopTime);
  if (f.Has("bakerAnimLoopIdList")) m.bakerAnimLoopIdList = Ints(f, "bakerAnimLoopIdList");
  if (f.Has("shadowObject")) m.shadowObject = f["shadowObject"].AsObject<engine::GameObject>();
  if (f.Has("shadowRenderer")) m.shadowRenderer = f["shadowRenderer"].AsObject<engine::MeshRenderer>();
  if (f.Has("haloObject")) m.haloObject = f["haloObject"].AsObject<engine::GameObject>();
  if (f.Has("haloRenderer")) m.haloRenderer = f["haloRenderer"].AsObject<engine::MeshRenderer>();
  // UITouch is the highest layer number accepted here.
  m.modelSortingLayer = Enum(f, "modelSortingLayer", m.modelSortingLayer, static_cast<int32_t>(XSortingLayer::UITouch));
  m.modelSortingOrderId = f["modelSortingOrderId"].AsInt(m.modelSortingOrderId);
}

void ApplyPlay(XSLGModelPlay& p, const SerializedFields& f) {
  // A present list replaces the old one as a whole, even when it was saved empty.
  if (f.Has("modelMetaList")) p.modelMetaList = Links<XSLGModelMeta>(f, "modelMetaList");
  if (f.Has("modelAnimIdList")) p.modelAnimIdList = Ints(f, "modelAnimIdList");
  p.modelColor = f["modelColor"].AsColor(p.modelColor);
  p.playCurAnimId = f["playCurAnimId"].AsInt(p.playCurAnimId);
  p.playBeginTime = f["playBeginTime"].AsFloat(p.playBeginTime);
  p.playFps = f["playFps"].AsInt(p.playFps);
  p.modelSortingLayer = Enum(f, "modelSortingLayer", p.modelSortingLayer, static_cast<int32_t>(XSortingLayer::UITouch));
  p.modelSortingOrderId = f["modelSortingOrderId"].AsInt(p.modelSortingOrderId);
  p.useHalo = f["useHalo"].AsBool(p.useHalo);
  p.haloColor = f["haloColor"].AsColor(p.haloColor);
  if (f.Has("shadowLight")) p.shadowLight = f["shadowLight"].AsObject<XShadowLight>();
  p.bakerShadowMode = Enum(f, "bakerShadowMode", p.bakerShadowMode, 3);
}

}  // namespace

void XSLGModelBundleTypes::Register() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XSLGModelMeta>("XSLGModelMeta", &ApplyModel);
  ComponentTypes::Register<XSLGModelPlay>("XSLGModelPlay", &ApplyPlay);
  ComponentTypes::Register<XSLGLocalModelBatchTest>(
      "XSLGLocalModelBatchTest", [](XSLGLocalModelBatchTest& b, const SerializedFields& f) {
        b.shadowMode = Enum(f, "shadowMode", b.shadowMode, 3);
        b.renderQueue = f["renderQueue"].AsInt(b.renderQueue);
      });
  // Registered with a null apply function, so no saved values are applied to it.
  ComponentTypes::Register<XSLGLocalModelRoot>("XSLGLocalModelRoot", nullptr);
}

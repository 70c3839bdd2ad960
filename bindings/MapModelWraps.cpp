/*
 * Publishes the map model component, its clip and clip-group tables and two mode enumerations to
 * scripts. Free functions stand between the registrar and the C++ classes where a member pointer
 * will not do: maps become script tables, a texture size becomes a vector, and optional trailing
 * arguments become sets of overloads. The two table classes work on static maps, so what one
 * script assigns is seen by later lookups everywhere, whereas the model helpers act on the object
 * passed first. The Wrap functions at the end list these helpers under the names scripts use.
 */
#include "bindings/MapModelWraps.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bindings/ScriptMaps.h"
#include "core/script/ScriptClass.h"
#include "engine/GameObject.h"
#include "map/XModelBakeAsset.h"
#include "map/XSLGModelConst.h"
#include "map/XSLGModelMeta.h"
#include "render/XShadowLight.h"

using script::Ctor;

namespace {
// The clip tables' maps as plain script tables (nested maps as nested tables).
template <class M>
using Table = bindings::ScriptMap<M>;
}  // namespace

namespace bindings {

namespace {

using A = XSLGModelAnim;
using G = XSLGModelAnimGroup;
using M = XSLGModelMeta;
using NameIds = Table<std::map<std::string, int32_t>>;
using IdNames = Table<std::map<int32_t, std::string>>;
using IdLoops = Table<std::map<int32_t, bool>>;
using IdChildren = Table<std::map<int32_t, std::map<int32_t, std::string>>>;
using IdIds = Table<std::map<int32_t, int32_t>>;
// A script may set a table to nil: the table is then empty, and its lookups answer their
// unknown values.
template <class T>
using Maybe = bindings::ScriptMaybeMap<decltype(T::map)>;
// Map is deduced from the argument, so one template serves the flat and the nested maps. The
// argument is taken by value, which lets its contents be moved out instead of copied.
template <class Map>
Map OrEmpty(bindings::ScriptMaybeMap<Map> v) {
  // With a table given, its map is moved into the result; with nil, a new empty map is returned.
  // Either way the setter replaces the old contents and never merges.
  return v.map ? std::move(*v.map) : Map{};
}

// The braces fill a Table wrapper with a copy of the static map, and the script receives a plain
// table. Changing that table, say names["run"] = 12, leaves the C++ map as it was until the whole
// table is assigned back through the setter.
NameIds GetAnimNames() { return {A::modelAnimNameDict}; }
void SetAnimNames(Maybe<NameIds> v) { A::modelAnimNameDict = OrEmpty(std::move(v)); }
IdNames GetAnimIds() { return {A::modelAnimIdDict}; }
// Only the id-to-name map changes here. The name-to-id map is separate, so a script that adds a
// clip has to assign both modelAnimIdDict and modelAnimNameDict for the two directions to agree.
void SetAnimIds(Maybe<IdNames> v) { A::modelAnimIdDict = OrEmpty(std::move(v)); }
IdLoops GetBakerIds() { return {A::baker_ModelAnimIdDict}; }
void SetBakerIds(Maybe<IdLoops> v) { A::baker_ModelAnimIdDict = OrEmpty(std::move(v)); }
IdChildren GetIdleContent() { return {A::animIdleContent()}; }
IdIds GetToIdleContent() { return {A::animToIdleContent()}; }
// By name or by id, chosen by the argument's type: the name form is tried first, since the id
// form would also take numeric text.
bool NeedBakerById(int32_t id, bool& isLoop) { return A::IsAnimNeedBaker(id, isLoop); }
bool NeedBakerByName(std::string_view name, bool& isLoop) { return A::IsAnimNeedBaker(name, isLoop); }

IdNames GetGroupNames() { return {G::modelAnimGroupNameDict}; }
void SetGroupNames(Maybe<IdNames> v) { G::modelAnimGroupNameDict = OrEmpty(std::move(v)); }
NameIds GetGroupIds() { return {G::modelAnimGroupIdDict}; }
void SetGroupIds(Maybe<NameIds> v) { G::modelAnimGroupIdDict = OrEmpty(std::move(v)); }
IdChildren GetGroupChildren() { return {G::animGroupIdChildDict}; }
void SetGroupChildren(Maybe<IdChildren> v) { G::animGroupIdChildDict = OrEmpty(std::move(v)); }
bool InGroupById(int32_t group, int32_t id) { return G::IsAnimIdInGroup(group, id); }
// The name form is registered ahead of the id form for the same reason as in IsAnimNeedBaker: a
// group given as the text "1" must be looked up as a name, not converted to group 1.
bool InGroupByName(std::string_view group, int32_t id) { return G::IsAnimIdInGroup(group, id); }

// The texture size travels as a two-component vector.
engine::Vector2 GetTexSize(M* m) {
  return {static_cast<float>(m->bakerAnimTexSize.x), static_cast<float>(m->bakerAnimTexSize.y)};
}
void SetTexSize(M* m, engine::Vector2 v) {
  // The casts drop the fraction toward zero: (512.9, 256.0) from a script is stored as 512 by 256,
  // so a computed size is best rounded before it is assigned.
  m->bakerAnimTexSize = {static_cast<int32_t>(v.x), static_cast<int32_t>(v.y)};
}
// An unset list reads as an empty one, so scripts cannot tell the two apart.
std::vector<int32_t> GetLoopIds(M* m) { return m->bakerAnimLoopIdList.value_or(std::vector<int32_t>{}); }
// After an assignment, even of an empty table, the optional holds a value; this property offers no
// way back to the unset state.
void SetLoopIds(M* m, std::vector<int32_t> v) { m->bakerAnimLoopIdList = std::move(v); }
// A copy of the model's block; writing one replaces the block's values.
engine::MaterialPropertyBlock GetBlock(M* m) { return m->bakerMatBlock(); }
void SetBlock(M* m, engine::MaterialPropertyBlock v) { m->bakerMatBlock() = std::move(v); }
XSLGAnimShadowMode GetShadowMode(M* m) { return m->bakerShadowMode(); }
// Shadow mode and halo visibility are written through the model's own setters, so the work those
// setters do happens for script writes too.
void SetShadowMode(M* m, XSLGAnimShadowMode v) { m->set_bakerShadowMode(v); }
bool GetHaloVisible(M* m) { return m->haloVisible(); }
void SetHaloVisible(M* m, bool v) { m->set_haloVisible(v); }
engine::Color GetHaloColor(M* m) { return m->haloColor(); }
void SetHaloColor(M* m, engine::Color v) { m->SetHaloColor(v); }
// The shadow light's fields live in the model's base, which scripts do not see as a class.
engine::Color GetShadowColor(M* m) { return m->shadowColor; }
// The M* parameter is what makes these work: &M::shadowColor has the type of a pointer to the
// base's member, because the field is declared there, and would bring in a class the scripts do
// not know.
void SetShadowColor(M* m, engine::Color v) { m->shadowColor = v; }
engine::Vector4 GetShadowLightDir(M* m) { return m->shadowLightDir; }
void SetShadowLightDir(M* m, engine::Vector4 v) { m->shadowLightDir = v; }
engine::Vector4 GetShadowFadeOut(M* m) { return m->shadowFadeOut; }
void SetShadowFadeOut(M* m, engine::Vector4 v) { m->shadowFadeOut = v; }
// The field is a handle, not a raw pointer: Get() unwraps it for the script, and the assignment in
// SetLight wraps the pointer again.
XShadowLight* GetLight(M* m) { return m->shadowLight.Get(); }
void SetLight(M* m, XShadowLight* v) { m->shadowLight = v; }

// Trailing arguments may be left out.
void ShadowVisible1(M* m, bool visible) { m->SetBackerShadowVisible(visible); }
// Default arguments are not part of a function pointer's type, so a pointer to
// SetBackerShadowVisible itself would demand all of them. One function per argument count lets the
// C++ defaults fill in the rest.
void ShadowVisible2(M* m, bool visible, XSLGAnimShadowMode mode) { m->SetBackerShadowVisible(visible, mode); }
// Arguments can only be dropped from the right. model:PlayModelAnim(11) reaches Play1 and leaves
// mode, group and sw to the C++ defaults; a script that wants to pass group must pass mode as
// well.
bool Play1(M* m, int32_t id) { return m->PlayModelAnim(id); }
bool Play2(M* m, int32_t id, XSLGAnimPlayMode mode) { return m->PlayModelAnim(id, mode); }
bool Play3(M* m, int32_t id, XSLGAnimPlayMode mode, int32_t group) { return m->PlayModelAnim(id, mode, group); }
bool Play4(M* m, int32_t id, XSLGAnimPlayMode mode, int32_t group, bool sw) {
  return m->PlayModelAnim(id, mode, group, sw);
}
// The digit counts the arguments after the model: show, x, y, z and w make five.
void Specular5(M* m, bool show, float x, float y, float z, float w) { m->SetModelSpecular(show, x, y, z, w); }
void Specular6(M* m, bool show, float x, float y, float z, float w, std::optional<std::string> c) {
  m->SetModelSpecular(show, x, y, z, w, c);
}
void Specular7(M* m, bool show, float x, float y, float z, float w, std::optional<std::string> c, float power) {
  m->SetModelSpecular(show, x, y, z, w, c, power);
}
void Specular8(M* m, bool show, float x, float y, float z, float w, std::optional<std::string> c, float power,
               float gloss) {
  m->SetModelSpecular(show, x, y, z, w, c, power, gloss);
}
// Seven forms cover one to seven arguments. A new trailing parameter on SetBakerAnimLoop needs
// another form here and in the Func list of Wrap_XSLGModelMeta, or scripts cannot pass it.
void Loop1(M* m, bool on) { m->SetBakerAnimLoop(on); }
void Loop2(M* m, bool on, int32_t t) { m->SetBakerAnimLoop(on, t); }
void Loop3(M* m, bool on, int32_t t, int32_t a) { m->SetBakerAnimLoop(on, t, a); }
void Loop4(M* m, bool on, int32_t t, int32_t a, int32_t b) { m->SetBakerAnimLoop(on, t, a, b); }
void Loop5(M* m, bool on, int32_t t, int32_t a, int32_t b, int32_t c) { m->SetBakerAnimLoop(on, t, a, b, c); }
void Loop6(M* m, bool on, int32_t t, int32_t a, int32_t b, int32_t c, int32_t d) {
  m->SetBakerAnimLoop(on, t, a, b, c, d);
}
void Loop7(M* m, bool on, int32_t t, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  m->SetBakerAnimLoop(on, t, a, b, c, d, e);
}
// The by-value shared_ptr keeps the record alive for the length of the call, which matters because
// only the raw pointer is passed on. An empty shared_ptr arrives as null.
bool IsLoop(M* m, std::shared_ptr<XSLGModelMeta_AnimSkinMat> r) { return m->BakerCurAnimIsLoop(r.get()); }
// Here the shared_ptr itself is handed over, so the model is able to share ownership of the record
// after the call returns.
void SetCur(M* m, std::shared_ptr<XSLGModelMeta_AnimSkinMat> r) { m->SetCurBakeRunAnimId(r); }
void AddMat(M* m, const XSkinClipData& clip, const std::string& skin) { m->AddBakerAnimMat(clip, skin); }
void AddGroup(M* m, int32_t key, std::string path) { m->AddAnimGroup(key, std::move(path)); }

}  // namespace

void Wrap_XSLGModelMeta(script::Registrar& r) {
  // In a Var with two functions the reader comes first and the writer second; in the overload
  // lists below the shorter forms come first. There is no New entry, so this chain offers scripts
  // no constructor, unlike those of the two table classes.
  r.BeginClass<M, engine::MonoBehaviour>("XSLGModelMeta")
      .Func<&M::InitModelMeta>("InitModelMeta")
      .Func<&M::OnModelMetaStart>("OnModelMetaStart")
      .Func<&M::SetAnimRandFactor>("SetAnimRandFactor")
      .Func<&IsLoop>("BakerCurAnimIsLoop")
      .Func<&SetCur>("SetCurBakeRunAnimId")
      .Func<&M::ResetBakeRunAnim>("ResetBakeRunAnim")
      .Func<&ShadowVisible1, &ShadowVisible2>("SetBackerShadowVisible")
      .Func<&M::SetBackerShadowLight>("SetBackerShadowLight")
      .Func<&M::SetModelColor>("SetModelColor")
      .Func<&Specular5, &Specular6, &Specular7, &Specular8>("SetModelSpecular")
      .Func<&M::SetBackerHaloVisible>("SetBackerHaloVisible")
      .Func<&M::SetHaloColor>("SetHaloColor")
      .Func<&M::SetHaloScale>("SetHaloScale")
      .Func<&AddMat>("AddBakerAnimMat")
      .Func<&M::FindBakerAnimMat>("FindBakerAnimMat")
      .Func<&M::RemoveBakerAnimMat>("RemoveBakerAnimMat")
      .Func<&Play1, &Play2, &Play3, &Play4>("PlayModelAnim")
      .Func<&M::UpdateModelSortingLayer>("UpdateModelSortingLayer")
      .Func<&M::ExChangeSorting>("ExChangeSorting")
      .Func<&Loop1, &Loop2, &Loop3, &Loop4, &Loop5, &Loop6, &Loop7>("SetBakerAnimLoop")
      .Func<&M::OnModelUpdateLoop>("OnModelUpdateLoop")
      .Func<&AddGroup>("AddAnimGroup")
      .Func<&M::FindAnimGroup>("FindAnimGroup")
      .Var<&M::modelRoot>("modelRoot")
      .Var<&M::modelAnimMode>("modelAnimMode")
      .Var<&M::modelIsInited>("modelIsInited")
      .Var<&M::modelMeshRenderList>("modelMeshRenderList")
      .Var<&M::modelMeshFilterList>("modelMeshFilterList")
      .Var<&M::animatorGroupIdList>("animatorGroupIdList")
      .Var<&M::animatorGroupIdPathList>("animatorGroupIdPathList")
      .Var<&M::animatorList>("animatorList")
      .Var<&M::runtimeAnimId>("runtimeAnimId")
      .Var<&M::runtimeAnimGroupId>("runtimeAnimGroupId")
      .Var<&M::runtimeAnimCtrl>("runtimeAnimCtrl")
      .Var<&M::bakerAnimIdList>("bakerAnimIdList")
      .Var<&M::bakerAnimIdMatList>("bakerAnimIdMatList")
      .Var<&GetTexSize, &SetTexSize>("bakerAnimTexSize")
      .Var<&M::bakerCurAnimId>("bakerCurAnimId")
      .Var<&M::bakerPlayTime>("bakerPlayTime")
      .Var<&M::bakerPlayFrameIndex>("bakerPlayFrameIndex")
      .Var<&M::bakerAnimPlayMode>("bakerAnimPlayMode")
      .Var<&M::bakerFrameDefault>("bakerFrameDefault")
      .Var<&M::bakerPlayFps>("bakerPlayFps")
      .Var<&M::bakerAnimTransition>("bakerAnimTransition")
      .Var<&M::bakerAnimTransitioning>("bakerAnimTransitioning")
      .Var<&M::modelColor>("modelColor")
      .Var<&M::bakerAnimLooping>("bakerAnimLooping")
      .Var<&M::bakerAnimLoopTime>("bakerAnimLoopTime")
      .Var<&M::baseBakerAnimLoopTime>("baseBakerAnimLoopTime")
      .Var<&M::bakerAnimLoopPassTime>("bakerAnimLoopPassTime")
      .Var<&M::bakerAnimLoopIndex>("bakerAnimLoopIndex")
      .Var<&GetLoopIds, &SetLoopIds>("bakerAnimLoopIdList")
      .Var<&M::shadowObject>("shadowObject")
      .Var<&GetLight, &SetLight>("shadowLight")
      .Var<&GetShadowColor, &SetShadowColor>("shadowColor")
      .Var<&GetShadowLightDir, &SetShadowLightDir>("shadowLightDir")
      .Var<&GetShadowFadeOut, &SetShadowFadeOut>("shadowFadeOut")
      .Var<&M::haloObject>("haloObject")
      .Var<&M::modelSortingLayer>("modelSortingLayer")
      .Var<&M::modelSortingOrderId>("modelSortingOrderId")
      .Var<&GetShadowMode, &SetShadowMode>("bakerShadowMode")
      .Var<&GetHaloVisible, &SetHaloVisible>("haloVisible")
      .Var<&GetHaloColor, &SetHaloColor>("haloColor")
      .Var<&GetBlock, &SetBlock>("bakerMatBlock")
      .End();
}

// The Const numbers are literals typed here, not values read from XSLGModelAnim, so renumbering a
// clip in C++ means editing this list too.
void Wrap_XSLGModelAnim(script::Registrar& r) {
  r.BeginClass<A>("XSLGModelAnim")
      .New<Ctor<>>()
      .Func<&A::GetAnimId>("GetAnimId")
      .Func<&A::GetAnimName>("GetAnimName")
      .Func<&A::IsAnimNameSameWithId>("IsAnimNameSameWithId")
      .Func<&A::IsIdleAnim>("IsIdleAnim")
      .Func<&A::IsIdleChild>("IsIdleChild")
      .Func<&A::FindToBackAnimId>("FindToBackAnimId")
      .Func<&NeedBakerByName, &NeedBakerById>("IsAnimNeedBaker")
      .Var<&GetAnimNames, &SetAnimNames>("modelAnimNameDict")
      .Var<&GetAnimIds, &SetAnimIds>("modelAnimIdDict")
      .Var<&GetBakerIds, &SetBakerIds>("baker_ModelAnimIdDict")
      .Var<&A::baker_ModelAnimTexSizeMax>("baker_ModelAnimTexSizeMax")
      .ReadOnly<&A::AnimStateName>("AnimStateName")
      .ReadOnly<&A::AnimStateSwitchName>("AnimStateSwitchName")
      .ReadOnly<&A::AnimStateAutoSwitchName>("AnimStateAutoSwitchName")
      .ReadOnly<&A::AnimStateWaitInitName>("AnimStateWaitInitName")
      .ReadOnly<&A::idleName>("idleName")
      .ReadOnly<&A::idle1Name>("idle1Name")
      .ReadOnly<&A::idle2Name>("idle2Name")
      .ReadOnly<&A::runName>("runName")
      .ReadOnly<&A::atkName>("atkName")
      .ReadOnly<&A::walkName>("walkName")
      .ReadOnly<&A::defName>("defName")
      .ReadOnly<&A::dieName>("dieName")
      .ReadOnly<&A::default_IdleId>("default_IdleId")
      .ReadOnly<&A::baker_default_animId>("baker_default_animId")
      .ReadOnly<&GetIdleContent>("animIdleContent")
      .ReadOnly<&GetToIdleContent>("animToIdleContent")
      .Const("idle", 1)
      .Const("idle1", 2)
      .Const("idle2", 3)
      .Const("run", 11)
      .Const("atk", 21)
      .Const("walk", 31)
      .Const("defend", 41)
      .Const("die", 81)
      .End();
}

// The group numbers are literals as well. The name and id dictionaries are independent maps, so a
// script that adds a group has to assign both.
void Wrap_XSLGModelAnimGroup(script::Registrar& r) {
  r.BeginClass<G>("XSLGModelAnimGroup")
      .New<Ctor<>>()
      .Func<&G::GetAnimGroupName>("GetAnimGroupName")
      .Func<&G::GetAnimGroupId>("GetAnimGroupId")
      .Func<&InGroupByName, &InGroupById>("IsAnimIdInGroup")
      .Var<&GetGroupNames, &SetGroupNames>("modelAnimGroupNameDict")
      .Var<&GetGroupIds, &SetGroupIds>("modelAnimGroupIdDict")
      .Var<&GetGroupChildren, &SetGroupChildren>("animGroupIdChildDict")
      .ReadOnly<&G::groupAllName>("groupAllName")
      .ReadOnly<&G::groupSceneName>("groupSceneName")
      .ReadOnly<&G::groupUIName>("groupUIName")
      .Const("groupAll", 0)
      .Const("groupScene", 1)
      .Const("groupUI", 2)
      .End();
}

void Wrap_XSLGAnimPlayMode(script::Registrar& r) {
  using P = XSLGAnimPlayMode;
  r.BeginEnum<P>("XSLGAnimPlayMode").Value("None", P::None).Value("Loop", P::Loop).Value("Once", P::Once).End();
}

// Values come from the enumerators, so a renumbered C++ enum carries over to scripts after a
// rebuild; a new enumerator appears only once it is listed here.
void Wrap_XSLGAnimShadowMode(script::Registrar& r) {
  using S = XSLGAnimShadowMode;
  r.BeginEnum<S>("XSLGAnimShadowMode")
      .Value("None", S::None)
      .Value("Quad", S::Quad)
      .Value("Plane", S::Plane)
      .Value("Light", S::Light)
      .End();
}

}  // namespace bindings

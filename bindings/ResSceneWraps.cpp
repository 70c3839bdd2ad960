/*
 * Registers the scene, scale-pool, idle-clear, resource-branch and sprite-atlas classes with the
 * script side, one Wrap function per class. Most members are bound straight from the C++ class;
 * the small functions in the unnamed namespace sit in between where a value must change shape,
 * such as load modes sent as numbers, or static names and dictionaries handed over by value. The
 * classes based on engine::MonoBehaviour are registered without a constructor, while the others
 * get one through New. The quoted names are what scripts look up, so they must stay when a C++
 * name changes.
 */
#include "bindings/ResSceneWraps.h"

#include <map>
#include <optional>
#include <string>

#include "core/script/ScriptClass.h"
#include "res/XResBranch.h"
#include "res/XResourceIdleCleaner.h"
#include "res/XSceneManager.h"
#include "res/XSceneTimer.h"
#include "res/XTextureScalePool.h"
#include "res/XTexxMetaUtility.h"
#include "res/XUISpriteAtlasListener.h"

using script::Ctor;
using script::LuaFunctionPtr;
using script::Overload;

namespace bindings {
namespace {

// Scene load modes travel as their numbers.
engine::LoadSceneMode Mode(int mode) { return static_cast<engine::LoadSceneMode>(mode); }
// The mode number is cast as it is, so the script has to pass a value that engine::LoadSceneMode
// defines.
void LoadScene(const std::string& name, int mode) { XSceneManager::LoadScene(name, Mode(mode)); }
void LoadSceneAsync(const std::string& name, int mode) { XSceneManager::LoadSceneAsync(name, Mode(mode)); }
void DoLoadSceneAsync(XSceneManager* m, const std::string& name, int mode) { m->DoLoadSceneAsync(name, Mode(mode)); }
// LoadSceneRef is reached through load and store, so it cannot be bound as a plain field like
// IsSceneUnloading.
int32_t GetLoadSceneRefVar() { return XSceneManager::LoadSceneRef.load(); }
// Replaces the counter outright. Reading and then writing from a script is two steps: if it reads
// 2, another caller raises the counter to 3 and the script then stores 3, one of the two
// increments is lost.
void SetLoadSceneRefVar(int32_t v) { XSceneManager::LoadSceneRef.store(v); }
XSceneManager* SceneManagerInstance() { return XSceneManager::Instance(); }

XUISpriteAtlasListener* ListenerInstance() { return XUISpriteAtlasListener::Instance(); }
bool SpriteBindRegist(XUISpriteAtlasListener* l, const std::string& spriteName, int32_t instanceID,
                      XUISpriteShow* show) {
  // A null show answers false before the listener is touched, so a script cannot tell it from a
  // false given by the listener.
  return show && l->SpriteBindRegist(spriteName, instanceID, show);
}

// The branch statics by accessors.
int32_t GetBranchId() { return XResBranch::ResBranchId(); }
void SetBranchId(int32_t v) { XResBranch::SetResBranchId(v); }
std::string GetBranchDirName() { return XResBranch::ResBranchDirName(); }
void SetBranchDirName(std::string v) { XResBranch::SetResBranchDirName(v); }
std::string GetBranchDirPath() { return XResBranch::ResBranchDirPath(); }
void SetBranchDirPath(std::string v) { XResBranch::SetResBranchDirPath(v); }
std::string GetBranchName() { return XResBranch::ResBranchName(); }
// Returns a copy of the map, so adding a key to the result leaves the branch dictionary as it was;
// the script has to assign the whole dictionary back.
std::map<std::string, int32_t> GetNameDict() { return XResBranch::resBranchNameDict(); }
// Replaces the whole map: with entries a and b present, assigning a dictionary that holds only a
// drops b.
void SetNameDict(std::map<std::string, int32_t> v) { XResBranch::resBranchNameDict() = std::move(v); }
std::map<int32_t, std::string> GetIdDict() { return XResBranch::resBranchIdDict(); }
// Sets only the id-to-name direction. A script that changes a branch has to assign both
// dictionaries to keep them in step, since neither setter here updates the other.
void SetIdDict(std::map<int32_t, std::string> v) { XResBranch::resBranchIdDict() = std::move(v); }
std::string DefaultName() { return XResBranch::defaultUndefinedName; }
std::string EnusName() { return XResBranch::enusName; }
std::string ZhcnName() { return XResBranch::zhcnName; }

std::string IdleCleanUI() { return XResourceIdleCleaner::XResIdleClean_UI; }

}  // namespace

void Wrap_XResourceIdleCleaner(script::Registrar& r) {
  using C = XResourceIdleCleaner;
  r.BeginClass<C>("XResourceIdleCleaner")
      .New<Ctor<>>()
      .Func<&C::Destroy>("Destroy")
      .Func<&C::Clear>("Clear")
      .Func<&C::OnUpdate>("OnUpdate")
      .Func<&C::UI_SetIdleClear>("UI_SetIdleClear")
      .Func<&C::UI_RemoveIdleClear>("UI_RemoveIdleClear")
      .Func<&C::UI_IsIdleClearing>("UI_IsIdleClearing")
      .Func<&C::UI_StartIdleClear>("UI_StartIdleClear")
      .Func<&C::UI_StopIdleClear>("UI_StopIdleClear")
      .Func<&C::SetIdleClearOp>("SetIdleClearOp")
      .Func<&C::RemoveIdleClearOp>("RemoveIdleClearOp")
      .Func<&C::FindIdleClearOp>("FindIdleClearOp")
      .ReadOnly<&IdleCleanUI>("XResIdleClean_UI")
      .End();
}

// New takes one string, so scripts have to supply it when they create an operation. The status
// values are exported as class constants to let scripts name a state instead of writing its
// number.
void Wrap_XResIdleClearOp(script::Registrar& r) {
  using O = XResIdleClearOp;
  r.BeginClass<O>("XResIdleClearOp")
      .New<Ctor<std::string>>()
      .Func<&O::Destroy>("Destroy")
      .Func<&O::DelClearResTag>("DelClearResTag")
      .Func<&O::AddClearResTag>("AddClearResTag")
      .Func<&O::DelClearOpStrArg>("DelClearOpStrArg")
      .Func<&O::AddClearOpStrArg>("AddClearOpStrArg")
      .Func<&O::SetIdleMaxMS>("SetIdleMaxMS")
      .Func<&O::ResetIdlePassTime>("ResetIdlePassTime")
      .Func<&O::SetLuaFunc>("SetLuaFunc")
      .Func<&O::IsResClearing>("IsResClearing")
      .Func<&O::SetIdleClearOpStatus>("SetIdleClearOpStatus")
      .Func<&O::OnUpdate>("OnUpdate")
      .Const("DEFAULT_IDLE_MAX_MS", O::DEFAULT_IDLE_MAX_MS)
      .Const("XResIdleCleanStatus_None", O::XResIdleCleanStatus_None)
      .Const("XResIdleCleanStatus_Timing", O::XResIdleCleanStatus_Timing)
      .Const("XResIdleCleanStatus_TimesUp", O::XResIdleCleanStatus_TimesUp)
      .Const("XResIdleCleanStatus_Clearing", O::XResIdleCleanStatus_Clearing)
      .Const("XResIdleCleanStatus_ClearOk", O::XResIdleCleanStatus_ClearOk)
      .Const("XResIdleCleanStatus_ClearCancel", O::XResIdleCleanStatus_ClearCancel)
      .End();
}

void Wrap_XTexxMetaUtility(script::Registrar& r) {
  using U = XTexxMetaUtility;
  r.BeginClass<U>("XTexxMetaUtility")
      .New<Ctor<>>()
      .Func<&U::DestroyTexxMeta>("DestroyTexxMeta")
      .Func<&U::FindTexxMeta>("FindTexxMeta")
      .End();
}

// It derives from engine::Object directly and not from MonoBehaviour, so unlike the components in
// these bindings it is registered with a constructor.
void Wrap_XTexxMetaAsset(script::Registrar& r) {
  using A = XTexxMetaAsset;
  r.BeginClass<A, engine::Object>("XTexxMetaAsset")
      .New<Ctor<>>()
      .Func<&A::SetOriSize>("SetOriSize")
      .Var<&A::texxScaleX>("texxScaleX")
      .Var<&A::texxScaleY>("texxScaleY")
      .Var<&A::texxScaleX_ori>("texxScaleX_ori")
      .Var<&A::texxScaleY_ori>("texxScaleY_ori")
      .End();
}

void Wrap_XTextureScalePool(script::Registrar& r) {
  using P = XTextureScalePool;
  // PrepareTextureToScalePool is overloaded, so its bare address would be ambiguous; each Overload
  // cast picks one signature. The casts name plain function pointers with the pool first, so both
  // must remain static members. The forms differ from the third argument on: the short one takes
  // the texture there, the long one takes two numbers before it.
  r.BeginClass<P, engine::MonoBehaviour>("XTextureScalePool")
      .Func<&P::ClearTexx2DScalePool>("ClearTexx2DScalePool")
      .Func<&P::ClearTexx2DScaleGroup>("ClearTexx2DScaleGroup")
      .Func<&P::ClearTexx2DScaleName>("ClearTexx2DScaleName")
      .Func<Overload<void (*)(P*, const std::string&, engine::Texture2D*, int32_t, bool)>(
                &P::PrepareTextureToScalePool),
            Overload<void (*)(P*, const std::string&, int32_t, int32_t, engine::Texture2D*, int32_t, bool)>(
                &P::PrepareTextureToScalePool)>("PrepareTextureToScalePool")
      .Func<&P::GetTextureInScalePool>("GetTextureInScalePool")
      .Func<&P::GetSpriteInScalePool>("GetSpriteInScalePool")
      .End();
}

void Wrap_XSceneTimer(script::Registrar& r) {
  using T = XSceneTimer;
  // onTimerSecond and OnTimerSecond differ only in case, which Lua tells apart: the first is the
  // field that holds the callback, the second registers the delegate type.
  r.BeginClass<T, engine::MonoBehaviour>("XSceneTimer")
      .Func<&T::SetTimer>("SetTimer")
      .Func<&T::StopTimer>("StopTimer")
      .Var<&T::passTime>("passTime")
      .Var<&T::leftTime>("leftTime")
      .Var<&T::onTimerSecond>("onTimerSecond")
      .Var<&T::isWork>("isWork")
      .Delegate<T::OnTimerSecond>("OnTimerSecond")
      .End();
}

void Wrap_XSceneBehaviour(script::Registrar& r) {
  // An empty member list still tells the script side of the type and its base class.
  r.BeginClass<XSceneBehaviour, engine::MonoBehaviour>("XSceneBehaviour").End();
}

void Wrap_XSceneManager(script::Registrar& r) {
  using M = XSceneManager;
  // The three loaders go through the functions above because of their mode argument. LoadSceneRef
  // is a writable property next to AddLoadSceneRef, DelLoadSceneRef and GetLoadSceneRef; assigning
  // the property does not pass through them.
  r.BeginClass<M, engine::MonoBehaviour>("XSceneManager")
      .Func<&M::InitStart>("InitStart")
      .Func<&M::DoUnLoadSceneAsync>("DoUnLoadSceneAsync")
      .Func<&DoLoadSceneAsync>("DoLoadSceneAsync")
      .Func<&M::StaticMeshCombine>("StaticMeshCombine")
      .Func<&M::StaticMeshCombine_scene>("StaticMeshCombine_scene")
      .Func<&M::AddLoadSceneRef>("AddLoadSceneRef")
      .Func<&M::DelLoadSceneRef>("DelLoadSceneRef")
      .Func<&M::GetLoadSceneRef>("GetLoadSceneRef")
      .Func<&M::IsSceneInBuildList>("IsSceneInBuildList")
      .Func<&M::UnLoadSceneAsync>("UnLoadSceneAsync")
      .Func<&LoadScene>("LoadScene")
      .Func<&LoadSceneAsync>("LoadSceneAsync")
      .Func<&M::DoStaticMeshCombine>("DoStaticMeshCombine")
      .Func<&M::TryStaticMeshCombine>("TryStaticMeshCombine")
      .Var<&M::IsSceneUnloading>("IsSceneUnloading")
      .Var<&GetLoadSceneRefVar, &SetLoadSceneRefVar>("LoadSceneRef")
      .ReadOnly<&SceneManagerInstance>("Instance")
      .End();
}

void Wrap_XResBranch(script::Registrar& r) {
  using B = XResBranch;
  // IsResBranchSame takes either an id or a name, and the casts select the overload for each.
  // ResBranchName is read-only, while the id, the directory name and the directory path can be
  // assigned.
  r.BeginClass<B>("XResBranch")
      .New<Ctor<>>()
      .Func<&B::GetResBranchNameFromPfRes>("GetResBranchNameFromPfRes")
      .Func<&B::FixResBranchPath_BundleFullPath>("FixResBranchPath_BundleFullPath")
      .Func<&B::FixResBranchPath_BundleName>("FixResBranchPath_BundleName")
      .Func<&B::IsPathInResBranch>("IsPathInResBranch")
      .Func<&B::IsResBranchEditor>("IsResBranchEditor")
      .Func<&B::IsResBranchMode>("IsResBranchMode")
      .Func<Overload<bool (*)(int32_t)>(&B::IsResBranchSame),
            Overload<bool (*)(const std::string&)>(&B::IsResBranchSame)>("IsResBranchSame")
      .Func<&B::GetResBranchId>("GetResBranchId")
      .Func<&B::GetResBranchName>("GetResBranchName")
      .Func<&B::IsResBranchValidByName>("IsResBranchValidByName")
      .Var<&B::resBranchSpriteOnAwake>("resBranchSpriteOnAwake")
      .Var<&GetNameDict, &SetNameDict>("resBranchNameDict")
      .Var<&GetIdDict, &SetIdDict>("resBranchIdDict")
      .Var<&GetBranchId, &SetBranchId>("ResBranchId")
      .Var<&GetBranchDirName, &SetBranchDirName>("ResBranchDirName")
      .Var<&GetBranchDirPath, &SetBranchDirPath>("ResBranchDirPath")
      .ReadOnly<&DefaultName>("defaultUndefinedName")
      .ReadOnly<&EnusName>("enusName")
      .ReadOnly<&ZhcnName>("zhcnName")
      .ReadOnly<&GetBranchName>("ResBranchName")
      .Const("defaultUndefined", B::defaultUndefined)
      .Const("enus", B::enus)
      .Const("zhcn", B::zhcn)
      .Delegate<B::ResBranchSpriteOnAwake>("ResBranchSpriteOnAwake")
      .End();
}

void Wrap_XUISpriteAtlasListener(script::Registrar& r) {
  using L = XUISpriteAtlasListener;
  // SpriteBindRegist goes through the local function for its null test on the show component; the
  // other functions are bound directly from the class.
  r.BeginClass<L, engine::MonoBehaviour>("XUISpriteAtlasListener")
      .Func<&L::AddSprite>("AddSprite")
      .Func<&L::ClearSpriteDict>("ClearSpriteDict")
      .Func<&L::GetBundlePahtBySpriteName>("GetBundlePahtBySpriteName")
      .Func<&SpriteBindRegist>("SpriteBindRegist")
      .Func<&L::SpriteBindRemove>("SpriteBindRemove")
      .Func<&L::DoSALoaded>("DoSALoaded")
      .Func<&L::GetSaIsLoaded>("GetSaIsLoaded")
      .Func<&L::ReloadSpriteAtlas>("ReloadSpriteAtlas")
      .Func<&L::UIImageTrackListInit>("UIImageTrackListInit")
      .Func<&L::UIImageTrackListFilter>("UIImageTrackListFilter")
      .Func<&L::Get>("Get")
      .Func<&L::AddSprite_BundleName>("AddSprite_BundleName")
      .Func<&L::ClearAllSprite_BundleName>("ClearAllSprite_BundleName")
      .ReadOnly<&ListenerInstance>("Instance")
      .End();
}

void Wrap_XUISpriteShow(script::Registrar& r) {
  using S = XUISpriteShow;
  r.BeginClass<S, engine::MonoBehaviour>("XUISpriteShow")
      .Func<&S::SetImgOrSpDisable>("SetImgOrSpDisable")
      .Func<&S::SetImgOrSpEnable>("SetImgOrSpEnable")
      .Func<&S::GetImgOrSpEnabled>("GetImgOrSpEnabled")
      .Func<&S::DoSaLoaded>("DoSaLoaded")
      .Var<&S::oriEnabledFlag>("oriEnabledFlag")
      .End();
}

void Wrap_XUISpriteSetting(script::Registrar& r) {
  using S = XUISpriteSetting;
  // Prop binds a getter and setter pair of the class itself, so assigning sprSize runs set_sprSize
  // rather than writing a field.
  r.BeginClass<S, engine::MonoBehaviour>("XUISpriteSetting")
      .Func<&S::UpdateSpriteSettings>("UpdateSpriteSettings")
      .Prop<&S::sprSize, &S::set_sprSize>("sprSize")
      .End();
}

}  // namespace bindings

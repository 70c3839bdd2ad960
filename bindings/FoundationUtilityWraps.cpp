// Script classes of the engine-object utilities (XUtility), beside the other foundation wrappers.
#include <optional>
#include <string>

#include "bindings/FoundationWraps.h"
#include "core/script/ScriptClass.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/ui/Image.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/RectTransform.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "foundation/XUtility.h"

using script::Ctor;
using script::Overload;

namespace bindings {

namespace {
using U = XUtility;
using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

void SetTransForWnd2(engine::RectTransform* w, Transform* p) { U::SetTransForWnd(w, p); }
// The two forms take two or five arguments and nothing in between: a script gives both vectors and
// the scale, or leaves all three to the native defaults.
void SetTransForWnd5(engine::RectTransform* w, Transform* p, Vector2 a, Vector2 b, Vector3 s) {
  U::SetTransForWnd(w, p, a, b, s);
}
// This form and the next both take two arguments, so the type of the second, a number or a layer
// name, has to tell them apart.
int32_t MaskOffInt(int32_t m, int32_t l) { return U::SetLayerMaskOff(m, l); }
int32_t MaskOffName(int32_t m, const std::string& l) { return U::SetLayerMaskOff(m, l); }
void DestroyObject(engine::Object* o) { U::Destroy(o); }
int RaycastRay(const engine::Ray& r, float d) { return U::RaycastAllNonAlloc(r, d); }
// Takes a camera and a point instead of a ready ray. With three arguments against two, the count
// separates it from the form above.
int RaycastCam(const engine::Camera* c, Vector3 p, float d) { return U::RaycastAllNonAlloc(c, p, d); }
// The native function fills a list passed by reference, which a script cannot supply that way. A
// new list is made for each call and returned, so results of earlier calls are not overwritten.
std::vector<Vector3> CamCorners(const engine::Camera* c, float d) {
  std::vector<Vector3> out;
  U::GetCamViewportCorners(c, d, out);
  return out;
}
// The same movement can be given as three numbers or as one vector; both forms share one script
// name.
void Translate3(Transform* t, float x, float y, float z) { U::TransWorldTranslate(t, x, y, z); }
void TranslateV(Transform* t, Vector3 v) { U::TransWorldTranslate(t, v); }
// Path and result are both optional, so nil can be passed in and can come back. The native
// function decides when that happens.
std::optional<std::string> BundleNameByPath(const std::optional<std::string>& p, bool ext) {
  return U::FormatBundleNameByPath(p, ext);
}
// Registered under two script names, IsValidObject and IsValidReference, so a change here affects
// both. It asks the engine whether the object is alive instead of only comparing the pointer with
// null.
bool IsValidObject(engine::Object* o) { return engine::IsAlive(o); }
bool IsApplicationPlatform(int32_t p) {
  // Scripts pass the platform as a plain number. The cast does not check it, so a number without
  // an enumerator reaches the native function unchanged.
  return U::IsApplicationPlatform(static_cast<engine::RuntimePlatform>(p));
}
// Scripts learn whether a module is built in; the module itself stays native.
std::optional<std::string> LoadAssembly(const std::string& name) {
  // A null module becomes nil and a found one becomes its name, so a script can use the result
  // directly as a condition. The name is copied into the returned string, which leaves no pointer
  // to the module in script hands.
  const XCodeModule* m = U::LoadAssembly(name);
  return m ? std::optional<std::string>(m->name) : std::nullopt;
}
uint32_t MakeKey32(uint32_t a, uint32_t b) {
  // Each half of the key has 16 bits, so only the low 16 bits of an argument survive: 65535 passes
  // unchanged, while 70000 becomes 70000 - 65536 = 4464. Callers must keep both parts within 0 to
  // 65535 to get them back intact.
  return U::MakeKey32(static_cast<uint16_t>(a), static_cast<uint16_t>(b));
}
// Widens the result to 32 bits, the same type that MakeKey32 accepts, so the parts of a key can be
// fed back into it without a conversion.
uint32_t GetKey32First(uint32_t k) { return U::GetKey32First(k); }
uint32_t GetKey32Next(uint32_t k) { return U::GetKey32Next(k); }
// The forms differ in count as well as type: two integers make five arguments, one text makes
// four. The colour therefore sits in fourth place here and in third place below.
void GizmosGridLabelInts(Vector3 v, int a, int b, Color c, float y) { U::GizmosDrawGridLabel(v, a, b, c, y); }
void GizmosGridLabelText(Vector3 v, std::string_view t, Color c, float y) {
  U::GizmosDrawGridLabel(v, t, c, y);
}
std::vector<engine::RaycastHit> RaycastHits() {
  // Copies every place of the buffer, used or not, so the length of the list says nothing about
  // the number of hits. Changing the returned list does not touch the native buffer until a script
  // assigns it back through the setter.
  return std::vector<engine::RaycastHit>(U::raycastHitList.begin(), U::raycastHitList.end());
}
// The hit buffer takes the first hits given; the rest of its places are cleared.
void SetRaycastHits(const std::vector<engine::RaycastHit>& hits) {
  // The loop runs over the buffer, not the input, so its size never changes. With a buffer of 4
  // places and 2 hits given, places 0 and 1 are filled and 2 and 3 reset; with 6 hits, the last 2
  // are ignored. The reset keeps old hits from being read as new ones.
  for (size_t i = 0; i < U::raycastHitList.size(); ++i)
    U::raycastHitList[i] = i < hits.size() ? hits[i] : engine::RaycastHit{};
}
// The scripts' own copy of the shared empty list: what they store there stays theirs, and the
// native code (workers included) keeps handing out a list that is really empty.
XStringList gScriptStringListEmpty;
// Together with the setter below, this backs the script field StringListEmpty. Neither touches a
// member of U, so the value a script reads can differ from the list native code uses.
XStringList GetStringListEmpty() { return gScriptStringListEmpty; }
// Replaces the scripts' list as a whole. The stored value lasts beyond the call and is seen by
// every later read of the field.
void SetStringListEmpty(XStringList v) { gScriptStringListEmpty = std::move(v); }
}  // namespace

// Binds native functions directly where their signature suits scripts, and goes through the local
// functions above where overloads, defaults, enums or list results need adapting. When a native
// function gains an overload, taking its address here becomes ambiguous, so it needs such a
// function too. The names in quotes are what scripts depend on: a C++ function can be renamed
// freely as long as its quoted name stays. Fields given by two functions run that pair on each
// read and write, while the others are bound to the native variable itself.
void Wrap_XUtility(script::Registrar& r) {
  r.BeginClass<U>("XUtility")
      .Func<&IsApplicationPlatform>("IsApplicationPlatform")
      .Func<&U::IsAssemblyExist>("IsAssemblyExist")
      .Func<&LoadAssembly>("LoadAssembly")
      .Func<&U::SetCameraViewportRect>("SetCameraViewportRect")
      .Func<&Translate3, &TranslateV>("TransWorldTranslate")
      .Func<&U::TestTranslate>("TestTranslate")
      .Func<&IsValidObject>("IsValidObject")
      .Func<&U::SetUIImageAlpha>("SetUIImageAlpha")
      .Func<&U::IsNumer>("IsNumer")
      .Func<&U::FormatUnicode>("FormatUnicode")
      .Func<&U::NewGameObjectTrans>("NewGameObjectTrans")
      .Func<&U::NewGameObject>("NewGameObject")
      .Func<&U::CloneGameObjectTrans>("CloneGameObjectTrans")
      .Func<&U::CloneGameObject>("CloneGameObject")
      .Func<&SetTransForWnd2, &SetTransForWnd5>("SetTransForWnd")
      .Func<&U::SetTransForCustom>("SetTransForCustom")
      .Func<&U::UpdateChildLayer>("UpdateChildLayer")
      .Func<&U::SetParentAllChildTrans>("SetParentAllChildTrans")
      .Func<&DestroyObject>("Destroy")
      .Func<&U::DestroyImmediate>("DestroyImmediate")
      .Func<&U::DestroyAllChildImmediate>("DestroyAllChildImmediate")
      .Func<&U::DestroyAllChildTrans>("DestroyAllChildTrans")
      .Func<&U::DestroyAllChild>("DestroyAllChild")
      .Func<&U::DestroyAllChildOnTrash>("DestroyAllChildOnTrash")
      .Func<&U::IsTransVisible>("IsTransVisible")
      .Func<&U::SetTransBehavVisible>("SetTransBehavVisible")
      .Func<&U::SetTransVisible>("SetTransVisible")
      .Func<&U::ConvertVisibleTransPos>("ConvertVisibleTransPos")
      .Func<&U::LogTimeBegin>("LogTimeBegin")
      .Func<&U::LogTimeEnd>("LogTimeEnd")
      .Func<&U::FormatBytesToString>("FormatBytesToString")
      .Func<&U::FileNameFilterSymbol>("FileNameFilterSymbol")
      .Func<&BundleNameByPath>("FormatBundleNameByPath")
      .Func<&U::ClearConsole>("ClearConsole")
      .Func<&U::GetMainScene>("GetMainScene")
      .Func<&U::FindXSceneRootTrans>("FindXSceneRootTrans")
      .Func<&U::FindXSceneResRootTrans>("FindXSceneResRootTrans")
      .Func<&IsValidObject>("IsValidReference")
      .Func<&U::GetChildPathByObject>("GetChildPathByObject")
      .Func<&U::GetChildObjByParentRootName>("GetChildObjByParentRootName")
      .Func<&MaskOffInt, &MaskOffName>("SetLayerMaskOff")
      .Func<&MakeKey32>("MakeKey32")
      .Func<&GetKey32First>("GetKey32First")
      .Func<&GetKey32Next>("GetKey32Next")
      .Func<&U::GetKey32>("GetKey32")
      .Func<&U::MakeKey64>("MakeKey64")
      .Func<&U::GetKey64First>("GetKey64First")
      .Func<&U::GetKey64Next>("GetKey64Next")
      .Func<&U::GetKey64>("GetKey64")
      .Func<&RaycastRay, &RaycastCam>("RaycastAllNonAlloc")
      .Func<&U::RaycastNonAlloc>("RaycastNonAlloc")
      .Func<&CamCorners>("GetCamViewportCorners")
      .Func<&U::UDrawRay>("UDrawRay")
      .Func<&U::UDrawLine>("UDrawLine")
      .Func<&U::UDrawRectByPosHoldY>("UDrawRectByPosHoldY")
      .Func<&U::UDrawRect>("UDrawRect")
      .Func<&U::HandleDrawRect>("HandleDrawRect")
      .Func<&U::HandleDrawDottedRect>("HandleDrawDottedRect")
      .Func<&U::HandleDrawGrid>("HandleDrawGrid")
      .Func<&U::UDrawGrid>("UDrawGrid")
      .Func<&U::GizmosDrawSphere>("GizmosDrawSphere")
      .Func<&U::GizmosDrawWireCube>("GizmosDrawWireCube")
      .Func<&U::GizmosDrawCircle>("GizmosDrawCircle")
      .Func<&U::GizmosDrawLine>("GizmosDrawLine")
      .Func<&U::GizmosDrawRect>("GizmosDrawRect")
      .Func<&U::GizmosDrawLabel>("GizmosDrawLabel")
      .Func<&U::GizmosDrawTileLabel>("GizmosDrawTileLabel")
      .Func<&GizmosGridLabelInts, &GizmosGridLabelText>("GizmosDrawGridLabel")
      .Func<&U::GizmosDrawGrid>("GizmosDrawGrid")
      .Func<&U::SysSetCopyBuffer>("SysSetCopyBuffer")
      .Func<&U::SysGetCopyBuffer>("SysGetCopyBuffer")
      .Func<&U::HierarchySelect>("HierarchySelect")
      .Func<&U::IsUITextureFormatETC>("IsUITextureFormatETC")
      .Func<&U::DisableRenderWithShadow>("DisableRenderWithShadow")
      .Func<&U::CreateRectMesh>("CreateRectMesh")
      .Func<&U::CreateMeshQuadPlane>("CreateMeshQuadPlane")
      .Func<&U::RegexMatchBetween>("RegexMatchBetween")
      .Func<&U::Editor_GetSelectFolders>("Editor_GetSelectFolders")
      .Func<&U::Editor_GetSelectFiles>("Editor_GetSelectFiles")
      .Func<&U::Editor_GetScenePathAll>("Editor_GetScenePathAll")
      .New<Ctor<>>()
      .Var<&GetStringListEmpty, &SetStringListEmpty>("StringListEmpty")
      .Var<&RaycastHits, &SetRaycastHits>("raycastHitList")
      .Var<&U::SetTransVisibleMaxY>("SetTransVisibleMaxY")
      .Var<&U::SetTransVisibleMax>("SetTransVisibleMax")
      .Var<&U::TransVisibleBehavNone>("TransVisibleBehavNone")
      .Var<&U::TransVisibleBehavParticle>("TransVisibleBehavParticle")
      .Var<&U::TransVisibleBehavAnimator>("TransVisibleBehavAnimator")
      .Var<&U::TransVisibleBehavAnimation>("TransVisibleBehavAnimation")
      .Var<&U::TransVisibleBehavMeshRender>("TransVisibleBehavMeshRender")
      .Var<&U::TransVisibleBehavAnimBaker>("TransVisibleBehavAnimBaker")
      .Var<&U::TransVisibleBehavSpine>("TransVisibleBehavSpine")
      .Var<&U::TransVisibleBehavUIWnd>("TransVisibleBehavUIWnd")
      .End();
}

}  // namespace bindings

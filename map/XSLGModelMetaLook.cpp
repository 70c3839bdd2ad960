// XSLGModelMeta's look: shadow mode and its change step, plane shadow values, halo, tint,
// specular highlight and sorting.
#include "core/XEngineVarient.h"
#include "engine/Shader.h"
#include "foundation/XString.h"
#include "map/XSLGModelMeta.h"
#include "net/XWxMini.h"
#include "render/XShadowLight.h"

namespace {

// Callers keep the result in a function-local static, so each name is looked up once, on first
// use, and the id is shared by every instance.
int PropertyId(const char* name) { return engine::Shader::PropertyToID(name); }

// Exact comparison with no tolerance: a red of 0.5 against 0.5001 already counts as a change.
bool SameColor(const engine::Color& a, const engine::Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

// ---- shadow ----

XSLGAnimShadowMode XSLGModelMeta::BeforeBakerShadowChange(XSLGAnimShadowMode newMode) const {
  // Only Plane is replaced, and only for ids 2 and 3: with id 2 a Plane request gives Quad, with
  // id 1 it stays Plane.
  const bool web = bakerInWebGLOsId == 2 || bakerInWebGLOsId == 3;
  return web && newMode == XSLGAnimShadowMode::Plane ? XSLGAnimShadowMode::Quad : newMode;
}

void XSLGModelMeta::set_bakerShadowMode(XSLGAnimShadowMode mode) {
  // Converting comes before the comparison. On a web id a repeated Plane request turns into Quad,
  // equals the applied mode and stops there; comparing the raw value would rerun the change on
  // every call.
  mode = BeforeBakerShadowChange(mode);
  if (mode == mAppliedShadowMode) return;
  // OnBakerShadowChange reads the new mode from mShadowMode and takes the old one as its argument,
  // so mShadowMode is written before the call and mAppliedShadowMode after it.
  mShadowMode = mode;
  OnBakerShadowChange(mAppliedShadowMode);
  mAppliedShadowMode = mode;
}

// Undoes the old mode first, then sets up the new one. From Quad to Plane the quad object is
// switched off and the plane values are pushed; from Plane to None only the fade-out is pushed.
void XSLGModelMeta::OnBakerShadowChange(XSLGAnimShadowMode oldShadowMode) {
  static const int fadeOutId = PropertyId("_ShadowFadeOut");
  if (oldShadowMode == XSLGAnimShadowMode::Plane) {
    // Leaving Plane writes a w of 0, the counterpart of the 1 that UpdatePlaneShadowInfo writes
    // when no light is set.
    shadowFadeOut.w = 0;
    bakerMatBlock().Set(fadeOutId, shadowFadeOut);
    UpdateRenderMatBlock();
  }
  // Without a live quad renderer the mode still changes; there is just no object to switch.
  if (oldShadowMode == XSLGAnimShadowMode::Quad)
    if (engine::MeshRenderer* quad = shadowRenderer.Get()) quad->gameObject()->SetActive(false);
  if (mShadowMode == XSLGAnimShadowMode::Plane) {
    UpdatePlaneShadowInfo();
    UpdateRenderMatBlock();
  }
  if (mShadowMode == XSLGAnimShadowMode::Quad)
    if (engine::MeshRenderer* quad = shadowRenderer.Get()) quad->gameObject()->SetActive(true);
}

// Hiding ignores shadowMode and goes to None in the same write order as set_bakerShadowMode.
// Hiding again returns early because None is already applied.
void XSLGModelMeta::SetBackerShadowVisible(bool bVisible, XSLGAnimShadowMode shadowMode) {
  if (bVisible) {
    set_bakerShadowMode(shadowMode);
    return;
  }
  if (mAppliedShadowMode == XSLGAnimShadowMode::None) return;
  mShadowMode = XSLGAnimShadowMode::None;
  OnBakerShadowChange(mAppliedShadowMode);
  mAppliedShadowMode = XSLGAnimShadowMode::None;
}

// Only stores the reference; nothing is pushed until UpdatePlaneShadowInfo next reads it.
void XSLGModelMeta::SetBackerShadowLight(XShadowLight* light) { shadowLight = light; }

bool XSLGModelMeta::UpdatePlaneShadowInfo() {
  // A live light takes over completely: it gets the whole model, its result is returned, and the
  // model's own direction and colour below are not written.
  if (XShadowLight* light = shadowLight.Get()) return light->ApplySlgModelMeta(this);
  static const int dirId = PropertyId("_ShadowLightDir");
  static const int colorId = PropertyId("_ShadowColor");
  static const int fadeOutId = PropertyId("_ShadowFadeOut");
  shadowFadeOut.w = 1;
  engine::MaterialPropertyBlock& block = bakerMatBlock();
  block.Set(dirId, shadowLightDir);
  block.Set(colorId, shadowColor);
  block.Set(fadeOutId, shadowFadeOut);
  return true;
}

// Passing null clears both references, yet the mode still becomes Quad.
void XSLGModelMeta::Edit_SetBackerShadowObj(engine::GameObject* obj) {
  shadowObject = obj;
  shadowRenderer = obj ? obj->GetComponent<engine::MeshRenderer>() : nullptr;
  set_bakerShadowMode(XSLGAnimShadowMode::Quad);
  // When Quad was already applied, the setter above returned early and the new object was not
  // switched on. Passing None as the old mode skips the undo steps and activates it; after a real
  // change this only repeats the activation.
  OnBakerShadowChange(XSLGAnimShadowMode::None);
}

// ---- halo ----

engine::MaterialPropertyBlock& XSLGModelMeta::colorMatBlock() {
  // Made on first use. SetHaloColor writes here rather than to bakerMatBlock, which keeps the halo
  // colour out of the block used for the body.
  if (!mColorMatBlock) mColorMatBlock = std::make_unique<engine::MaterialPropertyBlock>();
  return *mColorMatBlock;
}

void XSLGModelMeta::set_haloVisible(bool visible) {
  // The flag is stored even when there is no halo renderer, because SetHaloColor tests it.
  mHaloVisible = visible;
  if (!haloRenderer) return;
  if (engine::GameObject* halo = haloObject.Get()) halo->SetActive(visible);
}

void XSLGModelMeta::SetHaloColor(engine::Color color) {
  engine::MeshRenderer* halo = haloRenderer.Get();
  if (!mHaloVisible || !halo) return;  // a colour given while hidden is dropped
  static const int haloColorId = PropertyId("_HaloColor");
  mHaloColor = color;
  colorMatBlock().Set(haloColorId, color);
  halo->SetPropertyBlock(colorMatBlock());
}

void XSLGModelMeta::SetHaloScale(float val) {
  // One factor serves all three axes, and a hidden halo is scaled too.
  if (engine::GameObject* halo = haloObject.Get()) halo->transform()->set_localScale({val, val, val});
}

void XSLGModelMeta::Edit_SetBackerHaloObj(engine::GameObject* obj) {
  haloObject = obj;
  haloRenderer = obj ? obj->GetComponent<engine::MeshRenderer>() : nullptr;
  // A newly assigned halo starts hidden, so set_haloVisible(true) must come before SetHaloColor
  // has any effect.
  set_haloVisible(false);
}

// ---- colour and specular ----

void XSLGModelMeta::SetModelColor(engine::Color col) {
  // This early return makes it cheap to send the same colour every frame, as XSLGModelPlay::Update
  // does.
  if (SameColor(col, modelColor)) return;
  modelColor = col;
  OnModelColorChanged();
}

void XSLGModelMeta::OnModelColorChanged() {
  static const int mainColorId = PropertyId("_MainColor");
  bakerMatBlock().Set(mainColorId, modelColor);
  UpdateRenderMatBlock();
}

engine::Material* XSLGModelMeta::GetModelBodyMat() const {
  // The first renderer in the list stands for the body. An empty list or a dead first reference
  // gives null, which callers must check.
  if (modelMeshRenderList.empty()) return nullptr;
  engine::MeshRenderer* body = modelMeshRenderList.front().Get();
  return body ? body->sharedMaterial() : nullptr;
}

void XSLGModelMeta::SetModelSpecular(bool bShow, float specOffsetX, float specOffsetY, float specOffsetZ,
                                     float specOffsetW, const std::optional<std::string>& specColor,
                                     float specPower, float specGloss) {
  using S = XSLGModelMeta_Specular;
  // The first successful call saves the material's own specular values, and later calls reuse
  // them. If the body or the property is missing, nothing is saved and the next call tries again.
  if (!modelSpecular) {
    engine::Material* body = GetModelBodyMat();
    if (!body || !body->HasProperty(S::SpecularScaleOffset)) return;
    modelSpecular = std::make_shared<S>();
    modelSpecular->specColor = body->GetColor(S::SpecularColor);
    modelSpecular->specArgs = body->GetVector(S::SpecularArgs);
    modelSpecular->speScaleOffset = body->GetVector(S::SpecularScaleOffset);
  }
  S& spec = *modelSpecular;
  engine::MaterialPropertyBlock& block = bakerMatBlock();
  // Both pointers start at the saved values, so hiding writes the material's own settings back
  // into the block and ignores the specular arguments.
  const engine::Vector4* args = &spec.specArgs;
  const engine::Vector4* scaleOffset = &spec.speScaleOffset;
  if (bShow) {
    // A missing or empty colour string means white.
    const engine::Color color =
        !specColor || specColor->empty() ? engine::Color::white() : XString::HexStringToColor(*specColor);
    // Power and gloss fill x and y: a power of 8 and a gloss of 2 give {8, 2, 0, 0}. The saved
    // originals stay untouched, so a later hide can restore them.
    spec.specArgsNew = {specPower, specGloss, 0, 0};
    spec.speScaleOffsetNew = {specOffsetX, specOffsetY, specOffsetZ, specOffsetW};
    block.SetColor(S::SpecularColor, color);
    args = &spec.specArgsNew;
    scaleOffset = &spec.speScaleOffsetNew;
  } else {
    block.SetColor(S::SpecularColor, spec.specColor);
  }
  block.SetVector(S::SpecularArgs, *args);
  block.SetVector(S::SpecularScaleOffset, *scaleOffset);
  UpdateRenderMatBlock();
}

// ---- sorting ----

void XSLGModelMeta::UpdateModelSortingLayer() {
  // Undefined means the renderers keep the layer and order they have, so passing it does not undo
  // an earlier sorting.
  if (modelSortingLayer == XSortingLayer::Undefined) return;
  // An unknown band has an empty name, applied as it is.
  const std::string layerName = XEngineVarient::FindXSortingLayer(modelSortingLayer);
  auto apply = [&](engine::Renderer* r) {
    if (!r) return;
    r->set_sortingLayerName(layerName);
    r->set_sortingOrder(modelSortingOrderId);
  };
  for (const engine::Ref<engine::MeshRenderer>& ref : modelMeshRenderList) apply(ref.Get());
  apply(shadowRenderer.Get());
  // The halo gets the same layer and order as the body and shadow, and its platform keyword is
  // refreshed for the current OS id as well.
  if (engine::MeshRenderer* halo = haloRenderer.Get()) {
    apply(halo);
    XWxMini::UpdateWebPlatformMatKeyword(halo, XWxMini::platformOsId());
  }
}

// Both values are stored even when the layer is Undefined, but then no renderer is touched.
void XSLGModelMeta::ExChangeSorting(XSortingLayer sortingLayer, int32_t sortingOrderId) {
  modelSortingLayer = sortingLayer;
  modelSortingOrderId = sortingOrderId;
  UpdateModelSortingLayer();
}

// ---- copies ----

std::shared_ptr<engine::Component> XSLGModelMeta::Clone() const {
  auto c = std::make_shared<XSLGModelMeta>();
  CopyModelBase(*c);
  c->modelRoot = modelRoot;
  c->modelAnimMode = modelAnimMode;
  c->modelMeshRenderList = modelMeshRenderList;
  c->modelMeshFilterList = modelMeshFilterList;
  c->animatorGroupIdList = animatorGroupIdList;
  c->animatorGroupIdPathList = animatorGroupIdPathList;
  c->animatorList = animatorList;
  c->bakerAnimIdList = bakerAnimIdList;
  // Each animation entry is duplicated so the copy does not share it with the source. Null entries
  // are kept, so positions in the list stay the same.
  for (const AnimSkinMatPtr& r : bakerAnimIdMatList)
    c->bakerAnimIdMatList.push_back(r ? std::make_shared<AnimSkinMat>(*r) : nullptr);
  c->bakerAnimTexSize = bakerAnimTexSize;
  c->bakerAnimPlayMode = bakerAnimPlayMode;
  c->bakerFrameDefault = bakerFrameDefault;
  c->bakerPlayFps = bakerPlayFps;
  c->bakerAnimTransition = bakerAnimTransition;
  c->bakerAnimLooping = bakerAnimLooping;
  c->bakerAnimLoopTime = bakerAnimLoopTime;
  c->baseBakerAnimLoopTime = baseBakerAnimLoopTime;
  c->bakerAnimLoopIdList = bakerAnimLoopIdList;
  c->shadowObject = shadowObject;
  c->shadowRenderer = shadowRenderer;
  c->haloObject = haloObject;
  c->haloRenderer = haloRenderer;
  c->modelSortingLayer = modelSortingLayer;
  c->modelSortingOrderId = modelSortingOrderId;
  // Both modes travel together, so asking the copy for the mode it was cloned with counts as
  // already applied and returns early.
  c->mShadowMode = mShadowMode;
  c->mAppliedShadowMode = mAppliedShadowMode;
  c->set_enabled(enabled());
  return c;
}

// Clone copies references that still point at the source's objects; this swaps each listed one for
// whatever the map gives.
void XSLGModelMeta::RemapReferences(const engine::ObjectRemap& map) {
  auto remapAll = [&](auto& list) {
    for (auto& ref : list) ref = map.Remap(ref);
  };
  modelRoot = map.Remap(modelRoot);
  remapAll(modelMeshRenderList);
  remapAll(modelMeshFilterList);
  remapAll(animatorList);
  shadowObject = map.Remap(shadowObject);
  shadowRenderer = map.Remap(shadowRenderer);
  haloObject = map.Remap(haloObject);
  haloRenderer = map.Remap(haloRenderer);
}

/*
 * Shows particle systems as canvas graphics. Before the canvases render, a component bakes its
 * system's particles or trails into a mesh and hands mesh and texture to the canvas. On an object
 * without a particle system the component acts as a parent: it equips every system below it, and
 * through CheckAddTrailObject their trails, with components of their own. Those take scale and
 * transform use from the parent unless told to ignore it, and can borrow its bake camera.
 */
#include "ui/XUIParticle.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Shader.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "foundation/XEngineConst.h"
#include "foundation/XLog.h"

const std::string XUIParticle::BakeCameraName = "XUIParticleBake";
const std::string XUIParticle::ParticleTrailName = "trails";
int XUIParticle::Shader_MainTexID = -1;

namespace {
// material() returns a reference, so the empty result needs an object that outlives the call.
const std::shared_ptr<engine::Material>& NoMaterial() {
  static const std::shared_ptr<engine::Material> none;
  return none;
}
}  // namespace

// The parent's own field is read, not its effective value, so inheritance goes one level only.
// With a parent scale of 2 and an own scale of 3 the result is 2, or 3 when isIgnoreParent is set.
float XUIParticle::particleScaleValue() const {
  const XUIParticle* parent = parentParticle.Get();
  return parent && !isIgnoreParent ? parent->particleScale : particleScale;
}

bool XUIParticle::isUseTransformValue() const {
  const XUIParticle* parent = parentParticle.Get();
  return parent && !isIgnoreParent ? parent->isUseTransform : isUseTransform;
}

const std::shared_ptr<engine::Material>& XUIParticle::material() const {
  const engine::ParticleSystemRenderer* r = uiParticleRenderer.Get();
  if (!r) return NoMaterial();
  if (isTrailParticle) return r->trailMaterial();
  const auto& materials = r->sharedMaterials();
  return materials.empty() ? NoMaterial() : materials.front();
}

// A trail component shares the renderer of the particles it belongs to, so the flag decides which
// of the renderer's materials is replaced. Without a renderer the call has no effect.
void XUIParticle::set_material(std::shared_ptr<engine::Material> m) {
  engine::ParticleSystemRenderer* r = uiParticleRenderer.Get();
  if (!r) return;
  if (isTrailParticle) {
    r->set_trailMaterial(std::move(m));
  } else {
    r->set_sharedMaterial(std::move(m));
  }
  SetMaterialDirty();
}

// The first sprite of an enabled sprite sheet wins, then the material's _MainTex, then plain
// white. Trails skip the sheet.
engine::Texture* XUIParticle::mainTexture() const {
  const engine::ParticleSystem* ps = uiParticleSystem.Get();
  if (ps && !isTrailParticle) {
    const auto& sheet = ps->textureSheetAnimation();
    if (sheet.enabled && sheet.mode == engine::ParticleSystemAnimationMode::Sprites &&
        sheet.spriteCount() > 0)
      if (const engine::Sprite* s = sheet.GetSprite(0)) return s->texture();
  }
  // The ID is also resolved here because the texture may be asked for before Awake has run.
  if (Shader_MainTexID < 0) Shader_MainTexID = engine::Shader::PropertyToID("_MainTex");
  const std::string& mainTex = engine::Shader::PropertyName(Shader_MainTexID);
  if (const engine::Material* m = material().get(); m && m->HasProperty(mainTex))
    return m->GetTexture(mainTex);
  return whiteTexture().get();
}

void XUIParticle::Awake() {
  MaskableGraphic::Awake();
  if (Shader_MainTexID < 0) Shader_MainTexID = engine::Shader::PropertyToID("_MainTex");
  particleLayerId = engine::LayerMask::NameToLayer(XEngineConst::Layer_UI);
  set_raycastTarget(false);
  particleMesh.Create();
  childParticleList.clear();

  if (engine::Camera* ui = uiCamera.Get()) {
    // The bake camera is found by name under the UI camera, so several parents with the same UI
    // camera share one. Its settings are copied only when it is first made.
    engine::Transform* holder = ui->transform()->Find(BakeCameraName);
    if (!holder) {
      engine::GameObject* go = engine::GameObject::Create(BakeCameraName);
      go->transform()->SetParent(ui->transform(), false);
      holder = go->transform();
    }
    engine::Camera* bake = holder->gameObject()->GetComponent<engine::Camera>();
    if (!bake) {
      bake = holder->gameObject()->AddComponent<engine::Camera>();
      bake->CopyFrom(*ui);
    }
    bake->set_allowHDR(false);
    bake->set_allowMSAA(false);
    // It never renders on its own: the bake only reads its view.
    bake->set_enabled(false);
    bakeCamera = bake;
  }
  // A trail object has no particle system of its own; looking one up here would wipe the
  // references that a copied trail brings along.
  if (isTrailParticle) return;
  engine::GameObject* go = gameObject();
  uiParticleSystem = go->GetComponent<engine::ParticleSystem>();
  uiParticleRenderer = go->GetComponent<engine::ParticleSystemRenderer>();
  // The system's own renderer is switched off so that the particles are not drawn a second time
  // beside the canvas mesh; it is still used for baking.
  if (engine::ParticleSystemRenderer* r = uiParticleRenderer.Get()) r->set_enabled(false);
  InitParticleChilds();
}

void XUIParticle::InitParticleChilds() {
  engine::GameObject* go = gameObject();
  // An object with its own system is a leaf and never becomes a parent.
  if (!go || go->GetComponent<engine::ParticleSystem>()) return;
  parentParticle.Reset();
  childParticleList.clear();
  // Adding components runs their set-up, which may change the tree: the systems are taken first.
  std::vector<engine::Ref<engine::ParticleSystem>> systems;
  for (engine::ParticleSystem* ps : go->GetComponentsInChildren<engine::ParticleSystem>(true))
    systems.emplace_back(ps);
  for (const auto& ref : systems) {
    engine::ParticleSystem* ps = ref.Get();
    // The set-up of an earlier child may have destroyed this system or the component itself, so
    // both are checked on every round.
    if (!ps || IsDestroyed()) continue;
    engine::GameObject* owner = ps->gameObject();
    XUIParticle* child = owner->GetComponent<XUIParticle>();
    if (!child) child = owner->AddComponent<XUIParticle>();
    if (!child || child->IsDestroyed()) continue;
    child->parentParticle = this;
    const bool listed = std::any_of(childParticleList.begin(), childParticleList.end(),
                                    [child](const engine::Ref<XUIParticle>& r) { return r.Get() == child; });
    if (!listed) childParticleList.emplace_back(child);
    // Its switch-on ran before it had a parent: its scale follows the parent now.
    child->UpdateScaleMatrix();
    child->CheckAddTrailObject(this);
  }
}

void XUIParticle::CheckAddTrailObject(XUIParticle* parent) {
  engine::ParticleSystem* ps = uiParticleSystem.Get();
  // Each system gets at most one trail component, and only while its trails are enabled.
  if (isTrailParticle || trailParticle || !ps || !ps->trails().enabled) return;
  engine::Transform* here = transform();
  // A leftover trail object, such as one that came with a copied object, is removed at once so
  // that two of the same name never stand side by side.
  if (engine::Transform* old = here->Find(ParticleTrailName)) engine::DestroyImmediate(old->gameObject());
  engine::GameObject* go = engine::GameObject::Create(ParticleTrailName);
  go->transform()->SetParent(here, false);
  go->set_layer(particleLayerId);
  XUIParticle* trail = go->AddComponent<XUIParticle>();
  if (!trail || IsDestroyed()) return;
  // The trail's own set-up ran during AddComponent, when it had no system yet. The references are
  // therefore handed over now, and the scale matrix that its switch-on could not compute follows
  // at the end.
  trail->uiParticleSystem = uiParticleSystem;
  trail->uiParticleRenderer = uiParticleRenderer;
  trail->isTrailParticle = true;
  trail->SetMaterialDirty();
  trailParticle = trail;
  if (parent) {
    trail->parentParticle = parent;
    parent->childParticleList.emplace_back(trail);
  }
  trail->UpdateScaleMatrix();
}

void XUIParticle::UpdateScaleMatrix() {
  const engine::ParticleSystem* ps = uiParticleSystem.Get();
  if (!ps || ps->main().simulationSpace != engine::ParticleSystemSimulationSpace::Local) return;
  const float s = particleScaleValue();
  // Hierarchy scaling uses the particle scale alone; the other modes also multiply by the root
  // canvas scale. A canvas scale of 0.01 with a particle scale of 100 gives 1.
  if (ps->main().scalingMode == engine::ParticleSystemScalingMode::Hierarchy) {
    particleScaleaMatrix = engine::Matrix4x4::Scale({s, s, s});
    return;
  }
  const engine::Canvas* c = canvas();
  const engine::Vector3 rootScale = c ? c->rootCanvas()->transform()->localScale() : engine::Vector3::one();
  particleScaleaMatrix = engine::Matrix4x4::Scale(rootScale * s);
  if (ps->main().scalingMode == engine::ParticleSystemScalingMode::Local)
    particleLastWorldPos = transform()->localPosition();
}

void XUIParticle::OnEnable() {
  MaskableGraphic::OnEnable();
  if (const engine::ParticleSystem* ps = uiParticleSystem.Get()) {
    // Other simulation spaces are refused: the component switches itself off and leaves before
    // subscribing to the canvas event.
    if (ps->main().simulationSpace != engine::ParticleSystemSimulationSpace::Local) {
      XLog::LogError("only support simulationSpace.Local");
      set_enabled(false);
      return;
    }
    UpdateScaleMatrix();
  }
  // The flag pairs each subscription with one removal, so a repeated switch-on does not bake twice
  // per frame.
  if (!bWillRenderCanvase) {
    engine::Canvas::willRenderCanvases().Add(
        engine::Event<>::Handler::Bind(this, &XUIParticle::OnWillRenderCanvases));
    bWillRenderCanvase = true;
  }
  SwitchChildren(true);
}

void XUIParticle::OnDisable() {
  if (bWillRenderCanvase) {
    engine::Canvas::willRenderCanvases().Remove(
        engine::CallbackKey::Member(this, &XUIParticle::OnWillRenderCanvases));
    bWillRenderCanvase = false;
  }
  SwitchChildren(false);
  MaskableGraphic::OnDisable();
}

void XUIParticle::SwitchChildren(bool on) {
  // A child's switch may destroy anything: the list is walked from a copy.
  std::vector<engine::Ref<XUIParticle>> children = childParticleList;
  // The own trail goes first. A trail can be reached twice, here and through the parent's list,
  // but both times it is given the same state.
  if (trailParticle) children.insert(children.begin(), trailParticle);
  for (const auto& ref : children)
    if (XUIParticle* c = ref.Get()) c->set_enabled(on);
}

engine::Camera* XUIParticle::BakeCameraNow() const {
  if (engine::Camera* c = bakeCamera.Get()) return c;
  // Only the direct parent is asked, and only for the camera it holds itself.
  const XUIParticle* parent = parentParticle.Get();
  return parent ? parent->bakeCamera.Get() : nullptr;
}

void XUIParticle::OnWillRenderCanvases() {
  if (!isActiveAndEnabled()) return;
  engine::Camera* camera = BakeCameraNow();
  const engine::ParticleSystem* ps = uiParticleSystem.Get();
  engine::ParticleSystemRenderer* renderer = uiParticleRenderer.Get();
  if (!camera || !ps || !renderer || !particleMesh.meshBake) return;

  const bool local = ps->main().simulationSpace == engine::ParticleSystemSimulationSpace::Local;
  engine::Matrix4x4 m;
  if (local) {
    const engine::Transform* t = transform();
    const engine::Matrix4x4 rotationInverse =
        engine::Matrix4x4::Rotate(engine::Quaternion::Inverse(t->rotation()));
    const engine::Matrix4x4 scaleInverse = engine::Matrix4x4::Scale(t->lossyScale()).inverse();
    // From right to left this removes the object's world scale, then its rotation, then applies
    // the particle scale. With world scale 2, no rotation and particle scale 3, a coordinate of 4
    // becomes 2 and then 6.
    m = particleScaleaMatrix * rotationInverse * scaleInverse;
  }
  engine::Mesh& bake = *particleMesh.meshBake;
  if (isTrailParticle) {
    renderer->BakeTrailsMesh(bake, camera, isUseTransformValue());
  } else {
    renderer->BakeMesh(bake, camera, isUseTransformValue());
  }
  // When no mesh comes back, the canvas mesh is not replaced, but the texture is still updated.
  if (engine::Mesh* mesh = particleMesh.MakeMesh(local, m, bLoop)) SetCanvasMesh(*mesh);
  SetCanvasTexture(mainTexture());
}

void XUIParticle::OnDestroy() {
  particleMesh.Destroy();
  // The trail's object was made only for the trail, so it goes as a whole; the listed children
  // lose just their component and keep their objects.
  if (XUIParticle* trail = trailParticle.Get()) engine::Destroy(trail->gameObject());
  std::vector<engine::Ref<XUIParticle>> children;
  // The list is emptied before the walk, so nothing that a destroyed child triggers can change it
  // underneath.
  children.swap(childParticleList);
  for (const auto& ref : children)
    if (XUIParticle* c = ref.Get()) engine::Destroy(c);
  trailParticle.Reset();
  uiParticleSystem.Reset();
  uiParticleRenderer.Reset();
  uiCamera.Reset();
  bakeCamera.Reset();
  MaskableGraphic::OnDestroy();
}

// The references still point at the source's objects until RemapReferences replaces them. The
// mesh, bake camera, scale matrix and subscription flag are left out, because the copy sets these
// up itself when it wakes and is switched on.
std::shared_ptr<engine::Component> XUIParticle::Clone() const {
  auto c = std::make_shared<XUIParticle>();
  CopyGraphicState(*c);
  c->uiParticleSystem = uiParticleSystem;
  c->uiParticleRenderer = uiParticleRenderer;
  c->parentParticle = parentParticle;
  c->childParticleList = childParticleList;
  c->isTrailParticle = isTrailParticle;
  c->trailParticle = trailParticle;
  c->isIgnoreParent = isIgnoreParent;
  c->particleScale = particleScale;
  c->isUseTransform = isUseTransform;
  c->uiCamera = uiCamera;
  c->bLoop = bLoop;
  return c;
}

// The UI camera is not remapped, so a copy keeps using the same one as its source.
void XUIParticle::RemapReferences(const engine::ObjectRemap& map) {
  uiParticleSystem = map.Remap(uiParticleSystem);
  uiParticleRenderer = map.Remap(uiParticleRenderer);
  parentParticle = map.Remap(parentParticle);
  trailParticle = map.Remap(trailParticle);
  for (auto& child : childParticleList) child = map.Remap(child);
}

#pragma once
// XUIParticle: a particle system drawn inside a UI canvas, among the window's other graphics.
// Each time the canvases are about to be drawn it bakes the system's particles (or, for a trail
// component, their trails) through an off-screen bake camera, converts the mesh into its own
// rectangle's space (undoing the rectangle's world rotation and scale, applying its scale
// matrix) and hands mesh and texture to its canvas renderer. The system's own renderer is kept
// off, so the particles are drawn once, by the UI.
//
// A component without a particle system of its own is the root of an effect: it gathers the
// systems below it, adding a component where one is missing, and a trail component on a
// "trails" child for each system with trails. The gathered ones read the root's scale and
// transform switch unless they ignore their parent, and those made at run time (which have no
// bake camera of their own) draw through the root's bake camera.

#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Matrix4x4.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/ui/MaskableGraphic.h"
#include "ui/XUIParticleMesh.h"

class XUIParticle : public engine::MaskableGraphic {
 public:
  static const std::string BakeCameraName;     // "XUIParticleBake"
  static const std::string ParticleTrailName;  // "trails"
  // The id of "_MainTex", resolved on first use.
  static int Shader_MainTexID;

  engine::Ref<engine::ParticleSystem> uiParticleSystem;
  engine::Ref<engine::ParticleSystemRenderer> uiParticleRenderer;
  engine::Ref<XUIParticle> parentParticle;
  std::vector<engine::Ref<XUIParticle>> childParticleList;
  bool isTrailParticle = false;
  engine::Ref<XUIParticle> trailParticle;
  bool isIgnoreParent = false;
  float particleScale = 1.0f;
  bool isUseTransform = true;
  engine::Ref<engine::Camera> uiCamera;
  engine::Ref<engine::Camera> bakeCamera;
  bool bLoop = false;
  int particleLayerId = 0;
  bool bWillRenderCanvase = false;
  XUIParticleMesh particleMesh;
  engine::Matrix4x4 particleScaleaMatrix = engine::Matrix4x4::zero();
  engine::Vector3 particleLastWorldPos;

  // The parent's value unless there is none or the parent is ignored; writes its own.
  float particleScaleValue() const;
  void set_particleScaleValue(float v) { particleScale = v; }
  bool isUseTransformValue() const;
  void set_isUseTransformValue(bool v) { isUseTransform = v; }

  // None without a renderer; the trail material for a trail component; else the renderer's
  // shared material. Setting it sets the renderer's.
  const std::shared_ptr<engine::Material>& material() const override;
  void set_material(std::shared_ptr<engine::Material> material) override;
  // The first sprite's texture of a sprite sheet; else the material's "_MainTex" when it has
  // one; else the plain white texture.
  engine::Texture* mainTexture() const override;

  void InitParticleChilds();
  void CheckAddTrailObject(XUIParticle* parent);
  // The canvases are about to be drawn: bake, convert, hand over (see above).
  void OnWillRenderCanvases();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // The geometry comes from the bake only, never from the rectangle.
  void UpdateGeometry() override {}
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  // The scale matrix from the scale value and the scaling mode (with a system in local space).
  void UpdateScaleMatrix();
  engine::Camera* BakeCameraNow() const;
  void SwitchChildren(bool on);
};

#pragma once
// A baked map unit for the model tests: a body and a weapon renderer, and the clips "idle" (1,
// loops, 8 rows from texel (1, 0)), "hit" (21, loops by its table flag, 6 rows from (2, 8)),
// "die" (81, once, 5 rows from (3, 14)), "idle01" (2) and "idle02" (3), in a 4 x 32 animation
// texture.

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "map/XModelBakeAsset.h"
#include "map/XSLGModelMeta.h"

namespace modeltest {

struct Unit {
  engine::GameObject* root = nullptr;
  XSLGModelMeta* meta = nullptr;
  engine::MeshRenderer* body = nullptr;
  engine::MeshRenderer* weapon = nullptr;
};

inline XSkinClipData Clip(int id, bool loop, int frames, int x, int y) {
  XSkinClipData c;
  c.clipAnimId = id;
  c.clipLoop = loop;
  c.clipFrameCount = frames;
  c.clipFps = 30;
  c.clipLength = frames / 30.0f;
  c.clipFrameTime = 1 / 30.0f;
  c.clipAnimPos = {x, y};
  c.clipMaterial = engine::Material::Create("QV/AnimBakeBone");
  c.clipMaterial->set_name("clip" + std::to_string(id));
  return c;
}

inline Unit MakeUnit(XSLGAnimMode mode = XSLGAnimMode::AnimBakeBone) {
  Unit u;
  u.root = engine::GameObject::Create("unit");
  engine::GameObject* body = engine::GameObject::Create("body");
  body->transform()->SetParent(u.root->transform(), false);
  engine::GameObject* weapon = engine::GameObject::Create("weapon");
  weapon->transform()->SetParent(u.root->transform(), false);
  u.body = body->AddComponent<engine::MeshRenderer>();
  u.weapon = weapon->AddComponent<engine::MeshRenderer>();
  u.meta = u.root->AddComponent<XSLGModelMeta>();
  u.meta->InitModelMeta(mode);
  u.meta->bakerAnimTexSize = {4, 32};
  for (const char* skin : {"body", "weapon"}) {
    u.meta->AddBakerAnimMat(Clip(1, true, 8, 1, 0), skin);
    u.meta->AddBakerAnimMat(Clip(21, true, 6, 2, 8), skin);
    u.meta->AddBakerAnimMat(Clip(81, false, 5, 3, 14), skin);
    u.meta->AddBakerAnimMat(Clip(2, true, 4, 0, 19), skin);
    u.meta->AddBakerAnimMat(Clip(3, true, 4, 0, 23), skin);
  }
  return u;
}

// Starts the model now and sets its start phase, so the first frame's time is known.
inline void StartWithPhase(XSLGModelMeta* meta, float phase) {
  meta->OnModelMetaStart();
  meta->bakerOffsetRand = phase;
}

// The texture row "_AnimFrameUV" names on the renderer (y for the current clip, w for the
// previous one).
inline int Row(const engine::Renderer* r) {
  return static_cast<int>(r->propertyBlock().GetVector("_AnimFrameUV").y * 32 + 0.5f);
}
inline int PrevRow(const engine::Renderer* r) {
  return static_cast<int>(r->propertyBlock().GetVector("_AnimFrameUV").w * 32 + 0.5f);
}
inline float Transition(const engine::Renderer* r) { return r->propertyBlock().GetFloat("_PrevAnimTransition"); }

}  // namespace modeltest

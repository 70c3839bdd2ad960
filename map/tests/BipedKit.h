#pragma once
// A small biped for the morph tests: a "character" object with a body part record and a morph,
// its "root" child, and under it the 19 morph bones at whole-centimetre offsets, listed in the
// part's morph list by morph id. A looping clip keys every bone's (and the root's) local position
// at its rest value; the legacy animation plays it in the animation phase, before the morph's
// late update.

#include <array>
#include <memory>
#include <string>

#include "engine/Animation.h"
#include "engine/GameObject.h"
#include "map/XModelConst.h"
#include "map/XModelMorph.h"
#include "map/XModelPartMeta.h"

namespace biped {

struct Bone {
  int id;      // morph id; 0 for the pelvis, which is not a morph bone
  int parent;  // index into kBones; -1: the root
  engine::Vector3 rest;
};
// Index i of this table is the morph id i (0: the pelvis).
inline constexpr std::array<Bone, 20> kBones = {{
    {0, -1, {0, 1.0f, 0}},          // pelvis "Bip001"
    {1, 2, {0, 0.1f, 0}},           // head under neck
    {2, 5, {0, 0.1f, 0}},           // neck under spine2
    {3, 0, {0, 0.1f, 0}},           // spine
    {4, 3, {0, 0.15f, 0}},          // spine1
    {5, 4, {0, 0.15f, 0}},          // spine2
    {6, 18, {-0.1f, 0, 0}},         // L upper arm under L clavicle
    {7, 6, {-0.3f, 0, 0}},          // L forearm
    {8, 7, {-0.25f, 0, 0}},         // L hand
    {9, 19, {0.1f, 0, 0}},          // R upper arm under R clavicle
    {10, 9, {0.3f, 0, 0}},          // R forearm
    {11, 10, {0.25f, 0, 0}},        // R hand
    {12, 3, {-0.1f, -0.1f, 0.05f}}, // L thigh under spine
    {13, 12, {0, -0.4f, 0}},        // L calf
    {14, 13, {0, -0.4f, 0}},        // L foot
    {15, 3, {0.1f, -0.1f, 0.05f}},  // R thigh
    {16, 15, {0, -0.4f, 0}},        // R calf
    {17, 16, {0, -0.4f, 0}},        // R foot
    {18, 5, {-0.05f, 0.1f, 0}},     // L clavicle under spine2
    {19, 5, {0.05f, 0.1f, 0}},      // R clavicle
}};
inline constexpr engine::Vector3 kRootRest{0, 0, 0};

struct Biped {
  engine::GameObject* character = nullptr;
  engine::GameObject* root = nullptr;
  XModelPartMeta* part = nullptr;
  XModelMorph* morph = nullptr;
  engine::Animation* animation = nullptr;
  std::array<engine::Transform*, 20> bones{};  // by morph id; 0 the pelvis
  std::array<std::string, 20> paths;          // below the character

  engine::Transform* bone(int id) const { return bones[static_cast<std::size_t>(id)]; }
  engine::Vector3 local(int id) const { return bone(id)->localPosition(); }
  void Set(XModelConst::BodyPartType type, float f) const { (*morph->dicBodyMorphVal)[type] = f; }
};

inline std::shared_ptr<engine::AnimationClip> RestClip(const Biped& b) {
  auto clip = std::make_shared<engine::AnimationClip>("ks_idle", 1.0f);
  clip->set_wrapMode(engine::WrapMode::Loop);
  auto key = [&](const std::string& path, engine::Vector3 p) {
    clip->SetCurve(path, "localPosition.x", engine::AnimationCurve::Constant(0, 1, p.x));
    clip->SetCurve(path, "localPosition.y", engine::AnimationCurve::Constant(0, 1, p.y));
    clip->SetCurve(path, "localPosition.z", engine::AnimationCurve::Constant(0, 1, p.z));
  };
  key("root", kRootRest);
  for (std::size_t i = 0; i < kBones.size(); ++i) key(b.paths[i], kBones[i].rest);
  return clip;
}

// With `animated`, the rest clip rewrites every bone and the root each frame.
inline Biped Make(bool animated) {
  Biped b;
  b.character = engine::GameObject::Create("character");
  b.root = engine::GameObject::Create("root");
  b.root->transform()->SetParent(b.character->transform(), false);
  for (std::size_t i = 0; i < kBones.size(); ++i) {
    const std::string name = i == 0 ? "Bip001" : XModelConst::kBoneMorphRows[i - 1].name;
    b.bones[i] = engine::GameObject::Create(name)->transform();
  }
  // Parents may come later in the table: link and name paths once every bone exists.
  for (std::size_t i = 0; i < kBones.size(); ++i) {
    engine::Transform* parent = kBones[i].parent < 0 ? b.root->transform() : b.bones[kBones[i].parent];
    b.bones[i]->SetParent(parent, false);
    b.bones[i]->set_localPosition(kBones[i].rest);
  }
  for (std::size_t i = 0; i < kBones.size(); ++i) {
    std::string path = b.bones[i]->gameObject()->name();
    for (engine::Transform* t = b.bones[i]->parent(); t != b.character->transform(); t = t->parent())
      path = t->gameObject()->name() + "/" + path;
    b.paths[i] = path;
  }
  b.part = b.character->AddComponent<XModelPartMeta>();
  b.part->metaPartKey = XModelConst::MODEL_PART_BODY;
  for (int id = 1; id <= 19; ++id) b.part->AddMorphObject(b.bones[static_cast<std::size_t>(id)]->gameObject());
  b.animation = b.character->AddComponent<engine::Animation>();
  b.animation->AddClip(RestClip(b));
  if (animated) b.animation->Play("ks_idle");
  b.morph = b.character->AddComponent<XModelMorph>();
  return b;
}

}  // namespace biped

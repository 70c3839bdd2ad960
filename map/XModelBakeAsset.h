#pragma once
// The records a model's animation bake leaves behind, kept in one data asset per model:
// asset > skins > bones and clips > frames. Plain data owned by its parent. Fields marked "not
// saved" hold live scene references that exist only while a bake runs; a stored asset read back
// has them empty.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/DataAsset.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Matrix4x4.h"
#include "engine/Mesh.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/Vector2Int.h"

// One sampled frame: a matrix per bone of the skin, in the skin's bone order.
struct XSkinFrameData {
  std::vector<engine::Matrix4x4> frameBoneMatrixes;
};

// One baked clip of one skin. Frame f is texel row clipAnimPos.y + f of the skin's animation
// texture, from column clipAnimPos.x on.
struct XSkinClipData {
  engine::Ref<engine::Animation> clipAnimation;        // not saved
  std::optional<engine::AnimationState> clipAnimState;  // not saved
  engine::Ref<engine::Animator> clipAnimator;          // not saved
  std::shared_ptr<engine::Texture2D> clipTexture;      // not saved
  std::shared_ptr<engine::Material> clipMaterial;      // not saved
  std::string clipName;
  int32_t clipAnimId = 0;
  engine::Vector2Int clipAnimPos;
  engine::Vector2 clipAnimUV;
  float clipLength = 0;
  int32_t clipFps = 0;
  int32_t clipFrameCount = 0;
  float clipFrameTime = 0;
  bool clipLoop = false;
  std::vector<XSkinFrameData> clipFrames;
};

struct XSkinBoneData {
  engine::Ref<engine::Transform> boneTrans;  // not saved
  std::string boneName;
  engine::Matrix4x4 boneBindpose;  // zero until baked
  int32_t boneInSkinIndex = -1;
  int32_t boneParentIndex = -1;
  std::vector<int32_t> boneChildsIndex;
};

// One skinned mesh of the model.
struct XSkinData {
  engine::Ref<engine::SkinnedMeshRenderer> skinRender;  // not saved
  engine::Ref<engine::Transform> skinRootBoneTrans;     // not saved
  std::shared_ptr<XSkinClipData> skinClip_default;      // not saved: the clip sampled first
  engine::Ref<engine::GameObject> skinMeshObj;          // not saved
  std::shared_ptr<engine::Mesh> skinMesh;               // not saved
  std::string skinName;
  int32_t skinBoneRootIndex = -1;
  int32_t skinBoneCount = 0;
  std::shared_ptr<engine::Texture2D> skinAnimTexture;
  std::vector<XSkinBoneData> skinBones;
  std::vector<XSkinClipData> skinClips;
};

class XModelBakeAsset : public engine::DataAsset {
 public:
  using engine::DataAsset::DataAsset;

  std::string modelName;
  std::vector<XSkinData> modelSkins;
};

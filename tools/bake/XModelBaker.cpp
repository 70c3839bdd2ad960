/*
 * Turns the clips of a skinned model into float textures of bone matrices, and writes the finished
 * asset to a bundle. Bake first gathers the clips and reads the skins, then samples every clip
 * while a PoseKeeper guards the model's pose, and only then packs and writes the textures, because
 * their size depends on all frame counts. A failure at any stage returns a null asset with a
 * message. AddToBundle is a separate step that takes the finished asset.
 */
#include "tools/bake/XModelBaker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/Animator.h"
#include "engine/Material.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "map/XBakeBoneTexels.h"
#include "map/XModelBakeStore.h"
#include "map/XSLGModelConst.h"

namespace modelbake {
namespace {

using engine::Matrix4x4;
using engine::Transform;

constexpr int kSide = XModelBakeStore::kMaxTextureSide;

// A clip to bake with where it comes from.
struct Source {
  std::shared_ptr<engine::AnimationClip> clip;
  std::string name;  // the clip's own name, "model@hit" taken as "hit"
  int32_t id = 0;
  bool loop = false;
  // Null for a clip from an animator controller; Bake copies the state into the clip data only
  // when it is set.
  const engine::AnimationState* state = nullptr;
};

// Drops one leading separator if the formatter leaves it, so the table lookup, the id and the
// duplicate check in Bake all see the bare name.
std::string ClipNameOf(const std::string& assetName) {
  std::string name = XSLGModelConst::FormatAssetClipName(assetName);
  if (!name.empty() && name.front() == XSLGModelConst::MODEL_ACT_SPLIT) name.erase(0, 1);
  return name;
}

// Every local pose of the tree, to put back after sampling.
struct PoseKeeper {
  struct Pose {
    Transform* t;
    engine::Vector3 p, s;
    engine::Quaternion q;
  };
  // Holds raw pointers, so no object of the tree may be destroyed while the keeper lives.
  std::vector<Pose> poses;
  explicit PoseKeeper(Transform* root) { Keep(root); }
  void Keep(Transform* t) {
    poses.push_back({t, t->localPosition(), t->localScale(), t->localRotation()});
    for (int i = 0; i < t->childCount(); ++i) Keep(t->GetChild(i));
  }
  // Also covers the early return in Bake's sampling block, so a refused clip does not leave the
  // model posed.
  ~PoseKeeper() { Restore(); }
  void Restore() const {
    for (const Pose& p : poses) {
      p.t->set_localPosition(p.p);
      p.t->set_localRotation(p.q);
      p.t->set_localScale(p.s);
    }
  }
};

// Half a second at 30 fps gives 15 frames when looping and 16 when not. A length of zero or less
// gives one frame either way.
int FrameCount(float length, int fps, bool loop) {
  const double frames = std::round(std::max(0.0, static_cast<double>(length)) * fps);
  // Tested before the cast, since converting a double too large for int is undefined. Exactly
  // kSide frames pass for a looping clip; a clip that does not loop becomes kSide + 1 and is
  // refused too.
  if (frames > kSide) return kSide + 1;  // refused below
  const int n = static_cast<int>(frames);
  return loop ? std::max(1, n) : n + 1;
}

// On failure `error` is set and the skin comes back half filled, so the caller must check `error`
// before using it.
XSkinData SkinOf(engine::SkinnedMeshRenderer& renderer, std::string& error) {
  XSkinData s;
  s.skinRender = &renderer;
  s.skinMeshObj = renderer.gameObject();
  s.skinMesh = renderer.sharedMeshPtr();
  s.skinName = renderer.gameObject()->name();
  const auto& bones = renderer.bones();
  const engine::Mesh* mesh = renderer.sharedMesh();
  // Equal counts keep the bind pose lookup by bone index below in range.
  if (!mesh || mesh->bindposes().size() != bones.size()) {
    error = "skin '" + s.skinName + "': its mesh needs one bind pose per bone";
    return s;
  }
  if (bones.empty() || bones.size() > static_cast<std::size_t>(XModelBakeStore::kMaxBones)) {
    error = "skin '" + s.skinName + "': " + std::to_string(bones.size()) + " bones (1 to " +
            std::to_string(XModelBakeStore::kMaxBones) + " fit a frame row)";
    return s;
  }
  s.skinBoneCount = static_cast<int32_t>(bones.size());
  // Matches by object, not by name. A parent outside the bone list, or no parent, gives -1.
  auto indexOf = [&](const Transform* t) -> int32_t {
    for (std::size_t i = 0; i < bones.size(); ++i)
      if (t && bones[i].Get() == t) return static_cast<int32_t>(i);
    return -1;
  };
  for (std::size_t i = 0; i < bones.size(); ++i) {
    Transform* t = bones[i].Get();
    if (!t) {
      error = "skin '" + s.skinName + "': bone " + std::to_string(i) + " is missing";
      return s;
    }
    XSkinBoneData& b = s.skinBones.emplace_back();
    b.boneTrans = t;
    b.boneName = t->gameObject()->name();
    b.boneBindpose = mesh->bindposes()[i];
    b.boneInSkinIndex = static_cast<int32_t>(i);
    b.boneParentIndex = indexOf(t->parent());
  }
  // A second pass, because a child may be listed before its parent and the parent's entry must
  // exist first. Bones Hips > Spine > Arm have parents -1, 0, 1, so Hips gets child 1 and becomes
  // the root. With several parentless bones the first listed is the root.
  for (std::size_t i = 0; i < s.skinBones.size(); ++i) {
    const int32_t parent = s.skinBones[i].boneParentIndex;
    if (parent >= 0) s.skinBones[static_cast<std::size_t>(parent)].boneChildsIndex.push_back(static_cast<int32_t>(i));
    else if (s.skinBoneRootIndex < 0) s.skinBoneRootIndex = static_cast<int32_t>(i);
  }
  if (s.skinBoneRootIndex >= 0) s.skinRootBoneTrans = s.skinBones[static_cast<std::size_t>(s.skinBoneRootIndex)].boneTrans;
  return s;
}

// Places each clip's rows: down a band of `rowWidth` columns, a new band when a clip would pass
// the bottom. The texture size that holds them; false when they do not fit.
bool Pack(std::vector<XSkinClipData>& clips, int rowWidth, engine::Vector2Int& size) {
  // With a row width of 9, clips of 300, 200 and 100 frames land at (0, 0), (0, 300) and (9, 0),
  // as 500 + 100 passes 512; the size is 18 x 500. No clips give a size of 0 x 0 and success.
  int x = 0, y = 0;
  size = {0, 0};
  for (XSkinClipData& c : clips) {
    if (c.clipFrameCount > kSide) return false;
    if (y + c.clipFrameCount > kSide) x += rowWidth, y = 0;
    // Checked after the possible band change, so it catches both one band too many and a single
    // row that is too wide.
    if (x + rowWidth > kSide) return false;
    c.clipAnimPos = {x, y};
    y += c.clipFrameCount;
    size = {std::max(size.x, x + rowWidth), std::max(size.y, y)};
  }
  return true;
}

// Writes the lowest byte first whatever the host's byte order: 1.0f becomes 00 00 80 3F.
void AppendFloat(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
}

}  // namespace

Result Bake(engine::GameObject& model, const Options& options) {
  Result result;
  // The rate is a divisor for frame times below, so zero must not get through.
  if (options.fps < 1) return {nullptr, "the clip rate must be at least 1"};

  // The clips and the object their curves are relative to.
  engine::GameObject* animRoot = &model;
  std::vector<Source> sources;
  // Filters and names one clip. Names are compared after the model prefix is gone, and the first
  // clip with a name wins, so a later one with the same bare name is dropped.
  auto add = [&](std::shared_ptr<engine::AnimationClip> clip, const engine::AnimationState* state) {
    if (!clip) return;
    Source s{clip, ClipNameOf(clip->name())};
    if (!XSLGModelAnim::IsAnimNeedBaker(s.name, s.loop)) return;
    if (std::any_of(sources.begin(), sources.end(), [&](const Source& o) { return o.name == s.name; })) return;
    s.id = XSLGModelAnim::GetAnimId(s.name);
    s.state = state;
    sources.push_back(std::move(s));
  };
  engine::Animation* animation = model.GetComponentInChildren<engine::Animation>(true);
  engine::Animator* animator = model.GetComponentInChildren<engine::Animator>(true);
  // A legacy Animation takes precedence even if it has no states; the animator is then not looked
  // at and the skins come out without clips.
  if (animation) {
    animRoot = animation->gameObject();
    for (const engine::AnimationState& state : animation->states())
      add(std::static_pointer_cast<engine::AnimationClip>(state.clip()->shared_from_this()), &state);
  } else if (animator && animator->runtimeAnimatorController()) {
    animRoot = animator->gameObject();
    for (const auto& clip : animator->runtimeAnimatorController()->animationClips()) add(clip, nullptr);
  }

  auto asset = std::make_shared<XModelBakeAsset>(model.name());
  asset->modelName = model.name();
  std::vector<engine::SkinnedMeshRenderer*> renderers = model.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true);
  if (renderers.empty()) return {nullptr, "model '" + model.name() + "' has no skinned mesh"};
  for (engine::SkinnedMeshRenderer* r : renderers) {
    std::string error;
    asset->modelSkins.push_back(SkinOf(*r, error));
    if (!error.empty()) return {nullptr, error};
  }

  {
    // Sampling moves the model's real transforms. The enclosing block ends the keeper's life, and
    // so restores the pose, before any texture is made.
    PoseKeeper keep(model.transform());
    for (const Source& src : sources) {
      keep.Restore();  // every clip starts from the rest pose, not from the last clip's end
      const int frames = FrameCount(src.clip->length(), options.fps, src.loop);
      if (frames > kSide) return {nullptr, "clip '" + src.name + "' has more frames than a texture has rows"};
      // Rebuilt for each clip, because adding the next clip to a skin may move the earlier entries
      // and leave these pointers dangling.
      std::vector<XSkinClipData*> perSkin;
      for (XSkinData& skin : asset->modelSkins) {
        XSkinClipData& c = skin.skinClips.emplace_back();
        c.clipAnimation = animation;
        if (src.state) c.clipAnimState = *src.state;
        c.clipAnimator = animation ? nullptr : animator;
        c.clipName = src.name;
        c.clipAnimId = src.id;
        c.clipLength = src.clip->length();
        c.clipFps = options.fps;
        c.clipFrameCount = frames;
        c.clipFrameTime = 1.0f / static_cast<float>(options.fps);
        c.clipLoop = src.loop;
        c.clipFrames.resize(static_cast<std::size_t>(frames));
        perSkin.push_back(&c);
      }
      for (int f = 0; f < frames; ++f) {
        // The cap matters when the length is not a whole number of frames: 0.49 s at 30 fps gives
        // 16 frames, and the last would be sampled at 0.5 s, past the end.
        src.clip->SampleAnimation(animRoot, std::min(static_cast<float>(f) / options.fps, src.clip->length()));
        for (std::size_t si = 0; si < asset->modelSkins.size(); ++si) {
          XSkinData& skin = asset->modelSkins[si];
          // Read again after each sampling, since a clip may move the renderer's own transform as
          // well as its bones.
          const Matrix4x4 toMesh = skin.skinRender->transform()->worldToLocalMatrix();
          auto& bones = perSkin[si]->clipFrames[static_cast<std::size_t>(f)].frameBoneMatrixes;
          bones.reserve(skin.skinBones.size());
          // Kept in bone list order, the order the vertices' bone indices refer to. In the bind
          // pose each product is the identity, so the mesh stays as modelled.
          for (const XSkinBoneData& b : skin.skinBones)
            bones.push_back(toMesh * b.boneTrans->localToWorldMatrix() * b.boneBindpose);
        }
      }
    }
    if (!sources.empty())
      for (XSkinData& skin : asset->modelSkins) skin.skinClip_default = std::make_shared<XSkinClipData>(skin.skinClips.front());
  }

  for (XSkinData& skin : asset->modelSkins) {
    // Three bones at three texels each make a row of 9 columns.
    const int rowWidth = skin.skinBoneCount * XModelBakeStore::kBoneTexels;
    engine::Vector2Int size;
    if (!Pack(skin.skinClips, rowWidth, size)) return {nullptr, "skin '" + skin.skinName + "': the clips do not fit a " +
                                                                    std::to_string(kSide) + " texture"};
    // A skin without clips has a 0 x 0 size, so it keeps a null texture, which AddToBundle skips.
    if (skin.skinClips.empty()) continue;
    auto texture = engine::Texture2D::Create(size.x, size.y, engine::TextureFormat::RGBAFloat, false);
    texture->set_name(asset->modelName + "_" + skin.skinName + "_anim");
    // Neighbouring texels belong to different matrix rows, bones or frames, so filtering between
    // them would mix unrelated numbers.
    texture->set_filterMode(engine::FilterMode::Point);
    texture->set_wrapMode(engine::TextureWrapMode::Clamp);
    const engine::Material* look = skin.skinRender ? skin.skinRender->sharedMaterial() : nullptr;
    for (XSkinClipData& c : skin.skinClips) {
      for (int f = 0; f < c.clipFrameCount; ++f)
        XBakeBoneTexels::Write(*texture, c.clipAnimPos.x, c.clipAnimPos.y + f,
                               c.clipFrames[static_cast<std::size_t>(f)].frameBoneMatrixes);
      // The clip's first texel as a fraction of the texture: in an 18 x 500 texture, (0, 300)
      // becomes (0, 0.6) and (9, 0) becomes (0.5, 0).
      c.clipAnimUV = {static_cast<float>(c.clipAnimPos.x) / static_cast<float>(size.x),
                      static_cast<float>(c.clipAnimPos.y) / static_cast<float>(size.y)};
      c.clipTexture = texture;
      // A copy, so that changing the shader, name and texture leaves the renderer's shared
      // material as it was.
      c.clipMaterial = look ? engine::Material::CreateCopy(*look) : engine::Material::Create(options.shaderName);
      c.clipMaterial->set_shaderName(options.shaderName);
      c.clipMaterial->set_name(asset->modelName + "_" + skin.skinName + "@" + c.clipName);
      c.clipMaterial->SetTexture("_AnimTex", texture);
    }
    skin.skinAnimTexture = texture;
  }

  // Called only after every skin has succeeded, so a failed bake files nothing, and each clip
  // handed over already has its texture, position and material.
  if (options.fileClip)
    for (const XSkinData& skin : asset->modelSkins)
      for (const XSkinClipData& c : skin.skinClips) options.fileClip(c, skin.skinName);
  result.asset = std::move(asset);
  return result;
}

void AddToBundle(engine::jet::Writer& writer, const XModelBakeAsset& asset, const std::string& folder) {
  // Indexed like modelSkins; a skin without a texture keeps an empty name here.
  std::vector<std::string> textures(asset.modelSkins.size());
  for (std::size_t i = 0; i < asset.modelSkins.size(); ++i) {
    const engine::Texture2D* tex = asset.modelSkins[i].skinAnimTexture.get();
    if (!tex) continue;
    textures[i] = folder + "/" + asset.modelName + "_" + asset.modelSkins[i].skinName + "_anim.tex";
    engine::jet::WriteTexture t;
    t.format = static_cast<std::uint16_t>(engine::TextureFormat::RGBAFloat);
    t.filter = static_cast<std::uint8_t>(tex->filterMode());
    t.wrap = static_cast<std::uint8_t>(tex->wrapMode());
    t.width = static_cast<std::uint32_t>(tex->width());
    t.height = static_cast<std::uint32_t>(tex->height());
    // Despite its name, `png` receives raw floats here: four channels of four bytes, 16 bytes a
    // pixel, so 18 x 500 takes 144000 bytes.
    t.png.reserve(static_cast<std::size_t>(tex->width()) * tex->height() * 16);
    for (const engine::Color& c : tex->GetPixelsFloat())
      for (float f : {c.r, c.g, c.b, c.a}) AppendFloat(t.png, f);
    writer.AddTexture(textures[i], t);
  }
  // Comes after the loop because the asset's data refers to each skin's texture by the name
  // collected there.
  writer.AddData(folder + "/" + asset.modelName + ".asset", "XModelBakeAsset",
                 XModelBakeStore::Write(asset, [&](std::size_t i) { return textures[i]; }));
}

}  // namespace modelbake

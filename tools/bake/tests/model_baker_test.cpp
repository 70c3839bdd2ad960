// The animation bake of a small model: which clips it bakes and how, the frames as the texture
// holds them, the skinned model at each frame, packing, refusals, and the result through a
// bundle and back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "map/XBakeBoneTexels.h"
#include "map/XModelBakeStore.h"
#include "tools/bake/XModelBaker.h"

namespace {

using engine::Matrix4x4;
using engine::Vector3;

// Two keys joined by a straight line, so a value can be worked out by hand: Line(0, 1, 0.4f, 0.2f)
// passes 0.6 at 0.2 s.
engine::AnimationCurve Line(float t0, float v0, float t1, float v1) { return engine::AnimationCurve::Linear(t0, v0, t1, v1); }

// Soldier (legacy animation) > Hips > Spine > Arm, and Body (skinned mesh of twelve vertices, four
// on each bone) beside Hips, moved off the root so that mesh space is not model space.
struct Soldier {
  engine::GameObject* root;
  engine::Transform *hips, *spine, *arm, *body;
  engine::SkinnedMeshRenderer* skin;
  engine::Animation* animation;
  std::shared_ptr<engine::Mesh> mesh = std::make_shared<engine::Mesh>();

  Soldier() {
    root = engine::GameObject::Create("soldier");
    hips = engine::GameObject::Create("Hips")->transform();
    hips->SetParent(root->transform());
    hips->set_localPosition({0, 1, 0});
    spine = engine::GameObject::Create("Spine")->transform();
    spine->SetParent(hips);
    spine->set_localPosition({0, 0.5f, 0});
    arm = engine::GameObject::Create("Arm")->transform();
    arm->SetParent(spine);
    arm->set_localPosition({0.4f, 0.3f, 0});
    body = engine::GameObject::Create("Body")->transform();
    body->SetParent(root->transform());
    body->set_localPosition({0.2f, 0, -0.1f});
    skin = body->gameObject()->AddComponent<engine::SkinnedMeshRenderer>();

    std::vector<Vector3> vertices;
    std::vector<engine::BoneWeight> weights;
    engine::Transform* bones[3] = {hips, spine, arm};
    for (int b = 0; b < 3; ++b)
      for (int k = 0; k < 4; ++k) {
        // Every vertex is placed in the world near its bone and then brought into mesh space,
        // because the body is offset from the root and the two spaces differ.
        const Vector3 world = bones[b]->position() + Vector3(0.1f * k, 0.05f * k, 0.02f * b);
        vertices.push_back(body->InverseTransformPoint(world));
        engine::BoneWeight w;
        w.boneIndex0 = b, w.weight0 = k == 3 ? 0.5f : 1.0f;  // one vertex a bone shared with the next
        // The modulo wraps, so the Arm's fourth vertex is shared with the Hips. The two weights
        // add up to 1 in both cases, which Skinned needs since it does not normalise.
        w.boneIndex1 = (b + 1) % 3, w.weight1 = k == 3 ? 0.5f : 0.0f;
        weights.push_back(w);
      }
    mesh->set_vertices(vertices);
    mesh->set_boneWeights(weights);
    std::vector<Matrix4x4> bind;
    // A bind pose takes mesh space to the bone's own space as the model stands now. It has to be
    // taken before anything moves: as long as the pose is unchanged, body inverse * bone * bind
    // pose gives the identity, which a later test checks.
    for (engine::Transform* b : bones) bind.push_back(b->worldToLocalMatrix() * body->localToWorldMatrix());
    mesh->set_bindposes(bind);
    skin->set_sharedMesh(mesh);
    skin->set_bones({hips, spine, arm});

    animation = root->AddComponent<engine::Animation>();
    auto idle = std::make_shared<engine::AnimationClip>("soldier@idle", 1.0f);
    // The curve begins at the height the Hips were built with, so frame 0 of idle is the bind
    // pose.
    idle->SetCurve("Hips", "localPosition.y", engine::AnimationCurve({{0, 1}, {0.5f, 1.1f}, {1, 1}}));
    auto hit = std::make_shared<engine::AnimationClip>("soldier@hit", 0.5f);
    const engine::Quaternion bent = engine::Quaternion::Euler(0, 0, 60);
    // A turn about z alone leaves x and y at 0, so two curves are enough. They run from z 0, w 1
    // to z 0.5, w about 0.866; halfway the pair is 0.25 and 0.933, a quaternion slightly shorter
    // than 1.
    hit->SetCurve("Hips/Spine/Arm", "localRotation.z", Line(0, 0, 0.5f, bent.z));
    hit->SetCurve("Hips/Spine/Arm", "localRotation.w", Line(0, 1, 0.5f, bent.w));
    auto die = std::make_shared<engine::AnimationClip>("soldier@die", 0.4f);
    die->SetCurve("Hips", "localPosition.y", Line(0, 1, 0.4f, 0.2f));
    // Squashing the Spine also moves and squashes the Arm below it, so this clip covers matrices
    // that are more than a turn and a shift.
    die->SetCurve("Hips/Spine", "localScale.y", Line(0, 1, 0.4f, 0.5f));
    auto jump = std::make_shared<engine::AnimationClip>("soldier@jump", 1.0f);  // not a map clip
    jump->SetCurve("Hips", "localPosition.y", Line(0, 1, 1, 3));
    // The clip to be left out sits between the others, so the tests also show that a skipped clip
    // leaves no gap in the rows or in the clip order.
    for (auto& c : {idle, jump, hit, die}) animation->AddClip(c);
  }

  // Looks a clip up by its full name, "soldier@" included. An unknown name gives null, which Posed
  // does not check for. The pointer is taken from the clip itself, so it shares ownership with the
  // one the animation holds.
  std::shared_ptr<engine::AnimationClip> Clip(const std::string& name) const {
    for (const auto& s : animation->states())
      if (s.name() == name) return std::static_pointer_cast<engine::AnimationClip>(s.clip()->shared_from_this());
    return nullptr;
  }
  // The mesh as the posed bones deform it, in mesh space.
  std::vector<Vector3> Skinned(const std::vector<Matrix4x4>& bones) const {
    // Ordinary linear blend skinning: each vertex is moved by both of its bones' matrices and the
    // results are averaged by weight. Two influences suffice because the constructor sets no more,
    // and a weight of 0 adds nothing.
    std::vector<Vector3> out;
    for (int i = 0; i < mesh->vertexCount(); ++i) {
      const engine::BoneWeight& w = mesh->boneWeights()[i];
      Vector3 p;
      for (int k = 0; k < 2; ++k)
        p += bones[static_cast<std::size_t>(w.boneIndex(k))].MultiplyPoint3x4(mesh->vertices()[i]) * w.weight(k);
      out.push_back(p);
    }
    return out;
  }
  // Where each vertex is when the clip itself poses the model at time t: carried rigidly by its
  // bones from where they were bound.
  std::vector<Vector3> Posed(const std::string& clip, float t) {
    std::vector<Matrix4x4> bones;
    for (std::size_t b = 0; b < 3; ++b) bones.push_back(mesh->bindposes()[b]);
    // Sampling changes the live transforms, so the values the clips animate are saved first and
    // put back below. A clip with a curve on another property needs that property added here, or
    // its pose would leak into the next sample.
    const Vector3 h = hips->localPosition(), s = spine->localScale();
    const engine::Quaternion q = arm->localRotation();
    Clip(clip)->SampleAnimation(root, t);
    engine::Transform* ts[3] = {hips, spine, arm};
    // The bind pose goes on the right, as it applies first: mesh to bone as bound, bone to world
    // as posed now, world back to mesh. This must run before the pose is restored.
    for (std::size_t b = 0; b < 3; ++b) bones[b] = body->worldToLocalMatrix() * ts[b]->localToWorldMatrix() * bones[b];
    hips->set_localPosition(h), spine->set_localScale(s), arm->set_localRotation(q);
    return Skinned(bones);
  }
};

struct ModelBake : ::testing::Test {
  // Members are built in order, so the world exists before the soldier creates its objects and
  // outlives the soldier's members. Each test gets a fresh pair, which lets a test alter the
  // model.
  engine::World world;
  Soldier model;
};

TEST_F(ModelBake, MapClipsAreBakedWithTheirTableIdsAndLoopFlags) {
  std::vector<std::string> filed;
  modelbake::Options options;
  // Records each call as skin:clip, so the check further down covers the order of the calls as
  // well as their number.
  options.fileClip = [&](const XSkinClipData& c, const std::string& skin) { filed.push_back(skin + ":" + c.clipName); };
  const Vector3 hipsBefore = model.hips->localPosition();
  modelbake::Result r = modelbake::Bake(*model.root, options);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(model.hips->localPosition(), hipsBefore);  // the pose is put back

  ASSERT_EQ(r.asset->modelSkins.size(), 1u);
  const XSkinData& s = r.asset->modelSkins[0];
  EXPECT_EQ(r.asset->modelName, "soldier");
  EXPECT_EQ(s.skinName, "Body");
  EXPECT_EQ(s.skinBoneCount, 3);
  // The root of the bone list is the Hips: their parent, the soldier object, is not one of the
  // skin's bones.
  EXPECT_EQ(s.skinBoneRootIndex, 0);
  EXPECT_EQ(s.skinBones[1].boneParentIndex, 0);
  EXPECT_EQ(s.skinBones[2].boneParentIndex, 1);
  EXPECT_EQ(s.skinBones[0].boneChildsIndex, std::vector<int32_t>{1});
  EXPECT_EQ(s.skinBones[2].boneName, "Arm");
  EXPECT_EQ(s.skinBones[2].boneBindpose, model.mesh->bindposes()[2]);

  // Frames are length times 30. A clip that does not loop gets one more, so that its end is held:
  // die is 0.4 * 30 = 12, plus 1 makes 13. The rows follow one another, so hit starts at 30 and
  // die at 30 + 15 = 45.
  struct Want {
    const char* name;
    int32_t id;
    bool loop;
    int frames;
    engine::Vector2Int pos;
  } want[] = {{"idle", 1, true, 30, {0, 0}}, {"hit", 21, true, 15, {0, 30}}, {"die", 81, false, 13, {0, 45}}};
  ASSERT_EQ(s.skinClips.size(), 3u);  // "jump" is no map clip
  ASSERT_TRUE(s.skinAnimTexture);
  EXPECT_EQ(s.skinAnimTexture->format(), engine::TextureFormat::RGBAFloat);
  // Three texels a bone for three bones make 9 across; 30 + 15 + 13 rows make 58 down.
  EXPECT_EQ(s.skinAnimTexture->width(), 9);
  EXPECT_EQ(s.skinAnimTexture->height(), 58);
  for (std::size_t i = 0; i < 3; ++i) {
    const XSkinClipData& c = s.skinClips[i];
    EXPECT_EQ(c.clipName, want[i].name);
    EXPECT_EQ(c.clipAnimId, want[i].id) << c.clipName;
    EXPECT_EQ(c.clipLoop, want[i].loop) << c.clipName;
    EXPECT_EQ(c.clipFps, 30);
    EXPECT_EQ(c.clipFrameCount, want[i].frames) << c.clipName;
    EXPECT_EQ(c.clipFrames.size(), static_cast<std::size_t>(want[i].frames));
    EXPECT_FLOAT_EQ(c.clipFrameTime, 1.0f / 30);
    EXPECT_EQ(c.clipAnimPos, want[i].pos) << c.clipName;
    // The UV is the first row divided by the texture height, so for hit it is 30 / 58, about
    // 0.517.
    EXPECT_FLOAT_EQ(c.clipAnimUV.y, want[i].pos.y / 58.0f);
    ASSERT_TRUE(c.clipMaterial);
    EXPECT_EQ(c.clipMaterial->GetTexture("_AnimTex"), s.skinAnimTexture.get());
    EXPECT_EQ(c.clipMaterial->shaderName(), "QV/Model/BoneBake");
    EXPECT_TRUE(c.clipAnimation);
    ASSERT_TRUE(c.clipAnimState);
    // The state keeps the full name, while clipName has lost everything up to the "@".
    EXPECT_EQ(c.clipAnimState->name(), "soldier@" + c.clipName);
  }
  // Each clip has a material of its own, though they all point at the one texture.
  EXPECT_NE(s.skinClips[0].clipMaterial, s.skinClips[1].clipMaterial);
  EXPECT_EQ(filed, (std::vector<std::string>{"Body:idle", "Body:hit", "Body:die"}));
  ASSERT_TRUE(s.skinClip_default);
  EXPECT_EQ(s.skinClip_default->clipName, "idle");
}

TEST_F(ModelBake, EveryRowOfTheTextureSkinsTheModelAsTheClipPosesItThen) {
  modelbake::Result r = modelbake::Bake(*model.root);
  ASSERT_TRUE(r) << r.error;
  const XSkinData& s = r.asset->modelSkins[0];
  const engine::Texture2D& tex = *s.skinAnimTexture;
  for (const XSkinClipData& c : s.skinClips)
    for (int f = 0; f < c.clipFrameCount; ++f) {
      // Reads the row by its UV rather than from the stored frames: frame 2 of hit is row 32, read
      // at 32 / 58.
      const std::vector<Matrix4x4> decoded = XBakeBoneTexels::Read(
          tex, c.clipAnimUV.x, (c.clipAnimPos.y + f) / static_cast<float>(tex.height()), s.skinBoneCount);
      EXPECT_EQ(decoded, c.clipFrames[static_cast<std::size_t>(f)].frameBoneMatrixes) << c.clipName << " " << f;
      const std::vector<Vector3> got = model.Skinned(decoded);
      // The expected side goes through the clip's own sampling and never touches the baked
      // matrices, so an error in the bake cannot cancel itself out.
      const std::vector<Vector3> want = model.Posed("soldier@" + c.clipName, f * c.clipFrameTime);
      for (std::size_t v = 0; v < got.size(); ++v)
        ASSERT_LT(Vector3::Distance(got[v], want[v]), 1e-4f) << c.clipName << " frame " << f << " vertex " << v;
    }
  // The last frame of "die" is its end; frame 0 of a loop is its start.
  const XSkinClipData& die = s.skinClips[2];
  // Vertex 0 hangs on the Hips alone, so its height drops from 1 to about 0.2. Frame 12 at 1/30 s
  // is exactly the 0.4 s end.
  EXPECT_NEAR(model.Skinned(die.clipFrames.back().frameBoneMatrixes)[0].y, model.Posed("soldier@die", 0.4f)[0].y, 1e-4);
  // At the bind pose every skinning matrix is the identity.
  for (const Matrix4x4& m : s.skinClips[0].clipFrames[0].frameBoneMatrixes)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(m(i, j), i == j ? 1 : 0, 1e-5);
}

TEST_F(ModelBake, ClipsThatPassTheBottomStartANewBandAndTooManyRowsAreRefused) {
  modelbake::Options options;
  options.fps = 300;  // idle 300 rows, hit 150, die 121: die starts a second band
  modelbake::Result r = modelbake::Bake(*model.root, options);
  ASSERT_TRUE(r) << r.error;
  const XSkinData& s = r.asset->modelSkins[0];
  EXPECT_EQ(s.skinClips[1].clipAnimPos, engine::Vector2Int(0, 300));
  // Idle and hit fill 300 + 150 = 450 rows. With die the column would reach 571, so die goes back
  // to row 0, one band of 9 texels to the right.
  EXPECT_EQ(s.skinClips[2].clipAnimPos, engine::Vector2Int(9, 0));
  EXPECT_EQ(s.skinAnimTexture->width(), 18);
  EXPECT_EQ(s.skinAnimTexture->height(), 450);
  // The second band starts at texel 9 of 18.
  EXPECT_FLOAT_EQ(s.skinClips[2].clipAnimUV.x, 0.5f);

  options.fps = 600;  // idle alone has 600 rows
  // Assigning to r replaces the asset that s refers into, so s must not be used from here on.
  r = modelbake::Bake(*model.root, options);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("'idle' has more frames"), std::string::npos) << r.error;
  options.fps = 0;
  EXPECT_FALSE(modelbake::Bake(*model.root, options));
  // This alters the model itself, so it comes after the bakes that need all three bones.
  model.skin->set_bones({model.hips, model.spine});  // two bones, three bind poses
  r = modelbake::Bake(*model.root);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("one bind pose per bone"), std::string::npos) << r.error;
}

TEST_F(ModelBake, ABakeThroughABundleAndBack) {
  XModelBakeStore::Register();
  modelbake::Result r = modelbake::Bake(*model.root);
  ASSERT_TRUE(r) << r.error;
  engine::jet::Writer w("map_soldier.jet");
  modelbake::AddToBundle(w, *r.asset, "assets/res/map");
  auto bundle = engine::AssetBundle::LoadFromMemory(w.Finish());
  ASSERT_TRUE(bundle);
  // The asset is found by its bare name, without the folder it was added under.
  auto read = bundle->LoadAsset<XModelBakeAsset>("soldier");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->modelSkins.size(), 1u);
  const XSkinData& got = read->modelSkins[0];
  const XSkinData& baked = r.asset->modelSkins[0];
  ASSERT_TRUE(got.skinAnimTexture);
  EXPECT_EQ(got.skinAnimTexture->format(), engine::TextureFormat::RGBAFloat);
  // Filtering between texels would blend neighbouring matrix entries and frames, so point sampling
  // has to survive the trip.
  EXPECT_EQ(got.skinAnimTexture->filterMode(), engine::FilterMode::Point);
  const auto a = got.skinAnimTexture->GetPixelsFloat(), b = baked.skinAnimTexture->GetPixelsFloat();
  ASSERT_EQ(a.size(), b.size());
  // Compared exactly, without a tolerance: the floats must come through the bundle unchanged.
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(a[i].r == b[i].r && a[i].g == b[i].g && a[i].b == b[i].b && a[i].a == b[i].a) << i;
  ASSERT_EQ(got.skinClips.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got.skinClips[i].clipAnimPos, baked.skinClips[i].clipAnimPos);
    EXPECT_EQ(got.skinClips[i].clipFrames.back().frameBoneMatrixes, baked.skinClips[i].clipFrames.back().frameBoneMatrixes);
    // Materials are present after a bake but not after a load, so whoever loads the asset has to
    // be ready for null here.
    EXPECT_FALSE(got.skinClips[i].clipMaterial);
  }
}

}  // namespace

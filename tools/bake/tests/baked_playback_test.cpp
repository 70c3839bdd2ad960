// A small real model baked by the bake step and played by XSLGModelMeta: a CPU stand-in for the
// bone-bake shader reads the rows the model hands its renderer, decodes both, blends them by the
// transition value, skins the mesh, and the result matches the clip sampled directly at the
// frame's time, frame by frame over several loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/World.h"
#include "map/XBakeBoneTexels.h"
#include "map/XSLGModelMeta.h"
#include "tools/bake/XModelBaker.h"

namespace {

using engine::Matrix4x4;
using engine::Vector3;

// unit > Hips > Spine > Arm; Body (skinned, twelve vertices, four on each bone); Baked (the mesh
// renderer that draws the baked mesh and gets the model's block).
struct Unit {
  engine::GameObject* root = engine::GameObject::Create("unit");
  engine::Transform *hips, *spine, *arm, *body;
  std::shared_ptr<engine::Mesh> mesh = std::make_shared<engine::Mesh>();
  engine::MeshRenderer* baked;
  XSLGModelMeta* meta;
  std::shared_ptr<engine::Texture2D> texture;

  static engine::Transform* Bone(const char* name, engine::Transform* parent, Vector3 at) {
    engine::Transform* t = engine::GameObject::Create(name)->transform();
    t->SetParent(parent);
    t->set_localPosition(at);
    return t;
  }

  Unit() {
    hips = Bone("Hips", root->transform(), {0, 1, 0});
    spine = Bone("Spine", hips, {0, 0.5f, 0});
    arm = Bone("Arm", spine, {0.4f, 0.3f, 0});
    body = Bone("Body", root->transform(), {0.2f, 0, -0.1f});
    auto* skin = body->gameObject()->AddComponent<engine::SkinnedMeshRenderer>();
    std::vector<Vector3> vertices;
    std::vector<engine::BoneWeight> weights;
    engine::Transform* bones[3] = {hips, spine, arm};
    for (int b = 0; b < 3; ++b)
      for (int k = 0; k < 4; ++k) {
        vertices.push_back(body->InverseTransformPoint(bones[b]->position() + Vector3(0.1f * k, 0.05f * k, 0.02f * b)));
        engine::BoneWeight w;
        w.boneIndex0 = b, w.weight0 = k == 3 ? 0.5f : 1.0f;
        w.boneIndex1 = (b + 1) % 3, w.weight1 = k == 3 ? 0.5f : 0.0f;
        weights.push_back(w);
      }
    mesh->set_vertices(vertices);
    mesh->set_boneWeights(weights);
    std::vector<Matrix4x4> bind;
    for (engine::Transform* b : bones) bind.push_back(b->worldToLocalMatrix() * body->localToWorldMatrix());
    mesh->set_bindposes(bind);
    skin->set_sharedMesh(mesh);
    skin->set_bones({hips, spine, arm});

    auto* animation = root->AddComponent<engine::Animation>();
    auto idle = std::make_shared<engine::AnimationClip>("unit@idle", 1.0f);
    idle->SetCurve("Hips", "localPosition.y", engine::AnimationCurve({{0, 1}, {0.5f, 1.1f}, {1, 1}}));
    auto hit = std::make_shared<engine::AnimationClip>("unit@hit", 0.5f);
    const engine::Quaternion bent = engine::Quaternion::Euler(0, 0, 60);
    hit->SetCurve("Hips/Spine/Arm", "localRotation.z", engine::AnimationCurve::Linear(0, 0, 0.5f, bent.z));
    hit->SetCurve("Hips/Spine/Arm", "localRotation.w", engine::AnimationCurve::Linear(0, 1, 0.5f, bent.w));
    auto die = std::make_shared<engine::AnimationClip>("unit@die", 0.4f);
    die->SetCurve("Hips", "localPosition.y", engine::AnimationCurve::Linear(0, 1, 0.4f, 0.2f));
    die->SetCurve("Hips/Spine", "localScale.y", engine::AnimationCurve::Linear(0, 1, 0.4f, 0.5f));
    for (auto& c : {idle, hit, die}) animation->AddClip(c);

    baked = Bone("Baked", root->transform(), {})->gameObject()->AddComponent<engine::MeshRenderer>();
    meta = root->AddComponent<XSLGModelMeta>();
    meta->InitModelMeta(XSLGAnimMode::AnimBakeBone);
    modelbake::Options options;
    options.fileClip = [this](const XSkinClipData& c, const std::string& skin) { meta->AddBakerAnimMat(c, skin); };
    modelbake::Result r = modelbake::Bake(*root, options);
    EXPECT_TRUE(r) << r.error;
    if (!r) return;
    texture = r.asset->modelSkins[0].skinAnimTexture;
    meta->bakerAnimTexSize = {texture->width(), texture->height()};
  }

  // The bones' skinning matrices when the clip itself poses the model at time t.
  std::vector<Matrix4x4> Sampled(const std::string& clip, float t) {
    const Vector3 h = hips->localPosition(), s = spine->localScale();
    const engine::Quaternion q = arm->localRotation();
    for (const auto& state : root->GetComponent<engine::Animation>()->states())
      if (state.name() == "unit@" + clip) state.clip()->SampleAnimation(root, t);
    std::vector<Matrix4x4> bones;
    engine::Transform* ts[3] = {hips, spine, arm};
    for (std::size_t b = 0; b < 3; ++b)
      bones.push_back(body->worldToLocalMatrix() * ts[b]->localToWorldMatrix() * mesh->bindposes()[b]);
    hips->set_localPosition(h), spine->set_localScale(s), arm->set_localRotation(q);
    return bones;
  }

  std::vector<Vector3> Skin(const std::vector<Matrix4x4>& bones) const {
    std::vector<Vector3> out;
    for (int i = 0; i < mesh->vertexCount(); ++i) {
      const engine::BoneWeight& w = mesh->boneWeights()[static_cast<std::size_t>(i)];
      Vector3 p;
      for (int k = 0; k < 2; ++k)
        p += bones[static_cast<std::size_t>(w.boneIndex(k))].MultiplyPoint3x4(mesh->vertices()[static_cast<std::size_t>(i)]) *
             w.weight(k);
      out.push_back(p);
    }
    return out;
  }

  // The bone-bake shader on the CPU: both rows of "_AnimFrameUV", blended by "_PrevAnimTransition"
  // (1 shows the current row alone), then skinning.
  std::vector<Vector3> Shade() const {
    const engine::MaterialPropertyBlock& b = baked->propertyBlock();
    const engine::Vector4 uv = b.GetVector("_AnimFrameUV");
    const float t = b.GetFloat("_PrevAnimTransition");
    std::vector<Matrix4x4> bones = XBakeBoneTexels::Read(*texture, uv.x, uv.y, 3);
    if (t < 1) bones = Blend(XBakeBoneTexels::Read(*texture, uv.z, uv.w, 3), bones, t);
    return Skin(bones);
  }

  static std::vector<Matrix4x4> Blend(const std::vector<Matrix4x4>& from, const std::vector<Matrix4x4>& to, float t) {
    std::vector<Matrix4x4> out = to;
    for (std::size_t b = 0; b < out.size(); ++b)
      for (int r = 0; r < 3; ++r) out[b].SetRow(r, from[b].GetRow(r) * (1 - t) + to[b].GetRow(r) * t);
    return out;
  }
};

void ExpectNear(const std::vector<Vector3>& got, const std::vector<Vector3>& want, const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (std::size_t v = 0; v < got.size(); ++v) ASSERT_LT(Vector3::Distance(got[v], want[v]), 1e-4f) << where << " vertex " << v;
}

TEST(BakedUnit, TheShaderStandInShowsTheClipAtEachFramesTimeOverSeveralLoops) {
  for (int fps : {30, 15}) {
    SCOPED_TRACE(fps);
    engine::World world;
    Unit u;
    ASSERT_TRUE(u.texture);
    u.meta->bakerPlayFps = fps;
    u.meta->OnModelMetaStart();
    u.meta->bakerOffsetRand = 0.25f / fps;  // a quarter row: no time meets a row boundary
    const float dt = 0.5f / fps;
    for (int n = 0; n < 130; ++n) {  // idle has 30 rows: two loops and more
      world.Step(dt);
      const int frame = (n / 2) % 30;
      ExpectNear(u.Shade(), u.Skin(u.Sampled("idle", frame / 30.0f)), "frame " + std::to_string(n));
    }
  }
}

TEST(BakedUnit, AFadeBlendsTheFrozenFrameIntoTheNewClipsFirstRow) {
  engine::World world;
  Unit u;
  ASSERT_TRUE(u.texture);
  u.meta->bakerAnimTransition = 0.11f;  // six frames of 1/60 s
  u.meta->OnModelMetaStart();
  u.meta->bakerOffsetRand = 0.25f / 30;
  world.StepFrames(11, 1.0 / 60);  // idle on its frame 5
  u.meta->PlayModelAnim(21);
  for (int k = 1; k <= 6; ++k) {
    world.Step(1.0 / 60);
    const float t = k / 60.0f / 0.11f;
    const auto want = Unit::Blend(u.Sampled("idle", 5 / 30.0f), u.Sampled("hit", 0), t);
    ExpectNear(u.Shade(), u.Skin(want), "fade frame " + std::to_string(k));
  }
  world.Step(1.0 / 60);  // "hit" from its phase
  ExpectNear(u.Shade(), u.Skin(u.Sampled("hit", 0)), "after the fade");

  // Once to its end, then back to "idle" by itself; "die" stays on its last row.
  u.meta->bakerAnimTransition = 0;
  u.meta->PlayModelAnim(21, XSLGAnimPlayMode::Once, 3);
  world.StepFrames(40, 1.0 / 60);
  EXPECT_EQ(u.meta->runtimeAnimId, 1);
  u.meta->PlayModelAnim(81);
  world.StepFrames(40, 1.0 / 60);
  ExpectNear(u.Shade(), u.Skin(u.Sampled("die", 0.4f)), "die held");
}

}  // namespace

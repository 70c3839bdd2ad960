// The bake records: their defaults, a bake asset through a bundle and back (live references
// left behind, everything else complete), and stored assets that do not hold refused whole.
#include <gtest/gtest.h>

#include <functional>

#include "engine/AssetBundle.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/tests/BundleTestKit.h"
#include "map/XModelBakeStore.h"

namespace {

using engine::Matrix4x4;
using engine::jet::ValueType;
using engine::jet::WriteBlock;
using engine::jet::WriteValue;

// An index of -1 stands for no bone, since 0 is a valid one. The bind pose starts as all zeros,
// not as identity, so a pose that was never filled in differs from a bone at rest.
TEST(BakeRecords, FreshRecordsHoldTheirDefaults) {
  XSkinBoneData bone;
  EXPECT_EQ(bone.boneInSkinIndex, -1);
  EXPECT_EQ(bone.boneParentIndex, -1);
  EXPECT_EQ(bone.boneBindpose, Matrix4x4::zero());
  XSkinData skin;
  EXPECT_EQ(skin.skinBoneRootIndex, -1);
  EXPECT_EQ(skin.skinBoneCount, 0);
  XSkinClipData clip;
  EXPECT_EQ(clip.clipAnimPos, engine::Vector2Int(0, 0));
  EXPECT_EQ(clip.clipFps, 0);
  EXPECT_FALSE(clip.clipLoop);
}

// A matrix that differs per bone and frame.
Matrix4x4 Pose(int bone, int frame) {
  // Bone 1 in frame 2 sits at (1, 1, -1), turned by 21 degrees. Swapped bones or frames therefore
  // give a different matrix and fail the comparison.
  return Matrix4x4::TRS({float(bone), float(frame) * 0.5f, -1},
                        engine::Quaternion::Euler(0, float(10 * frame + bone), 0), {1, 1, 1});
}

// Builds a clip whose frames take one texture row each, starting at rowY. The stored frame count
// and the number of frame records come from the same argument, so the clip is consistent until a
// test edits it.
XSkinClipData Clip(const char* name, int32_t id, int rowY, int frames, bool loop, int bones) {
  XSkinClipData c;
  c.clipName = name;
  c.clipAnimId = id;
  c.clipAnimPos = {0, rowY};
  // The v coordinate is the middle of the clip's first row in a texture of five rows: row 0 gives
  // 0.1 and row 3 gives 0.7.
  c.clipAnimUV = {0, (rowY + 0.5f) / 5.0f};
  c.clipFps = 30;
  c.clipFrameCount = frames;
  c.clipFrameTime = 1.0f / 30;
  // Length follows from the fixed rate of 30 frames a second, so three frames last 0.1 seconds.
  c.clipLength = frames / 30.0f;
  c.clipLoop = loop;
  for (int f = 0; f < frames; ++f) {
    XSkinFrameData& fr = c.clipFrames.emplace_back();
    // Each frame holds one matrix per bone. Loading depends on this match: a frame with fewer or
    // more numbers gets the asset refused.
    for (int b = 0; b < bones; ++b) fr.frameBoneMatrixes.push_back(Pose(b, f));
  }
  return c;
}

constexpr const char* kTexture = "assets/res/map/soldier_anim.png";

struct BakeStore : ::testing::Test {
  engine::World world;
  // Registration has to come before a bundle is loaded, so that the stored type name
  // XModelBakeAsset can be turned back into an asset.
  void SetUp() override { XModelBakeStore::Register(); }

  // A two-bone soldier with "idle" (rows 0-2) and "die" (rows 3-4) in a 6 x 5 texture, the
  // live references a bake holds filled in.
  static std::shared_ptr<XModelBakeAsset> Soldier() {
    auto a = std::make_shared<XModelBakeAsset>();
    a->modelName = "soldier";
    XSkinData& s = a->modelSkins.emplace_back();
    s.skinName = "body";
    s.skinBoneRootIndex = 0;
    s.skinBoneCount = 2;
    // This mesh and the default clip below exist so that the round trip can show they are dropped.
    // A null here would prove nothing.
    s.skinMesh = std::make_shared<engine::Mesh>();
    s.skinClip_default = std::make_shared<XSkinClipData>();
    for (int b = 0; b < 2; ++b) {
      XSkinBoneData& bone = s.skinBones.emplace_back();
      bone.boneName = b == 0 ? "root" : "arm";
      // Frame 9 is in neither clip, so a bind pose can't be mistaken for one of the frame
      // matrices.
      bone.boneBindpose = Pose(b, 9).inverse();
      // The skin index runs against the list order, 1 for the root and 0 for the arm, so mixing up
      // the two kinds of index shows. The parent index is -1 for the root and 0 for the arm.
      bone.boneInSkinIndex = 1 - b;
      bone.boneParentIndex = b - 1;
      if (b == 0) bone.boneChildsIndex = {1};
    }
    s.skinClips.push_back(Clip("idle", 1, 0, 3, true, 2));
    // The second clip starts at row 3, right after the three rows of the first, and its two frames
    // fill the texture's five rows exactly.
    s.skinClips.push_back(Clip("die", 81, 3, 2, false, 2));
    s.skinClips[0].clipMaterial = engine::Material::Create("QV/Model/Baked");
    s.skinClips[0].clipTexture = engine::Texture2D::Create(6, 5);
    return a;
  }

  // Packs the texture and the asset together. The texture size can be changed apart from the
  // fields, which lets a test store valid clips beside a texture that can't hold them.
  static std::vector<std::uint8_t> Bundle(const WriteBlock& fields, int texWidth = 6, int texHeight = 5) {
    engine::jet::Writer w("map_soldier.jet");
    w.AddTexture(kTexture, bundletest::Texture(texWidth, texHeight));
    w.AddData("assets/res/map/soldier.asset", "XModelBakeAsset", fields);
    return w.Finish();
  }
  // The callback answers with the same texture path for any index. It must be the path under which
  // Bundle stores the texture, or the link leads nowhere and the asset is refused.
  static WriteBlock Fields(const XModelBakeAsset& a) {
    return XModelBakeStore::Write(a, [](std::size_t) { return std::string(kTexture); });
  }

  // A failed bundle gives a null asset for the caller to assert on. EXPECT is used because ASSERT
  // can't return from a function that has a result.
  std::shared_ptr<XModelBakeAsset> Load(std::vector<std::uint8_t> bytes) {
    auto bundle = engine::AssetBundle::LoadFromMemory(std::move(bytes));
    EXPECT_TRUE(bundle);
    return bundle ? bundle->LoadAsset<XModelBakeAsset>("soldier") : nullptr;
  }
};

TEST_F(BakeStore, AnAssetThroughABundleAndBack) {
  auto baked = Soldier();
  auto read = Load(Bundle(Fields(*baked)));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->modelName, "soldier");
  ASSERT_EQ(read->modelSkins.size(), 1u);
  const XSkinData& s = read->modelSkins[0];
  const XSkinData& want = baked->modelSkins[0];
  EXPECT_EQ(s.skinName, "body");
  EXPECT_EQ(s.skinBoneRootIndex, 0);
  EXPECT_EQ(s.skinBoneCount, 2);
  // The baked skin never had this texture set. It can only come from the path written into the
  // fields and resolved inside the bundle.
  ASSERT_TRUE(s.skinAnimTexture);
  EXPECT_EQ(s.skinAnimTexture->width(), 6);
  ASSERT_EQ(s.skinBones.size(), 2u);
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(s.skinBones[b].boneName, want.skinBones[b].boneName);
    EXPECT_EQ(s.skinBones[b].boneBindpose, want.skinBones[b].boneBindpose);
    EXPECT_EQ(s.skinBones[b].boneInSkinIndex, 1 - b);
    EXPECT_EQ(s.skinBones[b].boneParentIndex, b - 1);
    EXPECT_EQ(s.skinBones[b].boneChildsIndex, want.skinBones[b].boneChildsIndex);
  }
  ASSERT_EQ(s.skinClips.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const XSkinClipData& c = s.skinClips[i];
    const XSkinClipData& w = want.skinClips[i];
    EXPECT_EQ(c.clipName, w.clipName);
    EXPECT_EQ(c.clipAnimId, w.clipAnimId);
    EXPECT_EQ(c.clipAnimPos, w.clipAnimPos);
    EXPECT_EQ(c.clipAnimUV, w.clipAnimUV);
    EXPECT_FLOAT_EQ(c.clipLength, w.clipLength);
    EXPECT_EQ(c.clipFps, 30);
    EXPECT_EQ(c.clipFrameCount, w.clipFrameCount);
    EXPECT_FLOAT_EQ(c.clipFrameTime, w.clipFrameTime);
    EXPECT_EQ(c.clipLoop, w.clipLoop);
    // The sizes must match before the loop below indexes both lists.
    ASSERT_EQ(c.clipFrames.size(), w.clipFrames.size());
    for (std::size_t f = 0; f < c.clipFrames.size(); ++f)
      EXPECT_EQ(c.clipFrames[f].frameBoneMatrixes, w.clipFrames[f].frameBoneMatrixes);
    // Live references stay behind.
    EXPECT_FALSE(c.clipMaterial);
    EXPECT_FALSE(c.clipTexture);
    EXPECT_FALSE(c.clipAnimation);
    EXPECT_FALSE(c.clipAnimator);
    EXPECT_FALSE(c.clipAnimState);
  }
  // The mesh and the default clip were set on the baked skin, so finding them empty shows that
  // they were left out of the stored fields.
  EXPECT_FALSE(s.skinMesh);
  EXPECT_FALSE(s.skinClip_default);
  EXPECT_FALSE(s.skinRender);
  EXPECT_FALSE(s.skinRootBoneTrans);
  EXPECT_FALSE(s.skinMeshObj);
  EXPECT_FALSE(s.skinBones[0].boneTrans);
}

// Stored fields edited in place: the skin, its first bone and its first clip.
WriteValue& Field(WriteBlock& block, const char* name) {
  // Names are compared exactly, and a miss adds a new field instead of failing, so an edit with a
  // mistyped name would leave the real field untouched.
  for (auto& f : block)
    if (f.name == name) return f.value;
  block.push_back({name, WriteValue::None()});
  return block.back().value;
}
// These helpers return references into the block they are given, so an edit made through them
// changes the fields that get bundled. They take item 0 and need at least one skin, bone and clip.
WriteBlock& Skin(WriteBlock& b) { return Field(b, "modelSkins").items[0].fields; }
WriteBlock& Bone(WriteBlock& b) { return Field(Skin(b), "skinBones").items[0].fields; }
WriteBlock& ClipOf(WriteBlock& b) { return Field(Skin(b), "skinClips").items[0].fields; }
WriteValue& Frames(WriteBlock& b) { return Field(ClipOf(b), "clipFrames"); }
// The float form takes four numbers even for a two-part vector, so the last two are filled with
// zeros.
WriteValue Pos(float x, float y) { return WriteValue::Floats(ValueType::Vector2, {x, y, 0, 0}); }

TEST_F(BakeStore, AssetsThatDoNotHoldAreRefusedWhole) {
  struct Case {
    const char* what;
    std::function<void(WriteBlock&)> edit;
    // A row is 6 texels wide for the two bones and the clips need 5 rows. The three-frame clip
    // moved to row 3 would reach row 5 of a texture that ends at row 4, a start at x 1 would need
    // 7 texels, and a height of 4 cuts off the last row of "die".
    int texWidth = 6, texHeight = 5;
  } cases[] = {
      {"more frames counted than stored", [](WriteBlock& b) { Field(ClipOf(b), "clipFrameCount") = WriteValue::Int(1000000); }},
      {"fewer frames counted than stored", [](WriteBlock& b) { Field(ClipOf(b), "clipFrameCount") = WriteValue::Int(2); }},
      {"a negative frame count", [](WriteBlock& b) { Field(ClipOf(b), "clipFrameCount") = WriteValue::Int(-3); }},
      {"a frame count as text", [](WriteBlock& b) { Field(ClipOf(b), "clipFrameCount") = WriteValue::String("3"); }},
      {"a frame short of a matrix",
       [](WriteBlock& b) { Field(Frames(b).items[1].fields, "frameBoneMatrixes").items.resize(16); }},
      {"a frame one float long",
       [](WriteBlock& b) { Field(Frames(b).items[2].fields, "frameBoneMatrixes").items.push_back(WriteValue::Float(0)); }},
      {"a frame that is no record", [](WriteBlock& b) { Frames(b).items[0] = WriteValue::Int(7); }},
      {"a matrix number as text",
       [](WriteBlock& b) { Field(Frames(b).items[0].fields, "frameBoneMatrixes").items[5] = WriteValue::String("x"); }},
      {"more bones counted than stored", [](WriteBlock& b) { Field(Skin(b), "skinBoneCount") = WriteValue::Int(3); }},
      {"a huge bone count", [](WriteBlock& b) { Field(Skin(b), "skinBoneCount") = WriteValue::Int(0x7fffffff); }},
      {"a root that is no bone", [](WriteBlock& b) { Field(Skin(b), "skinBoneRootIndex") = WriteValue::Int(2); }},
      {"a parent that is no bone", [](WriteBlock& b) { Field(Bone(b), "boneParentIndex") = WriteValue::Int(-2); }},
      {"a child that is no bone",
       [](WriteBlock& b) { Field(Bone(b), "boneChildsIndex").items[0] = WriteValue::Int(2); }},
      {"a bind pose of 15 numbers", [](WriteBlock& b) { Field(Bone(b), "boneBindpose").items.pop_back(); }},
      {"rows below the texture", [](WriteBlock& b) { Field(ClipOf(b), "clipAnimPos") = Pos(0, 3); }},
      {"a row wider than the texture", [](WriteBlock& b) { Field(ClipOf(b), "clipAnimPos") = Pos(1, 0); }},
      {"a position between texels", [](WriteBlock& b) { Field(ClipOf(b), "clipAnimPos") = Pos(0, 0.5f); }},
      {"a position past every int", [](WriteBlock& b) { Field(ClipOf(b), "clipAnimPos") = Pos(0, 3e9f); }},
      {"a negative position", [](WriteBlock& b) { Field(ClipOf(b), "clipAnimPos") = Pos(-6, 0); }},
      {"a texture too small for the clips", [](WriteBlock&) {}, 6, 4},
      {"a texture link to nothing",
       [](WriteBlock& b) { Field(Skin(b), "skinAnimTexture") = WriteValue::Asset(0, "assets/res/map/none.png"); }},
      {"a skin that is no record", [](WriteBlock& b) { Field(b, "modelSkins").items.push_back(WriteValue::Int(1)); }},
  };
  for (const Case& c : cases) {
    // Each case starts from newly written fields, so one edit can't cause the refusal expected
    // from another.
    WriteBlock fields = Fields(*Soldier());
    c.edit(fields);
    engine::LogCapture log;
    auto read = Load(Bundle(fields, c.texWidth, c.texHeight));
    // A refused asset is still returned as an object, not as null. The refusal shows in its empty
    // skins and empty name and in the logged error.
    ASSERT_TRUE(read) << c.what;
    EXPECT_TRUE(read->modelSkins.empty()) << c.what;
    EXPECT_TRUE(read->modelName.empty()) << c.what;
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "XModelBakeAsset 'soldier' refused | ")) << c.what;
  }
}

TEST_F(BakeStore, WithoutATextureClipsStayInsideTheLargestSide) {
  auto a = Soldier();
  // Two frames from row 510 end at row 511, the last one allowed when no texture gives a height.
  // From row 511 they would need row 512, which is refused.
  a->modelSkins[0].skinClips[1].clipAnimPos = {0, 510};  // rows 510, 511
  // Written without the callback, the skin has no texture link. The bundle still carries the 6 x 5
  // texture, but its height doesn't limit the clips.
  WriteBlock fields = XModelBakeStore::Write(*a);
  auto read = Load(Bundle(fields));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->modelSkins.size(), 1u);
  EXPECT_FALSE(read->modelSkins[0].skinAnimTexture);

  a->modelSkins[0].skinClips[1].clipAnimPos = {0, 511};
  read = Load(Bundle(XModelBakeStore::Write(*a)));
  ASSERT_TRUE(read);
  // The other clip is still in range, yet the whole asset comes back empty: one bad clip is
  // enough.
  EXPECT_TRUE(read->modelSkins.empty());
}

}  // namespace

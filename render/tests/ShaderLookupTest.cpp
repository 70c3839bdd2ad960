// Shaders by name from the engine and the shader bundle, with the exact error lines; materials
// made from them; the clip keyword table and cached property ids.
#include <optional>
#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/SystemInfo.h"
#include "render/XShaderUtility.h"
#include "render/tests/RenderTestKit.h"
#include "res/XShaderAsset.h"

namespace {

using rendertest::BundleShader;
using rendertest::ShaderBundle;

// Runs the shader lookup against bundles the tests build themselves. Make turns a kind of bundle
// into bytes, the base fixture installs them and restarts the resource manager, and the tests then
// compare the shader found and the captured error lines. The later tests need no bundle and work
// on a list asset, on materials or on property ids directly.
struct ShaderLookup : rendertest::RenderFixture {};

// UnequalLists has one file fewer than names, and FileMissing lists a file the bundle has no
// record of. None means no bundle at all: the caller installs empty bytes instead of calling Make.
enum class Bundle { None, Good, UnequalLists, FileMissing };

std::vector<std::uint8_t> Make(Bundle b) {
  const std::vector<BundleShader> shaders = {
      {"QV/UI/Default", "assets/res/a__003_shaders/ui_default.shader", {"_MainTex", "_XAlphaClip_Rect_Enable"}, 2},
      // A shader of an engine name: the engine's one must win without the bundle being asked.
      {"UI/Default", "assets/res/a__003_shaders/ui_default_copy.shader", {}, 7},
  };
  // The two lists belong together by position: the name at an index has its file at the same index
  // of the other.
  std::vector<std::string> names = {"QV/UI/Default", "UI/Default"};
  std::vector<std::string> files = {shaders[0].file, shaders[1].file};
  switch (b) {
    case Bundle::UnequalLists:
      // Drops the second file only. The first name still has its partner, yet its lookup fails
      // too, as the cases below expect: lists of unequal length are not used at all.
      files.pop_back();
      return ShaderBundle(shaders, &names, &files);
    case Bundle::FileMissing:
      // The pair is complete, so the file name is found and the lookup fails one step later, at
      // the bundle itself.
      names.push_back("QV/Gone");
      files.push_back("assets/res/a__003_shaders/gone.shader");
      return ShaderBundle(shaders, &names, &files);
    default:
      return ShaderBundle(shaders, &names, &files);
  }
}

TEST_F(ShaderLookup, ByResourceModeWithTheExactErrorLines) {
  struct Case {
    XResMode mode;
    Bundle bundle;
    std::string name;
    // The number also tells whose shader was found: the engine's UI/Default has 1 pass and the
    // bundle's copy has 7.
    int passes;  // of the shader found; 0: none
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {XResMode::Editor, Bundle::Good, "UI/Default", 1, {}},
      {XResMode::Res, Bundle::Good, "UI/Default", 1, {}},
      {XResMode::Pak, Bundle::None, "UI/Default", 1, {}},
      {XResMode::Editor, Bundle::Good, "QV/UI/Default", 0, {"shader lost | QV/UI/Default"}},
      {XResMode::Res, Bundle::Good, "QV/UI/Default", 2, {}},
      {XResMode::Res, Bundle::None, "QV/UI/Default", 0, {"shader asset lost in bundle | shaderAsset"}},
      {XResMode::Res, Bundle::Good, "QV/Missing", 0, {"shader filename lost in bundle | QV/Missing"}},
      {XResMode::Res, Bundle::FileMissing, "QV/Gone", 0, {"shader lost in bundle | QV/Gone"}},
      {XResMode::Res, Bundle::UnequalLists, "QV/UI/Default", 0, {"shader filename lost in bundle | QV/UI/Default"}},
      {XResMode::Res, Bundle::Good, "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(XEngineVarient::ResModeName(c.mode)) + " " + c.name);
    // Installing also restarts the resource manager, so that the bundle of the case before cannot
    // answer for this one.
    InstallShaderBundle(c.bundle == Bundle::None ? std::vector<std::uint8_t>{} : Make(c.bundle));
    XEngineVarient::SetResMode(c.mode);
    log.Clear();
    for (int call = 0; call < 2; ++call) {  // nothing is cached: the second call says it again
      auto shader = XShaderUtility::FindShader(c.name);
      EXPECT_EQ(shader ? shader->passCount : 0, c.passes);
      // Only lines that begin with "shader " are compared; what the loader itself says about a
      // missing bundle does not count here.
      EXPECT_EQ(Errors(), c.errors);
      log.Clear();
    }
  }
  // No name at all gives no shader, just as the empty name does in the last case.
  EXPECT_EQ(XShaderUtility::FindShader(std::nullopt), nullptr);
}

TEST_F(ShaderLookup, AShaderTheDeviceCannotRunIsRefusedWhereverItIsFound) {
  InstallShaderBundle(Make(Bundle::Good));
  engine::DeviceProfile device;
  // One name comes from the bundle and the other from the engine, so both ways of finding a shader
  // meet the check.
  device.unsupportedShaders = {"QV/UI/Default", "UI/Default"};
  engine::SystemInfo::SetDeviceProfile(device);
  EXPECT_EQ(XShaderUtility::FindShader("QV/UI/Default"), nullptr);
  // A refused shader gives no material either, and the refusal is logged by this path too.
  EXPECT_EQ(XShaderUtility::CreateMaterial("UI/Default"), nullptr);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"shader not supported | QV/UI/Default",
                                                "shader not supported | UI/Default"}));
}

TEST_F(ShaderLookup, AListNamingAShaderTwiceKeepsItsFirstFile) {
  XShaderAsset list;
  // "A" stands at positions 0 and 2, with the files a1 and a2; the first one is kept.
  list.shaderNameList = std::vector<std::string>{"A", "B", "A"};
  list.shaderFileNameList = std::vector<std::string>{"a1", "b", "a2"};
  EXPECT_EQ(list.FindShaderFileName("A"), "a1");
  EXPECT_EQ(list.FindShaderFileName("C"), std::nullopt);
  // The table is built once: later changes to the lists are not seen.
  list.shaderNameList->push_back("C");
  // Both lists grow, so their lengths stay equal and the miss below can only come from the table
  // built earlier.
  list.shaderFileNameList->push_back("c");
  EXPECT_EQ(list.FindShaderFileName("C"), std::nullopt);

  XShaderAsset noFiles;
  // Names without a list of files find nothing, and asking must not fail.
  noFiles.shaderNameList = std::vector<std::string>{"A"};
  EXPECT_EQ(noFiles.FindShaderFileName("A"), std::nullopt);
}

TEST_F(ShaderLookup, MaterialsAreHiddenUnsavedAndDestroyedAtTheFrameEnd) {
  auto mat = XShaderUtility::CreateMaterial("UI/Default");
  ASSERT_TRUE(mat);
  EXPECT_EQ(mat->shader(), engine::Shader::Find("UI/Default"));
  EXPECT_EQ(mat->hideFlags(), engine::HideFlags::HideAndDontSave);
  EXPECT_EQ(XShaderUtility::CreateMaterial("QV/Missing"), nullptr);
  // The call only marks the material: it can still be used in this frame and is gone after the
  // step. A null material is accepted.
  XShaderUtility::DestroyMaterial(mat.get(), true);
  XShaderUtility::DestroyMaterial(nullptr, false);
  EXPECT_FALSE(mat->IsDestroyed());
  world.Step(0.02);
  EXPECT_TRUE(mat->IsDestroyed());
}

// EnableAlphaClip answers 1 when it switches a clip on, 0 when it was on already and -1 when it
// cannot be done: for an unknown keyword, no material, or a shader without the clip's enable
// property.
TEST_F(ShaderLookup, AlphaClipKeywords) {
  // What counts is the enable property: this shader has those of two clips, the plain one below
  // has none.
  auto clip = engine::Material::Create(
      engine::Shader::Create("Test/Clip", {"_XAlphaClip_Rect_Enable", "_XUVClipRadialCircle_enable"}));
  auto plain = engine::Material::Create(engine::Shader::Create("Test/Plain", {"_MainTex"}));

  EXPECT_EQ(XShaderUtility::EnableAlphaClip(plain.get(), "XALPHACLIP_RECT"), -1);
  EXPECT_TRUE(plain->shaderKeywords().empty());
  // A refused clip leaves no trace, neither a keyword nor a property value.
  EXPECT_FALSE(plain->properties().Has("_XAlphaClip_Rect_Enable"));
  EXPECT_EQ(XShaderUtility::EnableAlphaClip(clip.get(), "NOT_A_CLIP"), -1);
  EXPECT_EQ(XShaderUtility::EnableAlphaClip(nullptr, "XALPHACLIP_RECT"), -1);
  EXPECT_FALSE(XShaderUtility::IsAlphaClipExist(nullptr, "XALPHACLIP_RECT"));

  EXPECT_EQ(XShaderUtility::EnableAlphaClip(clip.get(), "XALPHACLIP_RECT"), 1);
  // Switching on sets the keyword and the enable property together, and switching off has to undo
  // both.
  EXPECT_EQ(clip->GetInt("_XAlphaClip_Rect_Enable"), 1);
  EXPECT_EQ(XShaderUtility::EnableAlphaClip(clip.get(), "XALPHACLIP_RECT"), 0);
  EXPECT_EQ(XShaderUtility::EnableAlphaClip(clip.get(), "XUVCLIP_RADIAL_CIRCLE"), 1);
  EXPECT_EQ(clip->shaderKeywords(), (std::vector<std::string>{"XALPHACLIP_RECT", "XUVCLIP_RADIAL_CIRCLE"}));

  // A keyword outside the clip table, which must survive switching the clips off.
  clip->EnableKeyword("OTHER");
  XShaderUtility::DisableAlphaClip(clip.get());
  EXPECT_EQ(clip->shaderKeywords(), std::vector<std::string>{"OTHER"});
  EXPECT_EQ(clip->GetInt("_XAlphaClip_Rect_Enable"), 0);
  EXPECT_EQ(clip->GetInt("_XUVClipRadialCircle_enable"), 0);
  // Off keywords are not touched.
  XShaderUtility::DisableAlphaClip(plain.get());
  // Not even a zero is written for clips that were not on.
  EXPECT_TRUE(plain->properties().empty());
  XShaderUtility::DisableAlphaClip(nullptr);

  // The keyword is known, but this clip has no such field, so there is no property name to give.
  EXPECT_EQ(XShaderUtility::FieldAlphaClip("XALPHACLIP_RECT", "amount"), std::nullopt);
  EXPECT_EQ(XShaderUtility::FieldAlphaClip("XUVCLIP_RADIAL_CIRCLE", "uvScale"), "_XUVClipRadialCircle_uvScale");
  EXPECT_EQ(XShaderUtility::FieldAlphaClip("XWORLDCLIP_RADIAL360", "rotate"), "_XWorldClipRadial360_rotate");
  EXPECT_EQ(XShaderUtility::FieldAlphaClip("NOT_A_CLIP", "enable"), std::nullopt);
  EXPECT_EQ(XShaderUtility::KeyDefDict_AlphaClip().size(), 6u);
}

TEST_F(ShaderLookup, PropertyIdsResolveOnce) {
  // -1 marks an id not resolved yet; the call writes the answer back into the variable, so the
  // next one finds it there.
  int32_t id = -1;
  // The counter is shared by all callers, so only the difference between two readings says
  // anything.
  const long long before = engine::Shader::propertyToIDCalls();
  const int32_t resolved = XShaderUtility::GetShaderPropId(id, "_SkyTint");
  EXPECT_EQ(resolved, engine::Shader::PropertyToID("_SkyTint"));
  EXPECT_EQ(id, resolved);
  const long long after = engine::Shader::propertyToIDCalls();
  EXPECT_EQ(XShaderUtility::GetShaderPropId(id, "_SkyTint"), resolved);
  // A variable that already holds an id is believed whatever the name, so each one must be used
  // for a single property.
  int32_t given = 12345;
  EXPECT_EQ(XShaderUtility::GetShaderPropId(given, "_Other"), 12345);
  EXPECT_EQ(engine::Shader::propertyToIDCalls(), after);  // neither call asked the engine
  EXPECT_EQ(after - before, 2);                          // the resolve and the test's own check
}

}  // namespace

// The shader bundle's shader list, as the packer makes it from the shaders of the folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Shader.h"
#include "engine/World.h"
#include "res/XResBundleTypes.h"
#include "res/XShaderAsset.h"
#include "tools/jet/JetPacker.h"

namespace {

// Packs JSON descriptions given as strings and loads the result through engine::AssetBundle, so
// packer and loader are tested together. Pack does the build without touching the disk. Each test
// creates a World and registers the bundle types before it loads anything. The checks cover the
// generated list, a list supplied by the folder, and a repeated shader name.
jetpack::BuildResult Pack(const std::vector<std::pair<std::string, std::string>>& files) {
  jetpack::Content content;
  for (const auto& [path, text] : files) content.Add(path, std::string_view(text));
  return jetpack::Build(content);
}

TEST(ShaderList, NamesEveryShaderOfTheShaderBundleWithItsAssetPath) {
  engine::World world;
  XResBundleTypes::Register();
  // plain.shader.json gives no name and should be listed under its file name. The shader in the
  // other folder must not appear in the list.
  auto built = Pack({
      {"a__003_shaders/ui_default.shader.json",
       R"({"name": "QV/UI/Default", "properties": ["_MainTex", "_Color"], "passCount": 1})"},
      {"a__003_shaders/blur.shader.json", R"({"name": "QV/PostProcess/GaussianBlur", "passCount": 2})"},
      {"a__003_shaders/plain.shader.json", R"({"passCount": 1})"},
      {"other/fx.shader.json", R"({"name": "QV/Other"})"},
  });
  ASSERT_TRUE(built) << built.error;
  const jetpack::Bundle* b = built.Find("a__003_shaders.jet");
  ASSERT_NE(b, nullptr);
  auto bundle = engine::AssetBundle::LoadFromMemory(b->bytes);
  ASSERT_TRUE(bundle);
  auto list = bundle->LoadAsset<XShaderAsset>("shaderAsset");
  ASSERT_TRUE(list);
  // The order follows the file paths, blur, plain, ui_default, and not the shader names. Both
  // lists run in parallel: the name at an index belongs to the file at the same index.
  EXPECT_EQ(list->shaderNameList,
            (std::vector<std::string>{"QV/PostProcess/GaussianBlur", "plain", "QV/UI/Default"}));
  EXPECT_EQ(list->shaderFileNameList,
            (std::vector<std::string>{"assets/res/a__003_shaders/blur.shader", "assets/res/a__003_shaders/plain.shader",
                                      "assets/res/a__003_shaders/ui_default.shader"}));
  // Follows the whole path from a shader name through the list to an asset path, and from there to
  // the loaded shader.
  auto shader = bundle->LoadAsset<engine::Shader>(*list->FindShaderFileName("QV/UI/Default"));
  ASSERT_TRUE(shader);
  EXPECT_EQ(shader->name(), "QV/UI/Default");
  EXPECT_EQ(shader->propertyNames, (std::vector<std::string>{"_MainTex", "_Color"}));
  // Only the shader bundle has a list.
  auto other = engine::AssetBundle::LoadFromMemory(built.Find("other.jet")->bytes);
  EXPECT_EQ(other->LoadAsset<XShaderAsset>("shaderAsset"), nullptr);
}

TEST(ShaderList, TheFoldersOwnListIsKeptAndANameTwiceIsRefused) {
  engine::World world;
  XResBundleTypes::Register();
  // The supplied list holds values that match no shader in the folder. Finding "X" after loading
  // proves that it was not replaced by a generated list.
  auto own = Pack({{"a__003_shaders/s.shader.json", R"({"name": "QV/S"})"},
                   {"a__003_shaders/shaderAsset.asset.json",
                    R"({"type": "XShaderAsset", "fields": {"shaderNameList": ["X"], "shaderFileNameList": ["y"]}})"}});
  ASSERT_TRUE(own) << own.error;
  auto bundle = engine::AssetBundle::LoadFromMemory(own.Find("a__003_shaders.jet")->bytes);
  EXPECT_EQ(bundle->LoadAsset<XShaderAsset>("shaderAsset")->shaderNameList, std::vector<std::string>{"X"});

  auto twice = Pack({{"a__003_shaders/a.shader.json", R"({"name": "QV/S"})"},
                     {"a__003_shaders/b.shader.json", R"({"name": "QV/S"})"}});
  EXPECT_FALSE(twice);
  // The error names b.shader.json, the second of the two in path order. The whole message is
  // compared here, not a part of it.
  EXPECT_EQ(twice.error, "a__003_shaders/b.shader.json: the shader 'QV/S' is in the shader bundle twice");
}

}  // namespace

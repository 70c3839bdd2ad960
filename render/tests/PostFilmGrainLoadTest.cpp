// The shared film-grain noise textures: four asynchronous loads, counted per round, so that a
// second start or a destruction while loads run never leaves more than four textures.
#include <string>

#include "engine/tests/BundleTestKit.h"
#include "render/XPostProcess.h"
#include "res/XResBundleTypes.h"
#include "res/tests/AsyncTestKit.h"

namespace {

class FilmGrainLoad : public restest::AsyncFixture {
 protected:
  void SetUp() override {
    AsyncFixture::SetUp();
    XResBundleTypes::Register();
  }
  void TearDown() override {
    XPostProcess::DestroyXPostProcess();
    AsyncFixture::TearDown();
  }
  // The noise textures 0 .. count-1, each in the bundle of its own path.
  void InstallNoise(int count) {
    restest::Files files;
    const auto png = bundletest::Png(4, 4);
    for (int i = 0; i < count; ++i) {
      const std::string name = "filmgrain_" + std::to_string(i) + ".png";
      files.push_back({std::string(XPostProcess::postTextureDir) + name + "/" + name,
                       std::string(png.begin(), png.end())});
    }
    Install(files);
  }
  static size_t Loaded() {
    return XPostProcess::FilmGrainNoiseTexures ? XPostProcess::FilmGrainNoiseTexures->size() : 0;
  }
};

TEST_F(FilmGrainLoad, FourLoadsCompleteTheSharedListOnce) {
  InstallNoise(4);
  XPostProcess::InitXPostProcess();
  XPostProcess::InitXPostProcess();  // again before anything loaded: a new round
  ASSERT_TRUE(FrameUntil([] { return XPostProcess::StaticResInited; }));
  Frame(3);
  EXPECT_EQ(Loaded(), 4u);
  auto list = XPostProcess::FilmGrainNoiseTexures;
  XPostProcess::InitXPostProcess();  // loaded: nothing happens
  EXPECT_EQ(XPostProcess::FilmGrainNoiseTexures, list);
}

TEST_F(FilmGrainLoad, LoadsAnsweringAfterDestructionAddNothing) {
  InstallNoise(4);
  XPostProcess::InitXPostProcess();
  XPostProcess::DestroyXPostProcess();
  Frame(5);
  EXPECT_EQ(XPostProcess::FilmGrainNoiseTexures, nullptr);
  EXPECT_FALSE(XPostProcess::StaticResInited);
}

TEST_F(FilmGrainLoad, AMissingTextureIsLoggedAndLeavesTheListIncomplete) {
  InstallNoise(3);
  XPostProcess::InitXPostProcess();
  Frame(5);
  EXPECT_EQ(Loaded(), 3u);
  EXPECT_FALSE(XPostProcess::StaticResInited);
  EXPECT_TRUE(
      log.Contains(engine::LogType::Error, "res load failed | post_res_texture_filmgrain_3.png.jet | ret_-1"))
      << ::testing::PrintToString(log.Texts(engine::LogType::Error));
}

}  // namespace

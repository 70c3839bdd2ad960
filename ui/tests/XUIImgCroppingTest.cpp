// The image cropper: its on-screen parts, fitting the crop size, and crops whose pixels come
// from a real render of the framed picture (moved, scaled and turned), on either background.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "ui/XUIImgCropping.h"

namespace {

using engine::Color32;
using engine::Vector2;

const Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

struct ImgCropping : ::testing::Test {
  engine::World world;
  engine::GameObject* holder = engine::GameObject::Create("rigHolder");
  // A cropper whose 8 x 8 frame sees an 8 x 8 picture of four 4 x 4 colour squares: red, green
  // on the bottom row, blue, white above.
  XUIImgCropping* Make() {
    engine::GameObject* go = engine::GameObject::Create("cropper");
    engine::RectTransform::Require(go)->set_sizeDelta({200, 200});
    auto* c = go->AddComponent<XUIImgCropping>();
    c->set_croppingParentObj(holder);
    auto tex = engine::Texture2D::Create(2, 2, engine::TextureFormat::RGBA32, false);
    const Color32 px[] = {kRed, kGreen, kBlue, kWhite};
    tex->SetPixels32(px);
    tex->set_name("face.png");
    c->SetImgSource(tex, true);
    c->imgSourceCs->rectTransform()->set_sizeDelta({8, 8});
    c->imgLockCs->rectTransform()->set_sizeDelta({8, 8});
    return c;
  }
};

TEST_F(ImgCropping, BuildsItsPartsOnTheUILayer) {
  XUIImgCropping* c = Make();
  EXPECT_EQ(c->imgScrollViewCs->content(), c->imgSourceCs->rectTransform());
  EXPECT_EQ(c->imgSourceCs->gameObject()->name(), "imgSource");
  EXPECT_EQ(c->imgLockCs->gameObject()->layer(), 5);
  EXPECT_EQ(c->imgBgCs->color(), engine::Color::black());
  EXPECT_EQ(c->imgSourceCs->texture()->width(), 2);  // native size before the test resized it
}

TEST_F(ImgCropping, FitsTheSizeToTheLargestTexture) {
  XUIImgCropping* c = Make();
  struct Case {
    Vector2 in, out;
    bool changed;
  };
  for (const Case& k : {Case{{172, 172}, {172, 172}, false}, Case{{2048, 1024}, {1024, 512}, true},
                        Case{{1024, 2048}, {512, 1024}, true}, Case{{0, 100}, {3, 100}, false},
                        Case{{-4.5f, 7.9f}, {3, 7}, false}}) {
    Vector2 size = k.in;
    EXPECT_EQ(c->FixImgSize(size), k.changed) << k.in.x << "x" << k.in.y;
    EXPECT_EQ(size, k.out) << k.in.x << "x" << k.in.y;
  }
}

TEST_F(ImgCropping, CropsTheFramedPictureMovedScaledAndTurnedOnEitherBackground) {
  XUIImgCropping* c = Make();
  engine::Transform* src = c->imgSourceCs->transform();
  // As framed: the picture whole.
  std::shared_ptr<engine::Texture2D> plain = c->DoImgCropping(false);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->width(), 8);
  EXPECT_EQ(plain->name(), "face.png");
  EXPECT_EQ(plain->GetPixel32(0, 0), kRed);
  EXPECT_EQ(plain->GetPixel32(7, 0), kGreen);
  EXPECT_EQ(plain->GetPixel32(0, 7), kBlue);
  EXPECT_EQ(plain->GetPixel32(7, 7), kWhite);

  // Half the size, a quarter turn counter-clockwise and 2 units right: the picture covers
  // x 4..7 and y 2..5 of the crop, its red corner at the bottom right.
  src->set_localScale({0.5f, 0.5f, 1});
  src->set_localEulerAngles({0, 0, 90});
  src->set_localPosition({2, 0, 0});
  struct Case {
    engine::Color background;
    engine::TextureFormat format;
    Color32 outside;
  };
  for (const Case& k : {
           Case{{0.2f, 0.4f, 0.6f, 1}, engine::TextureFormat::RGBA32, {0, 0, 0, 0}},  // transparent
           Case{{0.2f, 0.4f, 0.6f, 0}, engine::TextureFormat::RGB24, {51, 102, 153, 255}},
       }) {
    c->cropTexBgColor = k.background;
    std::shared_ptr<engine::Texture2D> t = c->DoImgCropping(false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->format(), k.format);
    EXPECT_EQ(t->GetPixel32(0, 0), k.outside);
    EXPECT_EQ(t->GetPixel32(3, 3), k.outside);
    EXPECT_EQ(t->GetPixel32(4, 2), kBlue);
    EXPECT_EQ(t->GetPixel32(6, 2), kRed);
    EXPECT_EQ(t->GetPixel32(6, 4), kGreen);
    EXPECT_EQ(t->GetPixel32(5, 5), kWhite);
  }
  // Between crops the rig rests, its picture and target let go.
  ASSERT_TRUE(c->croppingRootObj);
  EXPECT_FALSE(c->croppingRootObj->activeSelf());
  EXPECT_EQ(engine::RenderTexture::active(), nullptr);
  EXPECT_EQ(engine::RenderTexture::temporaryStats().inUse, 0);
}

TEST_F(ImgCropping, ErrorsGiveNoTexture) {
  engine::LogCapture log;
  XUIImgCropping* c = Make();
  c->cropTexMaxSize = 8192;
  c->imgLockCs->rectTransform()->set_sizeDelta({5000, 8});
  EXPECT_EQ(c->DoImgCropping(false), nullptr);  // past the engine's largest texture
  c->set_croppingParentObj(nullptr);            // and no launcher
  EXPECT_EQ(c->DoImgCropping(false), nullptr);
  c->SetImgSource(nullptr, false);
  EXPECT_EQ(c->DoImgCropping(false), nullptr);
  std::vector<std::string> errors;
  for (const std::string& e : log.Texts(engine::LogType::Error))
    if (e.rfind("tex cropped", 0) == 0 || e.rfind("ImgCropping", 0) == 0) errors.push_back(e);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].rfind("tex cropped failed | 5000x8", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1], "ImgCropping build cropping struct failed");
  EXPECT_EQ(errors[2], "ImgCropping imgSourceCs is nil");
  EXPECT_FALSE(c->croppingRootObj->activeSelf());
}

TEST_F(ImgCropping, DestroyingItFreesThePictureAndTheRig) {
  XUIImgCropping* c = Make();
  ASSERT_NE(c->DoImgCropping(false), nullptr);
  std::shared_ptr<engine::Texture> tex = c->imgSourceCs->sharedTexture();
  engine::Ref<engine::GameObject> rig = c->croppingRootObj;
  engine::Destroy(c->gameObject());
  world.Step(1.0 / 30);
  EXPECT_TRUE(tex->IsDestroyed());
  EXPECT_FALSE(rig);
}

}  // namespace

// The head-image component: what it shows when the cache hands it a picture, its default
// picture, and its registration with the cache over its life.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/Texture2D.h"
#include "engine/World.h"
#include "foundation/XPathGuard.h"
#include "pak/XLocalAssetManager.h"
#include "ui/XUIImgHeadLocal.h"

namespace {

namespace fs = std::filesystem;

// Tests the head image component first by calling its cache callback by hand, then once through
// the real cache. A picture is taken only if its key equals the component's agentKey and the
// texture is not null; it then goes to the raw image, and the plain image is switched off. Texture
// names matter, because a picture with the name already shown is ignored unless an update was
// asked for, which is why this helper names each 2 x 2 texture. The cache test instead puts a PNG
// on disk and lets the component's first frame request it.
std::shared_ptr<engine::Texture2D> Tex(const std::string& name) {
  auto tex = engine::Texture2D::Create(2, 2);
  tex->set_name(name);
  return tex;
}

struct HeadImage : ::testing::Test {
  HeadImage() {
    auto* obj = engine::GameObject::Create("head");
    image = obj->AddComponent<engine::Image>();
    raw = obj->AddComponent<engine::RawImage>();
    // Starts off, so that finding it on later proves the component enabled it.
    raw->set_enabled(false);
    head = obj->AddComponent<XUIImgHeadLocal>();
    // Handing over a raw image up front means the component has no need to make a child for one.
    head->_rawImgCS = raw;
    head->imageCs = image;
    head->agentKey = "u1";
  }
  // Declared below the constructor but initialised before its body, so the world exists when the
  // body creates objects.
  engine::World world;
  engine::Image* image = nullptr;
  engine::RawImage* raw = nullptr;
  XUIImgHeadLocal* head = nullptr;
};

TEST_F(HeadImage, ShowsAHandedPictureInItsRawImage) {
  auto first = Tex("u1.png");
  head->OnHeadLoadedFromMgr("u2", first, "/p/u1.png");    // another key
  head->OnHeadLoadedFromMgr("u1", nullptr, "/p/u1.png");  // no texture
  EXPECT_EQ(raw->texture(), nullptr);

  head->OnHeadLoadedFromMgr("u1", first, "/p/u1.png");
  EXPECT_EQ(raw->texture(), first.get());
  EXPECT_TRUE(raw->enabled());
  EXPECT_FALSE(image->enabled());
  EXPECT_EQ(head->imagePath, "/p/u1.png");
  EXPECT_EQ(head->imageTex, first);

  // A texture of the same name replaces the shown one only when marked for update.
  auto same = Tex("u1.jpg");
  // The extension plays no part in the comparison: u1.jpg counts as the u1.png already shown, so
  // this different texture is turned away.
  head->OnHeadLoadedFromMgr("u1", same, "/p/u1.jpg");
  EXPECT_EQ(raw->texture(), first.get());
  head->MarkIsNeedUpdate();
  head->OnHeadLoadedFromMgr("u1", same, "/p/u1.jpg");
  EXPECT_EQ(raw->texture(), same.get());
  // The mark lasts for one accepted picture; the next one of the same name would need a new mark.
  EXPECT_FALSE(head->IsNeedUpdate());

  int defaults = 0;
  head->BindingDefaultAction([&] { ++defaults; });
  head->SetDefaultImg();
  EXPECT_EQ(defaults, 1);
  EXPECT_TRUE(head->agentKey.empty());
  // The raw image is only hidden and keeps its texture, which the check after the next refused
  // picture relies on.
  EXPECT_FALSE(raw->enabled());
  EXPECT_FALSE(head->IsValidHeadKey());

  // A component without a raw-image element, or a destroyed one, takes nothing.
  head->agentKey = "u1";
  head->_rawImgCS = nullptr;
  head->OnHeadLoadedFromMgr("u1", Tex("u9.png"), "");
  EXPECT_EQ(raw->texture(), same.get());
  head->_rawImgCS = raw;
  auto held = head->weak_from_this().lock();  // destroyed, not freed
  engine::DestroyImmediate(head);  // lets go of the picture
  EXPECT_EQ(raw->texture(), nullptr);
  head->OnHeadLoadedFromMgr("u1", Tex("u8.png"), "");
  EXPECT_EQ(raw->texture(), nullptr);
}

TEST(HeadImageChild, MadeOnFirstUseAtTheAnchorsAndScaleOnlyWhileTheObjectIsActive) {
  engine::World world;
  auto* parent = engine::GameObject::Create("parent");
  auto* obj = engine::GameObject::Create("head");
  engine::RectTransform::Require(obj)->set_sizeDelta({40, 40});
  obj->transform()->SetParent(parent->transform(), false);
  obj->transform()->set_localScale({2, 2, 1});
  auto* head = obj->AddComponent<XUIImgHeadLocal>();
  // The anchors span 0.25 to 0.75 of the 40 wide object, which gives the child the width of 20
  // checked below.
  head->anchMin = {0.25f, 0};
  head->anchMax = {0.75f, 1};
  // The object's own active flag stays on; switching off the parent is enough to hold back the
  // child.
  parent->SetActive(false);
  EXPECT_EQ(head->rawImgCS(), nullptr);
  EXPECT_EQ(obj->transform()->childCount(), 0);
  parent->SetActive(true);
  engine::RawImage* raw = head->rawImgCS();
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->gameObject()->name(), "XUIImgHeadLocal");
  EXPECT_FALSE(raw->enabled());
  EXPECT_EQ(raw->rectTransform()->rect().width, 20);
  EXPECT_EQ(raw->transform()->localScale(), (engine::Vector3{2, 2, 1}));
  EXPECT_EQ(head->rawImgCS(), raw);  // made once

  // A picture change switches the mask's object off and on so that it clips again.
  auto* maskObj = engine::GameObject::Create("mask");
  auto* mask = maskObj->AddComponent<engine::RectMask2D>();
  // Counts how often its object becomes active, the only trace left by a quick switch off and on.
  struct Toggles : engine::MonoBehaviour {
    int enables = 0;
    void OnEnable() override { ++enables; }
  };
  auto* toggles = maskObj->AddComponent<Toggles>();
  head->SetRectMask(mask);
  head->agentKey = "u1";
  head->OnHeadLoadedFromMgr("u1", Tex("u1.png"), "/p/u1.png");
  // One enable came when the component was added and the second when the mask's object was
  // switched back on.
  EXPECT_EQ(toggles->enables, 2);
  EXPECT_TRUE(maskObj->activeSelf());
  EXPECT_TRUE(raw->enabled());

  head->headUrl = "http://h/u1.png";
  head->headUptime = 9;
  head->ResetValue();
  EXPECT_TRUE(head->agentKey.empty());
  EXPECT_TRUE(head->headUrl.empty());
  EXPECT_EQ(head->headUptime, 0);
  EXPECT_FALSE(head->imageCs);

  // Destroyed: the raw image lets go of the picture and later pictures are ignored.
  engine::Ref<engine::GameObject> child(raw->gameObject());
  head->agentKey = "u1";
  // Keeps the component's memory alive after it is destroyed, so that the calls through `head`
  // below are still legal.
  auto held = head->weak_from_this().lock();
  engine::DestroyImmediate(head);
  EXPECT_EQ(raw->texture(), nullptr);
  EXPECT_FALSE(head->rawImgObj);
  // With the key matching again, the destroyed state is the only reason left for refusing the
  // picture.
  head->agentKey = "u1";
  head->OnHeadLoadedFromMgr("u1", Tex("u2.png"), "");
  EXPECT_EQ(raw->texture(), nullptr);
  EXPECT_EQ(obj->transform()->childCount(), 1);  // no second child
}

TEST(HeadImageCache, AsksTheCacheWhenItStartsAndLeavesWhenDestroyed) {
  engine::World world;
  const fs::path dir = fs::temp_directory_path() / ("zui_heads_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  XPathGuard::ResetRoots();
  // The heads folder used below lies inside this one allowed root.
  XPathGuard::SetAllowedRoots({dir.string()});
  auto cache = XLocalAssetManager::GetInstance(XLocalAssetConst::XLOCAL_ASSET_TAG_HEAD);
  // The test itself makes only `dir`; the heads folder is there once this call succeeds, so the
  // PNG has to be written afterwards.
  ASSERT_TRUE(cache->LoadAllLocalAssets_HeadLocal((dir / "heads").string()));
  {
    auto png = engine::Texture2D::Create(3, 3)->EncodeToPNG();
    std::ofstream((dir / "heads/u1.png").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  // The 50 here equals the headUptime given to the component below, so the stored picture matches
  // the request.
  ASSERT_NE(cache->AppendLocalAsset_HeadLocal("u1", 50, "u1.png"), nullptr);

  auto* obj = engine::GameObject::Create("head");
  auto* raw = obj->AddComponent<engine::RawImage>();
  auto* head = obj->AddComponent<XUIImgHeadLocal>();
  head->rawImgObj = obj;
  head->agentKey = "u1";
  head->headUrl = "http://127.0.0.1:1/u1.png";
  head->headUptime = 50;
  // Key, address and uptime are set before this frame because Start reads them.
  world.StepFrames(1, 1.0 / 30);  // Start asks the cache
  ASSERT_NE(raw->texture(), nullptr);
  // The width of 3 identifies the PNG written above.
  EXPECT_EQ(raw->texture()->width(), 3);
  EXPECT_EQ(cache->headLocal_workAgents.count("u1"), 1u);

  // The component takes itself out of the cache's table as it goes, so it is destroyed while the
  // cache still exists.
  engine::DestroyImmediate(obj);
  EXPECT_EQ(cache->headLocal_workAgents.count("u1"), 0u);
  XLocalAssetManager::DestroyInstance();
  fs::remove_all(dir);
}

}  // namespace

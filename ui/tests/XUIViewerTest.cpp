// The UI viewer: the scene it sets up and the working window it makes.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInputModule.h"
#include "foundation/XLog.h"
#include "ui/XUIText.h"
#include "ui/XUIViewer.h"

namespace {

// Each test runs with develop mode answered as true. The answer is installed on XLog itself rather
// than on an object, so the destructor has to take it out again or it would carry over into later
// tests.
struct UIViewer : ::testing::Test {
  engine::World world;
  UIViewer() { XLog::SetDevelopModeTest([] { return true; }); }
  ~UIViewer() override { XLog::SetDevelopModeTest(nullptr); }
};

TEST_F(UIViewer, SetsUpItsSceneOnceAndMakesTheWorkingWindow) {
  engine::LogCapture log;
  engine::GameObject* go = engine::GameObject::Create("viewer");
  // This child exists before the viewer is added, so the checks below can show that the viewer's
  // own five objects go in front of it and that the layer reaches children it did not make.
  engine::GameObject::Create("old")->transform()->SetParent(go->transform(), false);
  auto* v = go->AddComponent<XUIViewer>();
  EXPECT_TRUE(log.Contains("Ready To Work."));
  std::vector<std::string> names;
  for (int i = 0; i < go->transform()->childCount(); ++i) names.push_back(go->transform()->GetChild(i)->gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"UIEvent", "UICamera", "ShowUIWnds", "ShowUIComponents", "UIWnd", "old"}));
  // The loop includes "old", which was created without a layer being set.
  for (int i = 0; i < go->transform()->childCount(); ++i) EXPECT_EQ(go->transform()->GetChild(i)->gameObject()->layer(), 5);
  ASSERT_TRUE(v->uiEventSystem);
  EXPECT_NE(v->uiEventSystem->gameObject()->GetComponent<engine::PointerInputModule>(), nullptr);
  ASSERT_TRUE(v->uiCamera);
  EXPECT_TRUE(v->uiCamera->orthographic());
  EXPECT_EQ(v->uiCamera->orthographicSize(), 1000);
  EXPECT_EQ(v->uiCamera->nearClipPlane(), -10);
  EXPECT_EQ(v->uiShowWnds->transform()->localPosition().y, -2020);
  EXPECT_EQ(v->uiShowComponents->transform()->localPosition().y, 2020);

  // No working window yet: nothing to add to.
  v->NewImage();
  // NewImage was called while no window existed, and it must neither fail nor create a window of
  // its own.
  EXPECT_EQ(v->uiWndRoot->transform()->childCount(), 0);
  v->NewWnd();
  v->NewWnd();  // replaces the first
  // No frame has been stepped since the two calls, so the first window must leave the root within
  // the second NewWnd, not at the end of a frame.
  ASSERT_EQ(v->uiWndRoot->transform()->childCount(), 1);
  engine::GameObject* wnd = v->uiEditWnd.Get();
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(wnd->name(), "WndWorking");
  auto* canvas = wnd->GetComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->renderMode(), engine::RenderMode::WorldSpace);
  // A world-space canvas is tied to the viewer's own camera, the one set up above.
  EXPECT_EQ(canvas->worldCamera(), v->uiCamera.Get());
  EXPECT_EQ(engine::RectTransform::Of(wnd)->sizeDelta(), (engine::Vector2{1080, 1920}));
  v->NewImage();
  v->NewText();
  EXPECT_NE(wnd->transform()->Find("uiImage")->gameObject()->GetComponent<engine::Image>(), nullptr);
  EXPECT_NE(wnd->transform()->Find("uiText")->gameObject()->GetComponent<XUIText>(), nullptr);

  // Atlas requests are listened to while enabled and never answered.
  int answered = 0;
  // Counts replies. The viewer may log the request but must not call the action, so the count
  // stays 0.
  const engine::SpriteAtlasManager::AtlasAction answer = [&](const auto&) { ++answered; };
  engine::SpriteAtlasManager::atlasRequested().InvokeAll("", answer);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "OnSpriteAtlasRequested atlasTag = null"));
  v->set_enabled(false);
  // Empty means that the viewer was the only listener and that disabling it removed its
  // subscription.
  EXPECT_TRUE(engine::SpriteAtlasManager::atlasRequested().empty());
  EXPECT_EQ(answered, 0);

  engine::GameObject::Create("shown")->transform()->SetParent(v->uiShowWnds->transform(), false);
  // Called directly, as no scene is really saved here; the shown object must be gone when the call
  // returns.
  v->OnSceneSaving();
  EXPECT_EQ(v->uiShowWnds->transform()->childCount(), 0);
}

}  // namespace

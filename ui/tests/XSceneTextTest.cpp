// Scene text: the system's text style, measuring, and sub-meshes sorted above the main renderer
// that follow its visibility when asked.
#include <gtest/gtest.h>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/XEngineConst.h"
#include "ui/XSceneText.h"

namespace {

std::shared_ptr<engine::SdfFontAsset> Font(const char* name, char c) {
  auto f = std::make_shared<engine::SdfFontAsset>(name);
  f->metrics.pointSize = 10;
  f->metrics.lineHeight = 12;
  f->metrics.advances[static_cast<unsigned char>(c)] = 10;
  return f;
}

struct SceneText : ::testing::Test {
  engine::World world;
  XSceneText* Make() {
    auto* t = engine::GameObject::Create("label")->AddComponent<XSceneText>();
    auto main = Font("main", 'a');
    // The letters b, c and d each exist only in a fallback font of their own, so "abcd" needs
    // three sub-meshes beside the main one, which draws 'a'.
    for (char c : {'b', 'c', 'd'}) main->fallbackFontAssetTable->push_back(Font("fb", c));
    t->font = main;
    t->style.fontSize = 10;
    return t;
  }
};

TEST_F(SceneText, TakesTheSystemsStyleAndMeasuresOnlyWhenRebuilt) {
  // The style must be set before Make, because the component takes it over while being created.
  // Resetting it afterwards leaves t unchanged and keeps the values out of later tests.
  XEngineConst::TextCharacterSpacing = 10;
  XEngineConst::TextBold = true;
  XSceneText* t = Make();
  XEngineConst::TextCharacterSpacing = 0;
  XEngineConst::TextBold = false;
  EXPECT_EQ(t->characterSpacing(), 10);
  EXPECT_EQ(t->fontStyle() & 1, 1);
  t->set_characterSpacing(0);
  t->set_fontStyle(0);
  // With the second argument false nothing is measured: the answer and the stored width stay 0.
  EXPECT_EQ(t->SetUIText("aa", false, true), 0);
  EXPECT_EQ(t->uiTextWidth, 0);
  EXPECT_FLOAT_EQ(t->SetUIText("aa", true, true), 20);
  EXPECT_FLOAT_EQ(t->uiTextHeight, 12);
  // With the last argument false the answer is the height: two lines of 12 give 24, where the
  // width would be 10.
  EXPECT_FLOAT_EQ(t->SetUIText("a\na", true, false), 24);
  // Without a content-size fitter the layout waits for the frame.
  t->set_text("aaaa");
  t->ForceRebuildLayout();
  EXPECT_EQ(t->textInfo().characterCount, 3);  // still "a\na"
  t->gameObject()->AddComponent<engine::ContentSizeFitter>();
  t->ForceRebuildLayout();
  EXPECT_EQ(t->textInfo().characterCount, 4);
}

TEST_F(SceneText, SubMeshesSortFiveAboveTheMainOrderAndFollowVisibilityWhenAsked) {
  XSceneText* t = Make();
  t->SetUIText("abcd", true, true);
  engine::MeshRenderer* main = t->meshRenderer();
  main->set_sortingOrder(40);
  main->SetVisibleToCameras(true);
  std::vector<int> orders;
  for (const auto& s : t->subTextObjects()) orders.push_back(s->renderer()->sortingOrder());
  EXPECT_EQ(orders, (std::vector<int>{45, 46, 47}));
  // The list is known now: a later order change is not followed.
  main->set_sortingOrder(10);
  t->UpdateSupMeshLayer();
  EXPECT_EQ(t->subTextObjects()[0]->renderer()->sortingOrder(), 45);

  main->SetVisibleToCameras(false);
  EXPECT_TRUE(t->subTextObjects()[0]->renderer()->enabled());  // not asked to follow
  t->SetBecameInvisible(true);
  // The renderer is already invisible here, so it has to become visible first for the next call to
  // be a change that the sub-meshes can follow.
  main->SetVisibleToCameras(true);
  main->SetVisibleToCameras(false);
  for (const auto& s : t->subTextObjects()) EXPECT_FALSE(s->renderer()->enabled());
  main->SetVisibleToCameras(true);
  for (const auto& s : t->subTextObjects()) EXPECT_TRUE(s->renderer()->enabled());

  t->EnableTextMeshRender(false);
  EXPECT_FALSE(main->enabled());
  t->SetActiveSubMeshes(false);
  EXPECT_FALSE(t->subTextObjects()[2]->renderer()->enabled());
}

}  // namespace

// Layout elements, row, column and grid groups, the content size fitter and the layout queue of
// the canvas pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Text.h"
#include "UITestKit.h"

namespace {

using namespace engine;
using uikit::UiWorld;

// A child's box in its parent's space, measured as the layout places it: x from the parent's
// left edge, top from the parent's top edge.
struct Box {
  float x, top, width, height;
  friend bool operator==(const Box&, const Box&) = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{x " << b.x << ", top " << b.top << ", " << b.width << " x " << b.height << "}";
}

Box BoxOf(const RectTransform* child) {
  const Rect parent = child->parentRect()->rect();
  const Rect r = child->rect();
  const Vector3 p = child->transform()->localPosition();
  const float left = p.x + r.x - parent.x;
  const float top = parent.y + parent.height - (p.y + r.y + r.height);
  return {left, top, r.width, r.height};
}

struct UILayout : UiWorld {
  Canvas* canvas = OverlayCanvas("canvas");
  GameObject* panel = Placed("panel", canvas->gameObject(), {0, 0, 200, 300});

  // A child with a rectangle of the given size (default pivot in its centre).
  static GameObject* Child(GameObject* parent, const std::string& name, Vector2 size = {100, 100}) {
    GameObject* go = GameObject::Create(name);
    RectTransform* rt = RectTransform::Require(go);
    go->transform()->SetParent(parent->transform(), false);
    rt->set_sizeDelta(size);
    return go;
  }
  static LayoutElement* Element(GameObject* go, float minW, float prefW, float flexW, float minH, float prefH,
                                float flexH) {
    auto* e = go->AddComponent<LayoutElement>();
    e->set_minWidth(minW);
    e->set_preferredWidth(prefW);
    e->set_flexibleWidth(flexW);
    e->set_minHeight(minH);
    e->set_preferredHeight(prefH);
    e->set_flexibleHeight(flexH);
    return e;
  }
  static RectTransform* Rt(GameObject* go) { return RectTransform::Of(go); }
  static void SetSize(GameObject* go, Vector2 size) { Rt(go)->set_sizeDelta(size); }
};

TEST_F(UILayout, ColumnPlacesChildrenAlongPaddingAndSpacingAndReportsItsTotals) {
  auto* column = panel->AddComponent<VerticalLayoutGroup>();
  column->set_padding({10, 20, 30, 40});
  column->set_spacing(5);
  column->set_childForceExpandHeight(false);
  std::vector<GameObject*> kids;
  for (float h : {50.0f, 60.0f, 70.0f}) {
    kids.push_back(Child(panel, "c" + std::to_string(kids.size())));
    Element(kids.back(), -1, -1, -1, -1, h, -1);
  }
  Frame();
  EXPECT_EQ(BoxOf(Rt(kids[0])), (Box{10, 30, 170, 50}));
  EXPECT_EQ(BoxOf(Rt(kids[1])), (Box{10, 85, 170, 60}));
  EXPECT_EQ(BoxOf(Rt(kids[2])), (Box{10, 150, 170, 70}));
  EXPECT_FLOAT_EQ(column->minHeight(), 80);         // padding and spacing
  EXPECT_FLOAT_EQ(column->preferredHeight(), 260);  // + the children
  EXPECT_FLOAT_EQ(column->preferredWidth(), 30);
  EXPECT_FLOAT_EQ(column->flexibleWidth(), 1);  // forced expansion
  EXPECT_NE(static_cast<int>(column->tracker().DrivenOn(Rt(kids[0]))), 0);

  // A child that ignores layout is left where it is and takes no room.
  Element(kids[1], -1, -1, -1, -1, -1, -1)->set_ignoreLayout(true);
  Frame();
  EXPECT_EQ(BoxOf(Rt(kids[2])).top, 85);
  EXPECT_EQ(column->rectChildren().size(), 2u);
}

TEST_F(UILayout, ChildrenKeepingTheirSizeAreAlignedInTheInnerRectangle) {
  struct Case {
    TextAnchor alignment;
    Box first, second;
  } cases[] = {
      {TextAnchor::UpperLeft, {0, 0, 40, 20}, {0, 20, 60, 30}},
      {TextAnchor::MiddleCenter, {80, 125, 40, 20}, {70, 145, 60, 30}},
      {TextAnchor::LowerRight, {160, 250, 40, 20}, {140, 270, 60, 30}},
  };
  auto* column = panel->AddComponent<VerticalLayoutGroup>();
  column->set_childControlWidth(false);
  column->set_childControlHeight(false);
  column->set_childForceExpandWidth(false);
  column->set_childForceExpandHeight(false);
  GameObject* a = Child(panel, "a", {40, 20});
  GameObject* b = Child(panel, "b", {60, 30});
  for (const Case& c : cases) {
    column->set_childAlignment(c.alignment);
    Frame();
    EXPECT_EQ(BoxOf(Rt(a)), c.first) << static_cast<int>(c.alignment);
    EXPECT_EQ(BoxOf(Rt(b)), c.second) << static_cast<int>(c.alignment);
  }
}

TEST_F(UILayout, RowSharesRoomByFlexibleSizeAndSqueezesBetweenMinimumAndPreferred) {
  auto* row = panel->AddComponent<HorizontalLayoutGroup>();
  row->set_spacing(10);
  row->set_childForceExpandWidth(false);
  GameObject* a = Child(panel, "a");
  GameObject* b = Child(panel, "b");
  GameObject* c = Child(panel, "c");
  Element(a, 50, 100, -1, -1, -1, -1);
  Element(b, 50, 100, 1, -1, -1, -1);
  Element(c, 20, 20, 2, -1, -1, -1);
  struct Case {
    float width;
    Box a, b, c;
  } cases[] = {
      // Room to spare: 60 more than preferred, shared 1 : 2.
      {300, {0, 0, 100, 100}, {110, 0, 120, 100}, {240, 0, 60, 100}},
      // Short of preferred: halfway from the minimum sizes (140) to the preferred ones (240).
      {190, {0, 0, 75, 100}, {85, 0, 75, 100}, {170, 0, 20, 100}},
  };
  SetSize(panel, {0, 100});
  for (const Case& k : cases) {
    SetSize(panel, {k.width, 100});
    Frame();
    EXPECT_EQ(BoxOf(Rt(a)), k.a) << k.width;
    EXPECT_EQ(BoxOf(Rt(b)), k.b) << k.width;
    EXPECT_EQ(BoxOf(Rt(c)), k.c) << k.width;
  }
}

TEST_F(UILayout, GridFillsCellsFromItsStartCornerWithinItsConstraint) {
  SetSize(panel, {350, 400});
  auto* grid = panel->AddComponent<GridLayoutGroup>();
  grid->set_cellSize({100, 50});
  grid->set_spacing({10, 5});
  grid->set_constraint(GridLayoutGroup::Constraint::FixedColumnCount);
  grid->set_constraintCount(3);
  std::vector<GameObject*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(Child(panel, "cell" + std::to_string(i), {7, 7}));
  Frame();
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(BoxOf(Rt(cells[i])), (Box{110.0f * (i % 3), 55.0f * (i / 3), 100, 50})) << i;
  EXPECT_FLOAT_EQ(grid->minWidth(), 320);
  EXPECT_FLOAT_EQ(grid->preferredWidth(), 320);
  EXPECT_FLOAT_EQ(grid->preferredHeight(), 160);
  EXPECT_FLOAT_EQ(grid->flexibleWidth(), -1);

  // From the lower right corner the first cell takes the last place; the block's 3 x 3 places
  // stay where they were.
  grid->set_startCorner(GridLayoutGroup::Corner::LowerRight);
  Frame();
  EXPECT_EQ(BoxOf(Rt(cells[0])), (Box{220, 110, 100, 50}));
  EXPECT_EQ(BoxOf(Rt(cells[3])), (Box{220, 55, 100, 50}));
  EXPECT_EQ(BoxOf(Rt(cells[6])), (Box{220, 0, 100, 50}));

  // A flexible grid fits three a line in 350 and the centred block sits in the middle.
  grid->set_startCorner(GridLayoutGroup::Corner::UpperLeft);
  grid->set_constraint(GridLayoutGroup::Constraint::Flexible);
  grid->set_childAlignment(TextAnchor::MiddleCenter);
  Frame();
  EXPECT_EQ(BoxOf(Rt(cells[4])), (Box{125, 175, 100, 50}));
  EXPECT_FLOAT_EQ(grid->minWidth(), 100);
  EXPECT_FLOAT_EQ(grid->preferredWidth(), 320);  // ceil(sqrt(7)) columns
  EXPECT_FLOAT_EQ(grid->preferredHeight(), 160);
}

TEST_F(UILayout, LayoutSizesComeFromTheHighestPriorityThatSaysSomething) {
  auto* text = panel->AddComponent<Text>();
  text->set_fontSize(10);
  text->set_text("abcd");
  RectTransform* rt = Rt(panel);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 40);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(rt), 10);

  auto* first = panel->AddComponent<LayoutElement>();
  first->set_preferredWidth(25);  // smaller, but of a higher priority
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 25);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(rt), 10);  // -1: the text decides
  auto* second = panel->AddComponent<LayoutElement>();
  second->set_preferredWidth(30);  // same priority: the larger
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 30);
  second->set_minWidth(35);  // the preferred size is never below the minimum
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 35);
  first->set_enabled(false);
  second->set_enabled(false);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(rt), 40);
  EXPECT_FLOAT_EQ(LayoutUtility::GetFlexibleWidth(rt), 0);

  // An image prefers its sprite's size in canvas units, a sliced one its borders.
  GameObject* pic = Child(panel, "pic");
  auto* image = pic->AddComponent<Image>();
  image->set_sprite(Sprite::Create(Texture2D::Create(64, 32), {0, 0, 64, 32}, {0.5f, 0.5f}, 100, {3, 4, 5, 6}));
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(Rt(pic)), 64);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(Rt(pic)), 32);
  image->set_type(Image::Type::Sliced);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(Rt(pic)), 8);
  EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(Rt(pic)), 10);
}

TEST_F(UILayout, FitterFollowsItsTextAndSettlesWithoutQueueingItself) {
  auto* text = panel->AddComponent<Text>();
  text->set_fontSize(50);
  text->set_text("abcdefg");
  auto* fitter = panel->AddComponent<ContentSizeFitter>();
  fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  Frame();
  EXPECT_EQ(Rt(panel)->rect().size(), Vector2(350, 300));  // the height is not fitted
  EXPECT_EQ(LayoutRebuilder::QueuedCount(), 0);
  EXPECT_EQ(static_cast<int>(fitter->tracker().DrivenOn(Rt(panel))),
            static_cast<int>(DrivenTransformProperties::SizeDeltaX));

  text->set_text("abc");
  fitter->set_verticalFit(ContentSizeFitter::FitMode::MinSize);
  Frame();
  EXPECT_EQ(Rt(panel)->rect().size(), Vector2(150, 0));

  // Disabled, it releases the size and leaves it as it was.
  fitter->set_enabled(false);
  text->set_text("abcdefgh");
  Frame();
  EXPECT_EQ(Rt(panel)->rect().size(), Vector2(150, 0));
  EXPECT_TRUE(fitter->tracker().entries().empty());
}

TEST_F(UILayout, MarkingALeafRedoesTheWholeLayoutFromTheHighestGroupAbove) {
  // outer column (fitted to its children) > inner row > leaf
  auto* outerColumn = panel->AddComponent<VerticalLayoutGroup>();
  outerColumn->set_padding({1, 2, 0, 5});
  auto* fitter = panel->AddComponent<ContentSizeFitter>();
  fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  fitter->set_verticalFit(ContentSizeFitter::FitMode::PreferredSize);
  GameObject* inner = Child(panel, "inner");
  inner->AddComponent<HorizontalLayoutGroup>();
  GameObject* leaf = Child(inner, "leaf");
  LayoutElement* e = Element(leaf, -1, 80, -1, -1, 40, -1);
  Frame();
  EXPECT_EQ(Rt(panel)->rect().size(), Vector2(83, 45));
  EXPECT_EQ(BoxOf(Rt(inner)), (Box{1, 0, 80, 40}));
  EXPECT_EQ(BoxOf(Rt(leaf)), (Box{0, 0, 80, 40}));

  e->set_preferredWidth(120);
  EXPECT_EQ(LayoutRebuilder::QueuedCount(), 1);  // the outer column, once
  Frame();
  EXPECT_EQ(Rt(panel)->rect().size(), Vector2(123, 45));
  EXPECT_EQ(BoxOf(Rt(leaf)), (Box{0, 0, 120, 40}));

  // A rectangle with no controller and no group above it queues nothing.
  GameObject* loose = Child(canvas->gameObject(), "loose");
  LayoutRebuilder::MarkLayoutForRebuild(Rt(loose));
  EXPECT_EQ(LayoutRebuilder::QueuedCount(), 0);

  // An immediate rebuild settles a subtree at once.
  e->set_preferredHeight(70);
  LayoutRebuilder::ForceRebuildLayoutImmediate(Rt(panel));
  EXPECT_EQ(Rt(panel)->rect().size(), Vector2(123, 75));
}

// A canvas element that writes down the steps it hears.
struct StepRecorder : UIBehaviour, ICanvasElement {
  std::vector<std::string>* log = nullptr;
  StepRecorder* queueOnLayout = nullptr;
  void Rebuild(CanvasUpdate executing) override {
    log->push_back(gameObject()->name() + ":" + std::to_string(static_cast<int>(executing)) +
                   (LayoutRebuilder::IsRebuildingLayout() ? "" : "!"));
    if (queueOnLayout && executing == CanvasUpdate::Layout) LayoutRebuilder::QueueElement(queueOnLayout);
  }
  void LayoutComplete() override { log->push_back(gameObject()->name() + ":done"); }
};

TEST_F(UILayout, ElementsGoThroughTheStepsShallowestFirstThenHearTheLayoutIsComplete) {
  std::vector<std::string> log;
  GameObject* deepObject = Child(Child(panel, "mid"), "deep");
  auto* deep = deepObject->AddComponent<StepRecorder>();
  auto* shallow = panel->AddComponent<StepRecorder>();
  auto* late = Child(panel, "late")->AddComponent<StepRecorder>();
  for (StepRecorder* r : {deep, shallow, late}) r->log = &log;
  shallow->queueOnLayout = late;
  LayoutRebuilder::QueueElement(deep);
  LayoutRebuilder::QueueElement(shallow);
  LayoutRebuilder::QueueElement(deep);
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"panel:0", "deep:0", "panel:1", "deep:1", "panel:2", "deep:2",
                                           "panel:done", "deep:done"}));
  EXPECT_FALSE(LayoutRebuilder::IsRebuildingLayout());
  log.clear();
  Frame();  // queued during the pass: the next one
  EXPECT_EQ(log, (std::vector<std::string>{"late:0", "late:1", "late:2", "late:done"}));
}

}  // namespace

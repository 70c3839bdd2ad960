// Dragging UI objects out of their place: which drags may start, the copy under "DragRoot",
// moving the object itself, and what a drag leaves behind when it ends or is cut off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script/XLuaBehaviour.h"
#include "engine/Log.h"
#include "engine/tests/UITestKit.h"
#include "ui/XUIDrag.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using Mode = XUIDrag::DragMode;
using Names = std::vector<std::string>;

using Relay = XUIScrollItem;

// Calls OnBeginDrag, OnDrag and OnEndDrag directly with hand-made pointer data, on an image under
// an overlay canvas. The begin decides whether the drag is accepted and sets dragTrans to what
// will move, a copy or the object itself; the drag moves it, and the end cleans up. heard records
// which delegates were called, in order. Destroyed copies disappear with the frame, so tests call
// Frame before they count the layer's children.
struct Dragging : uikit::UiWorld {
  engine::LogCapture log;
  engine::Canvas* canvas = OverlayCanvas("canvas");
  GameObject* item = ImageAt("item", canvas->gameObject(), {100, 100, 200, 80})->gameObject();
  XUIDrag* drag = nullptr;
  Names heard;

  Dragging() {
    item->AddComponent<Relay>();
    // A scale other than 1 shows that a hidden source gets its own scale back and not a default
    // one.
    item->transform()->set_localScale({2, 2, 1});
    drag = item->AddComponent<XUIDrag>();
    // A drag that makes a copy needs this parent; the drag layer is created beneath it.
    drag->rootParent = engine::Ref<GameObject>(canvas->gameObject());
    auto note = [this](const char* what) {
      return XUIDrag::PointerDelegate::Native(
          [this, what](std::shared_ptr<engine::PointerEventData>) { heard.push_back(what); });
    };
    drag->onBeginDrag = note("begin");
    drag->onDrag = note("drag");
    drag->onEndDrag = note("end");
    Frame();
  }

  // One event stands for the whole movement, so delta is the full way from the press to the
  // current position.
  static engine::PointerEventData Pointer(Vector2 press, Vector2 now) {
    engine::PointerEventData e(nullptr);
    e.pressPosition = press;
    e.position = now;
    e.delta = now - press;
    return e;
  }
  // Looked up by name at each call, and null as long as no copy drag has made the layer.
  GameObject* Layer() const {
    auto* t = canvas->transform()->Find(XUIDrag::DRAG_ROOT);
    return t ? t->gameObject() : nullptr;
  }
};

TEST_F(Dragging, RestrictionsDecideWhichBeginsAreAccepted) {
  // Nothing is moved in this mode, so the cases test the decision alone.
  drag->dragMode = Mode::DragNothing;
  struct Case {
    XUIDrag::Restriction restriction;
    Vector2 to;
    bool accepted;
  };
  const Vector2 from(200, 140);
  // The press is at (200, 140), so y 142.9 is a move of 2.9 and refused, while 143 reaches the
  // limit of 3. For Horizontal, a move of (10, 10) passes, but (9, 10) goes further up than
  // sideways and is refused.
  for (const auto& c : {Case{XUIDrag::Restriction::Vertical, {200, 130}, false},  // downwards
                        Case{XUIDrag::Restriction::Vertical, {200, 142.9f}, false},  // under 3 units
                        Case{XUIDrag::Restriction::Vertical, {200, 143}, true},
                        Case{XUIDrag::Restriction::Horizontal, {210, 150}, true},  // exactly 45 degrees
                        Case{XUIDrag::Restriction::Horizontal, {209, 150}, false},
                        Case{XUIDrag::Restriction::None, {200, 100}, true}}) {
    heard.clear();
    drag->restriction = c.restriction;
    auto e = Pointer(from, c.to);
    drag->OnBeginDrag(e);
    EXPECT_EQ(drag->isDraging, c.accepted) << c.to.x << "," << c.to.y;
    // A refused begin does not call the delegate either.
    EXPECT_EQ(heard, c.accepted ? Names{"begin"} : Names{});
    // the end still comes for a refused begin
    drag->OnEndDrag(e);
    EXPECT_FALSE(drag->isDraging);
  }
}

TEST_F(Dragging, ACopyMovesUnderTheDragLayerWhileTheSourceHides) {
  // Added after the item and therefore the last child so far; the drag layer has to come after it
  // to be drawn on top.
  GameObject* top = ImageAt("top", canvas->gameObject(), {0, 0, 10, 10})->gameObject();
  drag->dragMode = Mode::DragCloneHideOrigin;
  auto e = Pointer({200, 140}, {210, 140});
  drag->OnBeginDrag(e);
  ASSERT_TRUE(drag->isDraging);
  // The source's scroll item is switched off for as long as the drag lasts.
  EXPECT_FALSE(item->GetComponent<Relay>()->enabled());

  GameObject* layer = Layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(canvas->transform()->GetChild(canvas->transform()->childCount() - 1)->gameObject(), layer);
  EXPECT_NE(top, layer);
  ASSERT_EQ(layer->transform()->childCount(), 1);
  GameObject* copy = layer->transform()->GetChild(0)->gameObject();
  auto* copyRect = RectTransform::Of(copy);
  EXPECT_EQ(drag->dragTrans.Get(), copyRect);
  // centring the anchors and pivot after placing it puts the copy at the layer's centre, until
  // the first drag brings it under the pointer
  EXPECT_EQ(copy->transform()->position(), Vector3(500, 400, 0));
  EXPECT_EQ(copy->transform()->localScale(), Vector3(2, 2, 1));
  // Size and scale are carried over separately: the rect stays 200 by 80 and the scale of 2
  // enlarges it as it does the source.
  EXPECT_EQ(copyRect->sizeDelta(), Vector2(200, 80));
  EXPECT_EQ(copyRect->pivot(), Vector2(0.5f, 0.5f));
  // The copy lies under the pointer, so it must let raycasts through to whatever is below it.
  EXPECT_FALSE(copy->GetComponent<engine::Image>()->raycastTarget());
  // The drag component was copied as well; switched off, it cannot start a drag of the copy.
  EXPECT_FALSE(copy->GetComponent<XUIDrag>()->enabled());
  // The source is hidden by a zero scale and not by deactivating it, so it stays active during the
  // drag.
  EXPECT_EQ(item->transform()->localScale(), Vector3(0, 0, 0));

  auto moved = Pointer({200, 140}, {400, 300});
  drag->OnDrag(moved);
  // The copy goes to the pointer's position itself, not by the delta, so the jump from the centre
  // leaves no offset.
  EXPECT_EQ(copy->transform()->position(), Vector3(400, 300, 0));

  drag->OnEndDrag(moved);
  EXPECT_EQ(item->transform()->localScale(), Vector3(2, 2, 1));
  EXPECT_EQ(drag->dragTrans.Get(), nullptr);
  EXPECT_EQ(heard, (Names{"begin", "drag", "end"}));
  Frame();
  EXPECT_EQ(layer->transform()->childCount(), 0);  // the copy is gone at the frame's end
  // the relay is back about a frame later
  EXPECT_TRUE(item->GetComponent<Relay>()->enabled());

  // a second drag reuses the layer
  drag->OnBeginDrag(e);
  EXPECT_EQ(Layer(), layer);
  EXPECT_EQ(drag->dragRoot.Get(), layer);
}

TEST_F(Dragging, ADragCutOffByDisablingPutsTheSourceBack) {
  drag->dragMode = Mode::DragCloneHideOrigin;
  auto e = Pointer({200, 140}, {210, 140});
  drag->OnBeginDrag(e);
  // Disabling replaces the end event here: it clears isDraging, restores the scale and gives up
  // the copy.
  drag->set_enabled(false);
  EXPECT_FALSE(drag->isDraging);
  EXPECT_EQ(item->transform()->localScale(), Vector3(2, 2, 1));
  // Back at once, before a frame has passed, unlike after a normal end.
  EXPECT_TRUE(item->GetComponent<Relay>()->enabled());
  Frame();
  EXPECT_EQ(Layer()->transform()->childCount(), 0);

  // destroyed mid-drag: the copy goes too
  drag->set_enabled(true);
  drag->OnBeginDrag(e);
  // Just the component is destroyed; the item lives on and must get its scale back.
  engine::DestroyImmediate(drag);
  Frame();
  EXPECT_EQ(Layer()->transform()->childCount(), 0);
  EXPECT_EQ(item->transform()->localScale(), Vector3(2, 2, 1));
}

TEST_F(Dragging, WithoutARootParentACopyDragIsRefused) {
  // The mode is left at its default, which makes a copy and so needs the parent.
  drag->rootParent = {};
  auto e = Pointer({200, 140}, {210, 140});
  drag->OnBeginDrag(e);
  EXPECT_TRUE(log.Contains("rootParent must set"));
  EXPECT_FALSE(drag->isDraging);
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(item->GetComponent<Relay>()->enabled());
  // OnDrag and OnEndDrag do not ask whether the begin was accepted: their delegates are called
  // even after a refusal.
  drag->OnDrag(e);
  drag->OnEndDrag(e);  // the copy is touched only when there is one
  EXPECT_EQ(heard, (Names{"drag", "end"}));
  EXPECT_EQ(item->transform()->localScale(), Vector3(2, 2, 1));
}

TEST_F(Dragging, AScriptBoundWindowDragsItself) {
  item->AddComponent<XLuaBehaviour>();
  auto e = Pointer({200, 140}, {210, 150});
  drag->OnBeginDrag(e);
  // A script behaviour on the same object makes the begin change the mode, so the window moves
  // itself and no copy is made.
  EXPECT_EQ(drag->dragMode, Mode::DragOrigin);
  EXPECT_EQ(drag->dragTrans.Get(), RectTransform::Of(item));
  Vector3 before = item->transform()->localPosition();
  drag->OnDrag(e);
  // The object is moved by the event's delta, (10, 10), and so keeps its distance to the pointer
  // instead of jumping to it.
  EXPECT_EQ(item->transform()->localPosition(), before + Vector3(10, 10, 0));
  drag->OnEndDrag(e);
  EXPECT_EQ(Layer(), nullptr);
}

}  // namespace

// Pointer listeners and rectangle placement: clicks, presses and the long press, the event
// listener's callbacks, and the four placements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/tests/UITestKit.h"
#include "engine/ui/PointerInputModule.h"
#include "ui/XUIClickListener.h"
#include "ui/XUIDrag.h"
#include "ui/XUIEventListener.h"
#include "ui/XUIUtil.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using Names = std::vector<std::string>;

// Sends injected touches through the input module and event system to a click listener on one of
// two buttons, and records its callbacks in `heard` in the order they arrive. Each touch runs a
// frame, which also advances the long-press timer. Where a rule belongs to the handler itself, the
// tests call it directly with hand-made event data. The second button serves as a place to release
// elsewhere, as the host of the event listener, and as the target when one rectangle is placed
// over another.
struct Listeners : uikit::UiWorld {
  GameObject* esObj = GameObject::Create("EventSystem");
  engine::Canvas* canvas = OverlayCanvas("canvas");
  GameObject* button = ImageAt("button", canvas->gameObject(), {100, 100, 200, 100})->gameObject();
  GameObject* other = ImageAt("other", canvas->gameObject(), {500, 100, 200, 100})->gameObject();
  XUIClickListener* listener = XUIClickListener::Get(button);
  Names heard;

  Listeners() {
    esObj->AddComponent<engine::EventSystem>();
    esObj->AddComponent<engine::PointerInputModule>();
    auto note = [this](const char* what) {
      return XUIClickListener::VoidDelegate::Native(
          [this, what](GameObject* go, std::shared_ptr<engine::PointerEventData> e) {
            // Writes "click button" when event data came along and "long button -" when it did
            // not, so the long press is seen to pass none.
            heard.push_back(std::string(what) + (go ? " " + go->name() : "") + (e ? "" : " -"));
          });
    };
    listener->onClick = note("click");
    listener->onPointerDown = note("down");
    listener->onPointerUp = note("up");
    listener->onLongClick = note("long");
    listener->onPointerEnter = note("enter");
    listener->onPointerExit = note("exit");
    // Runs one frame after everything is wired up, before the first touch arrives.
    Frame();
  }
  ~Listeners() override { engine::DestroyImmediate(esObj); }

  void Touch(engine::TouchPhase phase, Vector2 at) {
    engine::Touch t;
    t.fingerId = 0;
    t.phase = phase;
    t.position = at;
    engine::Input::InjectTouch(t);
    Frame();
  }
};

TEST_F(Listeners, ATapClicksAndADragDoesNot) {
  Touch(engine::TouchPhase::Began, {150, 150});
  Touch(engine::TouchPhase::Ended, {150, 150});
  // The first frame gives enter and down, the second up, click and exit. The exit comes with the
  // release because a lifted touch no longer points at anything.
  EXPECT_EQ(heard, (Names{"enter button", "down button", "up button", "click button", "exit button"}));

  XUIEventListener::Get(button);  // makes the button draggable
  heard.clear();
  Touch(engine::TouchPhase::Began, {150, 150});
  // Moving 40 pixels across is enough to begin a drag, and from then on the release no longer
  // counts as a click, although up is still sent.
  Touch(engine::TouchPhase::Moved, {190, 150});
  Touch(engine::TouchPhase::Ended, {190, 150});
  EXPECT_EQ(heard, (Names{"enter button", "down button", "up button", "exit button"}));

  // a handler's record says whether the pointer was dragging
  heard.clear();
  engine::PointerEventData data(engine::EventSystem::current());
  // Only this flag is set, so the handler itself turns the click away, without help from the event
  // system.
  data.dragging = true;
  listener->OnPointerClick(data);
  EXPECT_TRUE(heard.empty());
}

TEST_F(Listeners, ALongPressFiresOnceOrRepeatsWhileHeld) {
  for (bool repeat : {false, true}) {
    heard.clear();
    listener->longPressThreshold = 0.5f;
    listener->longPressRepeat = repeat;
    Touch(engine::TouchPhase::Began, {150, 150});
    // At 1.2 s the hold has passed 0.5 and 1.0 but not 1.5, so a repeating press fires twice and a
    // single one once.
    for (int i = 0; i < 72; ++i) Touch(engine::TouchPhase::Stationary, {150, 150});  // 1.2 s at 60 fps
    Touch(engine::TouchPhase::Ended, {150, 150});
    Names longs;
    for (const auto& h : heard)
      if (h.rfind("long", 0) == 0) longs.push_back(h);
    EXPECT_EQ(longs, Names(repeat ? 2 : 1, "long button -")) << repeat;
  }

  // released over another object: the pressed listener still stops timing
  heard.clear();
  Touch(engine::TouchPhase::Began, {150, 150});
  Touch(engine::TouchPhase::Moved, {600, 150});
  Touch(engine::TouchPhase::Ended, {600, 150});
  EXPECT_FALSE(listener->isPointerDown);
  // The loop left the threshold at 0.5 s and repeat on, so a timer still running would fire within
  // this second.
  world.StepFrames(60, 1.0 / 60);
  for (const auto& h : heard) EXPECT_NE(h.rfind("long", 0), 0u) << h;

  // switching off also stops it
  Touch(engine::TouchPhase::Began, {150, 150});
  EXPECT_TRUE(listener->isPointerDown);
  // No release event comes here; disabling has to clear the pressed state by itself.
  listener->set_enabled(false);
  EXPECT_FALSE(listener->isPointerDown);
}

TEST_F(Listeners, WhileDraggingPressesClicksAndHoverAreIgnoredButNotReleases) {
  auto* drag = button->AddComponent<XUIDrag>();
  // Set by hand, so the listener's check of the drag component is tested without a real drag.
  drag->isDraging = true;
  engine::PointerEventData data(engine::EventSystem::current());
  listener->OnPointerDown(data);
  listener->OnPointerClick(data);
  listener->OnPointerEnter(data);
  listener->OnPointerExit(data);
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(listener->CheckValid());
  // The release gets through even now, so that a press begun before the drag can still end.
  listener->OnPointerUp(data);
  EXPECT_EQ(heard, (Names{"up button"}));
  drag->isDraging = false;
  EXPECT_TRUE(listener->CheckValid());
}

TEST_F(Listeners, TheEventListenerTakesItsTwelveEventsAndLeavesTheTriggersOthers) {
  auto* ev = XUIEventListener::Get(other);
  EXPECT_EQ(XUIEventListener::Get(other), ev);
  Names got;
  ev->onBeginDrag = XUIEventListener::PointerDelegate::Native(
      [&](GameObject* go, std::shared_ptr<engine::PointerEventData>) { got.push_back("begin " + go->name()); });
  ev->onSubmit = XUIEventListener::BaseDelegate::Native(
      [&](GameObject*, std::shared_ptr<engine::BaseEventData>) { got.push_back("submit"); });
  ev->onMove = XUIEventListener::AxisDelegate::Native(
      [&](GameObject*, std::shared_ptr<engine::AxisEventData> e) { got.push_back("move " + std::to_string(e->moveVector.x)); });
  // the trigger's own entry for a kind the listener leaves alone, and one it takes over
  engine::EventTrigger::Entry click{engine::EventTriggerType::PointerClick, {[&](engine::BaseEventData&) { got.push_back("entry click"); }}};
  // This entry must stay silent: onBeginDrag above takes over the kind, so "entry drag" does not
  // appear in the result.
  engine::EventTrigger::Entry drag{engine::EventTriggerType::BeginDrag, {[&](engine::BaseEventData&) { got.push_back("entry drag"); }}};
  ev->triggers = {click, drag};

  engine::PointerEventData p(engine::EventSystem::current());
  engine::BaseEventData b(engine::EventSystem::current());
  engine::AxisEventData a(engine::EventSystem::current());
  a.moveVector = {1, 0};
  // Execute calls the handlers on `other` directly, so no touch, raycast or frame is involved.
  engine::ExecuteEvents::Execute(other, p, engine::ExecuteEvents::beginDragHandler);
  engine::ExecuteEvents::Execute(other, p, engine::ExecuteEvents::pointerClickHandler);
  engine::ExecuteEvents::Execute(other, b, engine::ExecuteEvents::submitHandler);
  // An event without a callback passes quietly and leaves nothing in the list.
  engine::ExecuteEvents::Execute(other, b, engine::ExecuteEvents::cancelHandler);  // no callback set
  engine::ExecuteEvents::Execute(other, a, engine::ExecuteEvents::moveHandler);
  // std::to_string prints six decimals, hence 1.000000 for a move of 1.
  EXPECT_EQ(got, (Names{"begin other", "entry click", "submit", "move 1.000000"}));
}

TEST_F(Listeners, PlacementsPutTheCentreOverThePoint) {
  // the button: 200 x 100 at (100, 100), pivot at its bottom left, so its centre is (200, 150)
  auto* rect = engine::RectTransform::Of(button);
  EXPECT_EQ(XUIUtil::RectTransToScreenPoint(nullptr, rect), Vector2(200, 150));
  // The pivot is 100 left of the centre and 50 below it, so a centre at (400, 400) gives (300,
  // 350). The position is only returned: the button stays put, as the last check needs its centre
  // still at (200, 150).
  EXPECT_EQ(XUIUtil::RectTransSetByScreenPoint(rect, {400, 400}, nullptr), Vector2(300, 350));
  // On the overlay canvas world units match screen pixels, so the same point gives the same
  // answer.
  EXPECT_EQ(XUIUtil::RectTransSetByWorldPos(rect, {400, 400, 0}, nullptr, nullptr), Vector2(300, 350));
  // `other` (centred pivot) over the button's centre
  auto* to = engine::RectTransform::Of(other);
  // The pivot is changed before the placement is worked out, because the position returned depends
  // on it.
  to->set_pivot({0.5f, 0.5f});
  Vector2 placed = XUIUtil::SwitchRectTransform(rect, to);
  // The caller has to apply the returned position for `other` to move.
  to->set_anchoredPosition(placed);
  EXPECT_EQ(XUIUtil::RectTransToScreenPoint(nullptr, to), Vector2(200, 150));
}

}  // namespace

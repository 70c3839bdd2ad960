// The on-screen thumb stick: its knob follows the pointer inside the radius, the scripts hear the
// stick direction, and a release puts the knob back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/tests/UITestKit.h"
#include "engine/ui/PointerInputModule.h"
#include "ui/XUIJoyStick.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using Names = std::vector<std::string>;

// Follows a pointer position through the stick: it becomes an offset from the pad's centre, is
// held to a radius of 100, and comes out as the knob's position and an axis. Some tests call the
// handlers directly to look at one step with no frame in between, others inject touches so that
// the event system and the per-frame report take part. Callbacks are recorded in `heard` as text,
// with %g keeping the vectors short enough to compare as strings.
std::string Text(Vector2 v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "(%g, %g)", v.x, v.y);
  return buf;
}

// A stick 200 pixels wide with its bottom left at (100, 100) on an overlay canvas, so its centre,
// where the knob rests, is at (200, 200) on the screen.
struct JoyStick : uikit::UiWorld {
  engine::GameObject* esObj = GameObject::Create("EventSystem");
  engine::Canvas* canvas = nullptr;
  XUIJoyStick* stick = nullptr;
  RectTransform* knob = nullptr;
  Names heard;

  JoyStick() {
    esObj->AddComponent<engine::EventSystem>();
    esObj->AddComponent<engine::PointerInputModule>();
    canvas = OverlayCanvas("canvas");
    GameObject* pad = ImageAt("pad", canvas->gameObject(), {100, 100, 200, 200})->gameObject();
    // The stick looks for its knob by this child name, so the child is named and parented before
    // the stick is added.
    GameObject* k = GameObject::Create(XUIJoyStick::KnobName);
    k->transform()->SetParent(pad->transform(), false);
    k->AddComponent<engine::Image>();
    knob = RectTransform::Of(k);
    knob->set_sizeDelta({60, 60});
    knob->set_anchoredPosition({0, 0});
    stick = pad->AddComponent<XUIJoyStick>();
    Listen();
    Frame();
  }
  ~JoyStick() override { engine::DestroyImmediate(esObj); }

  void Listen() {
    stick->OnJoyStickTouchBegin =
        XUIJoyStick::JoyStickTouchBegin::Native([this](Vector2 v) { heard.push_back("begin " + Text(v)); });
    stick->OnJoyStickTouchMove =
        XUIJoyStick::JoyStickTouchMove::Native([this](Vector2 v) { heard.push_back("move " + Text(v)); });
    stick->OnJoyStickTouchEnd = XUIJoyStick::JoyStickTouchEnd::Native([this] { heard.push_back("end"); });
  }
  // Finger id 0 throughout makes successive calls one continuous press. Each call also runs a
  // frame, so a held stick adds its own report to that of the event.
  void Touch(engine::TouchPhase phase, Vector2 at) {
    engine::Touch t;
    t.fingerId = 0;
    t.phase = phase;
    t.position = at;
    engine::Input::InjectTouch(t);
    Frame();
  }
  // For calling handlers directly. No frame runs, so neither the drift nor the held report
  // disturbs the result.
  engine::PointerEventData At(Vector2 p) {
    engine::PointerEventData data(engine::EventSystem::current());
    data.position = p;
    return data;
  }
};

TEST_F(JoyStick, InsideTheRimTheAxisIsOneOverTheRadiusLongAndAtTheRimOne) {
  // For the last row the offset is (100, 100), about 141.4 long, so it is scaled back to 100,
  // which puts the knob at 70.71 on both axes and the axis at 0.7071.
  const struct {
    Vector2 pointer;
    Vector2 knobAt;
    Vector2 axis;
  } cases[] = {
      {{250, 200}, {50, 0}, {0.01f, 0}},    // 50 units out: 1 / 100, not 50 / 100
      {{200, 120}, {0, -80}, {0, -0.01f}},
      {{350, 200}, {100, 0}, {1, 0}},       // 150 units out: clamped to the rim
      {{300, 300}, {70.710678f, 70.710678f}, {0.70710678f, 0.70710678f}},
  };
  for (const auto& c : cases) {
    auto data = At(c.pointer);
    stick->OnPointerDown(data);
    EXPECT_TRUE(stick->isTouched());
    EXPECT_NEAR(knob->anchoredPosition().x, c.knobAt.x, 1e-3) << Text(c.pointer);
    EXPECT_NEAR(knob->anchoredPosition().y, c.knobAt.y, 1e-3) << Text(c.pointer);
    EXPECT_NEAR(stick->TouchedAxis().x, c.axis.x, 1e-6) << Text(c.pointer);
    EXPECT_NEAR(stick->TouchedAxis().y, c.axis.y, 1e-6) << Text(c.pointer);
    // Releasing inside the loop starts the next row from a resting knob.
    stick->OnPointerUp(data);
    EXPECT_FALSE(stick->isTouched());
    EXPECT_EQ(knob->anchoredPosition(), Vector2(0, 0));
    EXPECT_EQ(stick->TouchedAxis(), Vector2(0, 0));
  }
}

TEST_F(JoyStick, PointerEventsMoveTheKnobAndAHeldStickReportsEveryFrame) {
  Touch(engine::TouchPhase::Began, {200, 200});
  EXPECT_EQ(heard, (Names{"begin (0, 0)", "move (0, 0)"}));  // held: one report this frame too
  heard.clear();
  Touch(engine::TouchPhase::Moved, {250, 200});
  Touch(engine::TouchPhase::Moved, {350, 200});
  Touch(engine::TouchPhase::Stationary, {350, 200});
  // Each move gives two reports, one from the event and one from the frame while held. The
  // stationary touch gives only the frame's, which makes five.
  EXPECT_EQ(heard, (Names{"move (0.01, 0)", "move (0.01, 0)", "move (1, 0)", "move (1, 0)", "move (1, 0)"}));
  heard.clear();
  Touch(engine::TouchPhase::Ended, {350, 200});
  EXPECT_EQ(heard, Names{"end"});
  EXPECT_EQ(knob->anchoredPosition(), Vector2(0, 0));
  // One more frame adds nothing, so a released stick no longer reports.
  Frame();
  EXPECT_EQ(heard, Names{"end"});
}

TEST_F(JoyStick, AHeldKnobDriftsBackByTheAxisEachFrame) {
  auto data = At({350, 200});
  // Pressed by hand with no touch behind it, so no later pointer event puts the knob back and the
  // drift can be measured alone.
  stick->OnPointerDown(data);
  world.Step(0.1);
  // The knob starts at the rim, 100, and moves back 1 * 0.1 * 5 = 0.5, to 99.5.
  EXPECT_NEAR(knob->anchoredPosition().x, 100 - 1 * 0.1 * 5, 1e-4);  // axis × frame time × reset speed
  // A speed of 0 makes the step 0, so the knob stays at 99.5 while still held.
  stick->JoyStickResetSpeed = 0;
  world.Step(0.1);
  EXPECT_NEAR(knob->anchoredPosition().x, 99.5, 1e-4);
}

TEST_F(JoyStick, WithoutItsKnobItDoesNothingAndSaysSoOnce) {
  engine::LogCapture log;
  GameObject* pad = ImageAt("bare", canvas->gameObject(), {400, 100, 200, 200})->gameObject();
  // The child has the right name but only a plain transform, and the stick needs both the name and
  // a rectangle.
  GameObject::Create(XUIJoyStick::KnobName)->transform()->SetParent(pad->transform(), false);  // no rectangle
  auto* bare = pad->AddComponent<XUIJoyStick>();
  // Sharing the fixture's handlers means a begin or end from the bare stick would show up in
  // `heard`.
  bare->OnJoyStickTouchBegin = stick->OnJoyStickTouchBegin;
  bare->OnJoyStickTouchEnd = stick->OnJoyStickTouchEnd;
  Frame();
  // This is the centre of the bare pad, which covers 400 to 600 across and 100 to 300 up.
  Touch(engine::TouchPhase::Began, {500, 200});
  Touch(engine::TouchPhase::Moved, {550, 200});
  Touch(engine::TouchPhase::Ended, {550, 200});
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(bare->isTouched());
  // The list holds a single message after four frames and a whole press, so the error is not
  // repeated.
  EXPECT_EQ(log.Texts(engine::LogType::Error),
            Names{"XUIJoyStick | bare | has no child \"joyStick\" with a rectangle"});
}

}  // namespace

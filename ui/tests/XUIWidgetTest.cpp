// Timer, slider and toggle widgets.
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "ui/XSceneText.h"
#include "ui/XUISlider.h"
#include "ui/XUITimer.h"
#include "ui/XUIText.h"
#include "ui/XUIToggle.h"

namespace {

using engine::GameObject;

// Time moves only when a test steps the world, so the frame counts below give exact timer
// readings.
struct Widgets : ::testing::Test {
  engine::World world;
  GameObject* go = GameObject::Create("widget");
};

// The first second is taken off as soon as the timer is set: 10 seconds left show as 09 before any
// frame. The fill is the elapsed share, 1 - 9/60 = 0.85.
TEST_F(Widgets, ACountdownShowsTheTimeLeftAndStopsAtZero) {
  auto* timer = go->AddComponent<XUITimer>();
  auto* text = GameObject::Create("text")->AddComponent<XSceneText>();
  text->set_text("{HH}:{MM}:{SS}");
  timer->sceneText = engine::Ref<XSceneText>(text);
  auto* image = GameObject::Create("fill")->AddComponent<engine::Image>();
  image->set_type(engine::Image::Type::Filled);
  timer->tpImage = engine::Ref<engine::Image>(image);
  auto* bar = GameObject::Create("bar")->AddComponent<engine::SpriteRenderer>();
  // The width at the time of the set counts as full. It is scaled by the same 0.85, giving 170,
  // and the height is left alone.
  bar->set_size({200, 10});
  timer->sceneSp = engine::Ref<engine::SpriteRenderer>(bar);

  timer->SetTimerProgress(60, 10);
  EXPECT_EQ(text->text(), "00:00:09");
  EXPECT_NEAR(image->fillAmount(), 1 - 9.0f / 60, 1e-5);
  EXPECT_NEAR(bar->size().x, 200 * (1 - 9.0f / 60), 1e-3);
  EXPECT_EQ(bar->size().y, 10);
  // Four frames of 0.25 make one second. A quarter is exact in binary, so the sums carry no
  // rounding error and the second falls on a known frame.
  world.StepFrames(4, 0.25);
  EXPECT_EQ(text->text(), "00:00:08");
  // With these, 35 frames or 8.75 seconds have passed, so eight whole seconds are gone and 9 - 8 =
  // 1 is shown. The next frame completes the ninth.
  world.StepFrames(31, 0.25);
  EXPECT_EQ(text->text(), "00:00:01");
  world.Step(0.25);
  EXPECT_EQ(text->text(), "00:00:00");
  EXPECT_FALSE(timer->active);
  // Two more seconds pass below; a stopped timer must not write over a text set from outside.
  text->set_text("kept");
  world.StepFrames(8, 0.25);
  EXPECT_EQ(text->text(), "kept");

  // Hours do not wrap at a day: 90000 / 3600 = 25.
  EXPECT_EQ(XUITimer::FormatTime("{HH}", 90000), "25");
  EXPECT_EQ(XUITimer::FormatTime("{HH}h{MM}m{SS}s", 3600 + 9 * 60 + 10), "01h09m10s");
}

// With only the UI text set, its own text is the template. Once a scene text is set too, that one
// supplies the template and both show the result, although the UI text no longer holds a
// placeholder by then.
TEST_F(Widgets, TheUITextGivesTheTemplateUnlessASceneTextIsSet) {
  auto* timer = go->AddComponent<XUITimer>();
  auto* ui = GameObject::Create("ui")->AddComponent<XUIText>();
  ui->set_text("left {SS}");
  timer->tpText = engine::Ref<XUIText>(ui);
  timer->SetTimerProgress(100, 30);
  EXPECT_EQ(ui->text(), "left 29");
  auto* scene = GameObject::Create("scene")->AddComponent<XSceneText>();
  scene->set_text("{MM}:{SS}");
  timer->sceneText = engine::Ref<XSceneText>(scene);
  timer->SetTimerProgress(100, 30);
  EXPECT_EQ(ui->text(), "00:29");
  EXPECT_EQ(scene->text(), "00:29");
}

TEST_F(Widgets, APercentCountdownShowsWhatIsLeft) {
  auto* timer = go->AddComponent<XUITimer>();
  auto* text = GameObject::Create("text")->AddComponent<XSceneText>();
  text->set_text("{LEFTCOUNT} {PERCENT}%");
  timer->sceneText = engine::Ref<XSceneText>(text);
  // Starts from 50 of 100 and takes off 2 every second. As with the time countdown, the first step
  // is applied at the set, hence 48 and not 50.
  timer->SetTimerPercent(100, 50, 2, 1);
  EXPECT_EQ(text->text(), "48 48%");
  world.StepFrames(4, 0.25);
  EXPECT_EQ(text->text(), "46 46%");
  text->set_text("{LEFTCOUNT} {PERCENT}%");  // the template is the text's own at each set
  timer->SetTimerPercent(100, 1.5f, 1, 1);
  // 1.5 - 1 leaves 0.5: the count is rounded up to 1, while half a percent shows as 0.
  EXPECT_EQ(text->text(), "1 0%");
  world.StepFrames(4, 0.25);
  EXPECT_EQ(text->text(), "0 0%");  // ceil(-0.5) is -0, written as 0
  EXPECT_FALSE(timer->active);
}

TEST_F(Widgets, ASecondTimerOnAnInactiveObjectCallsNothing) {
  auto* timer = go->AddComponent<XUITimer>();
  int ticks = 0;
  timer->onTimerSecond = XUITimer::OnTimerSecond::Native([&] { ++ticks; });
  world.StepFrames(8, 0.25);
  EXPECT_EQ(ticks, 2);
  // The 12 frames that follow are three seconds. They are not made up for later: after
  // reactivation one second gives one tick, from 2 to 3.
  go->SetActive(false);
  world.StepFrames(12, 0.25);
  EXPECT_EQ(ticks, 2);
  go->SetActive(true);
  world.StepFrames(4, 0.25);
  EXPECT_EQ(ticks, 3);
}

// The base is constructed first, so the world and the object exist when the slider is added in the
// member initializer. One frame runs before the listener is added, and nothing from that frame can
// count in done.
struct Sliders : Widgets {
  XUISlider* slider = go->AddComponent<XUISlider>();
  GameObject* handle = GameObject::Create("handle");
  int done = 0;
  Sliders() {
    handle->transform()->SetParent(go->transform(), false);
    slider->set_handleRect(engine::RectTransform::Require(handle));
    world.Step(1.0 / 60);
    slider->AddListener(script::sys::Action::Native([this] { ++done; }));
  }
};

TEST_F(Sliders, AMoveUpRunsAtItsRateAndSnapsCloseToTheTarget) {
  EXPECT_FALSE(handle->activeSelf());
  slider->StartMove(0.5f, 1);
  EXPECT_TRUE(handle->activeSelf());
  EXPECT_NEAR(slider->m_EqualVale, 0.015, 1e-9);
  int frames = 0;
  // The limit of 100 keeps a move that never ends from hanging the test. The step is 0.5/60, about
  // 0.0083: after 58 steps the gap is 0.0167, still above 0.015, and the 59th brings it below.
  // With the starting frame that makes 60.
  while (slider->m_IsActive && frames < 100) {
    world.Step(1.0 / 60);
    ++frames;
  }
  // one frame shows the start, the values climb 0.5/60 a frame and snap within 0.015
  EXPECT_EQ(frames, 60);
  EXPECT_EQ(slider->value(), 0.5f);
  EXPECT_EQ(slider->GetValue(), 0.5f);
  EXPECT_FALSE(handle->activeSelf());
  EXPECT_EQ(done, 1);
  world.StepFrames(5, 1.0 / 60);
  EXPECT_EQ(done, 1);  // reported once and forgotten
}

TEST_F(Sliders, AMoveDownEndsAtOnceAndAnInstantMoveLeavesTheAnimatedValue) {
  slider->set_value(0.8f);
  slider->StartMove(0.2f, 1);
  world.Step(1.0 / 60);
  EXPECT_FALSE(slider->m_IsActive);
  EXPECT_EQ(slider->value(), 0.2f);
  EXPECT_EQ(done, 1);

  // With a duration of 0 the value is in place when the call returns, without a frame.
  slider->StartMove(0.7f, 0);
  EXPECT_EQ(slider->value(), 0.7f);
  EXPECT_EQ(slider->GetValue(), 0.2f);  // the instant move does not touch the animated value
}

// Both children are in place before the toggle is added, because the display is checked straight
// after AddComponent with no frame between. The toggle starts on.
TEST_F(Widgets, AToggleShowsOneOfItsTwoChildren) {
  GameObject* t = GameObject::Create("toggle");
  GameObject* on = GameObject::Create("select");
  GameObject* off = GameObject::Create("notselect");
  on->transform()->SetParent(t->transform(), false);
  off->transform()->SetParent(t->transform(), false);
  auto* toggle = t->AddComponent<XUIToggle>();
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
  toggle->set_isOn(false);
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
  // enabled again: one more subscription, the display the same
  toggle->set_enabled(false);
  toggle->set_enabled(true);
  toggle->set_isOn(true);
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
  engine::PointerEventData click(nullptr);
  toggle->OnPointerClick(click);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_TRUE(off->activeSelf());
}

}  // namespace

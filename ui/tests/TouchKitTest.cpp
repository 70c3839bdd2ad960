// The gesture core: which touches reach the recognizers, in which phase, in which order of
// recognizers, and what it does without its component.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "ui/tests/TouchTestKit.h"
#include "ui/touch/TKTapRecognizer.h"
#include "ui/touch/XTouch.h"

namespace {

using touchtest::Names;

// Records what the core hands it: "B:0,1" for a began call with fingers 0 and 1, and so on.
class Probe : public TKAbstractGestureRecognizer {
 public:
  Names calls;
  // Runs after the record is appended, so a callback can read the call it belongs to from
  // calls.back().
  std::function<void()> onCall;
  // Set, the probe tracks every touch it is offered in touchesBegan; clear, it records began calls
  // and claims nothing.
  bool takeBegan = false;

 protected:
  bool touchesBegan(TKTouchList& touches) override {
    Note("B", touches);
    if (takeBegan)
      for (const auto& t : touches) tryAddTrackingTouch(t);
    return takeBegan;
  }
  void touchesMoved(TKTouchList& touches) override { Note("M", touches); }
  void touchesEnded(TKTouchList& touches) override { Note("E", touches); }
  // A plain probe announces nothing; a test that needs an event overrides this.
  void fireRecognizedEvent() override {}

 private:
  void Note(const char* kind, const TKTouchList& touches) {
    std::string s = kind;
    s += ":";
    // Each touch adds its finger id and the first letter of its phase, with no separator. A moved
    // call holding finger 0 in phase Ended and finger 1 in phase Moved reads "M:0E1M", so the kind
    // of call and the phases inside it can differ.
    for (const auto& t : touches) s += std::to_string(t->fingerId) + tk::PhaseName(t->phase)[0];
    calls.push_back(s);
    if (onCall) onCall();
  }
};

struct GestureCore : touchtest::TouchWorld {
  std::shared_ptr<Probe> AddProbe(bool takeBegan = false) {
    auto p = Add<Probe>();
    p->takeBegan = takeBegan;
    return p;
  }
};

TEST_F(GestureCore, OnlyTheFirstTouchesByIndexAndFingerIdsBelowTheLimitReachTheRecognizers) {
  auto probe = AddProbe(true);
  probe->alwaysSendTouchesMoved = true;  // every live touch, in the order the core lists them
  Play("1 0 Began 10 10\n1 2 Began 20 20\n1 1 Began 30 30\n"  // the third touch by index is not looked at
       "2 1 Moved 31 30\n2 0 Moved 11 10\n2 2 Moved 21 20\n"
       "3 2 Began 5 5\n3 1 Stationary 31 30\n");
  // The limit is two. Frame 1 looks at fingers 0 and 2 and drops 2 because its id is not below the
  // limit. Frame 2 lists 1 before 0, the platform's order, and finger 1 is there although its
  // began was missed. Frame 3 yields no call: finger 2 is dropped again and finger 1 is only
  // stationary.
  EXPECT_EQ(probe->calls, (Names{"B:0B", "M:1M0M"}));
  EXPECT_EQ(kit->_touchCache.size(), 2u);
}

TEST_F(GestureCore, ACanceledTouchArrivesAsEnded) {
  auto probe = AddProbe(true);
  Play("1 0 Began 10 10\n2 0 Canceled 10 10\n");
  EXPECT_EQ(probe->calls, (Names{"B:0B", "E:0E"}));
  // The phase is rewritten in the cached record itself, whose slot is the finger id, so every
  // reader of that record sees Ended.
  EXPECT_EQ(kit->_touchCache[0]->phase, engine::TouchPhase::Ended);
}

TEST_F(GestureCore, TouchesThePlatformForgotToEndAreEndedOnceWithOneWarningEach) {
  auto probe = AddProbe(true);
  engine::LogCapture log;
  // finger 1 is held, finger 0 went through Ended; then the platform reports nothing at all
  Play("1 0 Began 10 10\n1 1 Began 50 50\n2 0 Ended 10 10\n2 1 Moved 55 50\n", 0.1, 3);
  // In frame 2 the moved call comes before the ended one, and both carry the two tracked touches.
  // Finger 1 then vanishes while Moved and is ended in the first empty frame; the other two empty
  // frames add nothing.
  EXPECT_EQ(probe->calls, (Names{"B:0B1B", "M:0E1M", "E:0E1M", "E:1E"}));
  // The warning names the phase the touch was left in, while the recognizer already sees Ended.
  // Finger 0 ended properly and gets no warning.
  EXPECT_EQ(log.Texts(engine::LogType::Warning), (Names{"found touch Motor forgot to end with phase: Moved"}));
  EXPECT_FALSE(kit->_shouldCheckForLostTouches);
}

TEST_F(GestureCore, AFrameWithoutTouchesCallsNoRecognizer) {
  auto probe = AddProbe();
  int calls = 0;
  probe->onCall = [&] { ++calls; };
  world.StepFrames(3, 0.1);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(kit->_touchCache.empty());
}

TEST_F(GestureCore, ANonZeroZIndexGoesFirstAndLaterZeroesAreAppended) {
  auto a = AddProbe(), b = AddProbe();
  auto c = TKAbstractGestureRecognizer::Make<Probe>();
  // Set before the recognizer is added, because its place in the list is chosen on adding;
  // AddProbe would have added it with zero. The list becomes c, a, b, d.
  c->zIndex = 5;
  TouchKit::addGestureRecognizer(c);
  auto d = AddProbe();
  const auto& list = kit->_gestureRecognizers;
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], c);
  EXPECT_EQ(list[3], d);

  // removing resets the recognizer; an unknown one is an error and changes nothing
  c->_state = TKGestureRecognizerState::Began;
  TouchKit::removeGestureRecognizer(c);
  EXPECT_EQ(c->state(), TKGestureRecognizerState::Possible);
  engine::LogCapture log;
  TouchKit::removeGestureRecognizer(c);
  // The text describes the recognizer as the first removal left it: the state is back to Possible,
  // but the zIndex of 5 is kept.
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "Trying to remove gesture recognizer that has not been added: [TKBaseRecognizer] state: "
                           "Possible, location: (0, 0), zIndex: 5"));
  EXPECT_EQ(list.size(), 3u);
}

TEST_F(GestureCore, ARemovalDuringThePassSkipsTheNextRecognizerAndAnAdditionIsReached) {
  auto first = AddProbe(), second = AddProbe(), third = AddProbe();
  std::shared_ptr<Probe> added;
  // The pass walks the list by index. Removing the entry at 0 shifts second to 0 and third to 1,
  // so the next index, 1, finds third and second misses this frame. The new probe lands at index
  // 2, still ahead of the pass.
  first->onCall = [&] {
    if (added) return;
    TouchKit::removeGestureRecognizer(first);
    added = AddProbe();
  };
  Play("1 0 Began 10 10\n");
  EXPECT_TRUE(second->calls.empty());
  EXPECT_EQ(third->calls, (Names{"B:0B"}));
  EXPECT_EQ(added->calls, (Names{"B:0B"}));
}

TEST_F(GestureCore, AFailingCallbackStaysAtItsCallAndThePassGoesOn) {
  auto first = AddProbe(), second = AddProbe();
  // a recognizer's event whose callback throws
  struct Firing : Probe {
    TKGestureEvent event;
    void fireRecognizedEvent() override { tk::Raise(event, touchGesture); }
  };
  auto firing = Add<Firing>();
  int after = 0;
  firing->event.Add(TKGestureAction::Native([](const auto&) { throw std::runtime_error("callback failed"); }));
  firing->event.Add(TKGestureAction::Native([&](const auto&) { ++after; }));
  // Entering this state fires the recognized event, so the callbacks run in the middle of the
  // core's pass.
  firing->onCall = [&] { firing->set_state(TKGestureRecognizerState::RecognizedAndStillRecognizing); };
  auto last = AddProbe();
  engine::LogCapture log;
  Play("1 0 Began 10 10\n2 0 Began 10 10\n");
  // One run for each of the two frames: the throwing callback does not keep the next one on the
  // same event from running.
  EXPECT_EQ(after, 2);
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "callback failed"));
  EXPECT_EQ(last->calls, (Names{"B:0B", "B:0B"}));  // one record per frame, never appended twice
  EXPECT_TRUE(kit->_liveTouches.empty());
}

TEST_F(GestureCore, RaisingTheTouchLimitGrowsTheCacheWithoutMovingItsRecords) {
  auto probe = AddProbe(true);
  Play("1 0 Began 10 10\n");
  // Holding the old record keeps its address from being reused, so the pointer comparisons below
  // cannot match by accident.
  std::shared_ptr<TKTouch> zero = kit->_touchCache[0];
  kit->maxTouchesToProcess = 3;
  Play("1 0 Moved 12 10\n1 2 Began 30 30\n1 1 Began 20 20\n");
  ASSERT_EQ(kit->_touchCache.size(), 3u);
  EXPECT_EQ(kit->_touchCache[0], zero);
  EXPECT_EQ(kit->_touchCache[1]->phase, engine::TouchPhase::Began);
  EXPECT_EQ(probe->_trackingTouches.front(), zero);  // the tracked record is still the slot's
  // Began touches are handed out before moved ones, so the probe already tracks fingers 2 and 1
  // when the moved call comes, and they appear in it with phase Began.
  EXPECT_EQ(probe->calls.back(), "M:0M2B1B");
}

TEST_F(GestureCore, PixelsPerCentimetreFollowTheScreenDpi) {
  // 254 dots per inch divided by 2.54 centimetres per inch.
  EXPECT_EQ(TouchKit::ScreenPixelsPerCm(), 100.0f);
  engine::Screen::set_dpi(0);
  // A dpi of zero falls back to a fixed density instead of giving zero; the figure equals 160 /
  // 2.54.
  EXPECT_FLOAT_EQ(TouchKit::ScreenPixelsPerCm(), 62.992126f);
}

TEST_F(GestureCore, TheInstanceIsFoundOnceAndSetsItsScales) {
  // Set before the first instance() call, since finding the component is what clears the flag and
  // computes the scales from the design resolution.
  kit->printTouchLog = true;
  kit->_designTimeResolution = {540, 960};
  EXPECT_EQ(TouchKit::instance(), kit);
  EXPECT_FALSE(kit->printTouchLog);
  EXPECT_EQ(kit->pixelsToMotorUnitsMultiplier, engine::Vector2(1, 1));
  EXPECT_EQ(kit->runtimeScaleModifier, engine::Vector2(2, 2));  // the screen is 1080 x 1920
  EXPECT_EQ(kit->runtimeDistanceModifier, 2.0f);
  kit->autoScaleRectsAndDistances = false;
  // With automatic scaling off the design resolution is ignored; the screen ratio would be 10.8 by
  // 19.2.
  kit->set_designTimeResolution({100, 100});
  EXPECT_EQ(kit->runtimeScaleModifier, engine::Vector2(1, 1));

  auto* camera = engine::GameObject::Create("ui camera")->AddComponent<engine::Camera>();
  engine::LogCapture log;
  TouchKit::setupPixelsToMotorUnitsMultiplierWithCamera(camera);
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "Attempting to setup motor pixel-to-units modifier with a non-orthographic camera"));
  camera->set_orthographic(true);
  // The orthographic size is half the view's height, so 1920 units cover 1920 pixels and a pixel
  // is one unit.
  camera->set_orthographicSize(960);
  TouchKit::setupPixelsToMotorUnitsMultiplierWithCamera(camera);
  EXPECT_EQ(kit->pixelsToMotorUnitsMultiplier, engine::Vector2(1, 1));
  EXPECT_EQ(kit->FormatScreenMultiplier(),
            "dpi | 254 | screenPixelsPerCm | 100 | pixelsToUnitsMul | (1, 1) | scaleMul | (1, 1) | distanceMul | 1");
}

TEST_F(GestureCore, WithoutTheComponentTheEntryPointsDoNothingAndAddingLogsAnError) {
  auto probe = AddProbe();
  engine::Destroy(kitObject);
  // The component goes away with the frame, so the calls below need this step first; from here on
  // the test uses only the static entry points, not kit.
  world.Step(0.1);
  engine::LogCapture log;
  auto orphan = TKAbstractGestureRecognizer::Make<Probe>();
  TouchKit::addGestureRecognizer(orphan);
  TouchKit::removeGestureRecognizer(probe);
  TouchKit::removeAllGestureRecognizers();
  TouchKit::updateTouches(0);
  // The whole error list is compared, so the removals and the update must stay silent.
  EXPECT_EQ(log.Texts(engine::LogType::Error),
            (Names{"TouchKit | no TouchKit in the scene: the gesture recognizer is not added"}));
  EXPECT_EQ(TouchKit::instance(), nullptr);
  EXPECT_FALSE(TouchKit::IsPrintTouchLog());
}

TEST_F(GestureCore, TheApplicationsQuitForgetsTheInstance) {
  auto probe = AddProbe();
  engine::Application::Quit(0);
  world.Step(0.1);
  TouchKit::removeAllGestureRecognizers();  // nothing happens without the instance
  // The component still exists and keeps its probe, which shows that the static call no longer
  // reached it.
  EXPECT_EQ(kit->_gestureRecognizers.size(), 1u);
}

TEST_F(GestureCore, OnlyABeganTouchOverTheUIMakesATouchOverTheUI) {
  // without an event system nothing is over the UI
  Play("1 0 Began 10 10\n");
  EXPECT_FALSE(XTouch::IsTouchOverUI());
  EXPECT_EQ(XTouch::touchCount(), 1);
  EXPECT_EQ(XTouch::GetTouch(0).position, engine::Vector2(10, 10));

  engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  auto* canvas = engine::GameObject::Create("canvas");
  canvas->AddComponent<engine::Canvas>();
  canvas->AddComponent<engine::GraphicRaycaster>();
  auto* button = engine::GameObject::Create("button");
  button->transform()->SetParent(canvas->transform(), false);
  auto* rect = engine::RectTransform::Require(button);
  rect->set_anchorMin({0, 0});
  rect->set_anchorMax({0, 0});
  rect->set_pivot({0, 0});
  rect->set_sizeDelta({100, 100});
  button->AddComponent<engine::Image>();
  world.Step(0.1);  // the canvas lays out its graphics before they can be hit
  auto tap = Add<TKTapRecognizer>();
  auto probe = AddProbe(true);
  // Both start at the opposite of the expected value, so a callback that does not run fails the
  // test.
  bool beganOnUI = false, movedOnUI = true;
  probe->onCall = [&] {
    (probe->calls.back()[0] == 'B' ? beganOnUI : movedOnUI) = XTouch::IsTouchOverUI();
  };
  // Both points lie inside the 100 x 100 button at the screen's bottom-left corner, so only the
  // phase can make the two answers differ.
  Play("1 0 Began 10 10\n2 0 Moved 20 10\n");
  EXPECT_TRUE(beganOnUI);
  EXPECT_FALSE(movedOnUI);  // a moving touch over the UI does not count
  EXPECT_TRUE(tap->touchGesture->isTouchOnUI);  // the record of a recognizer that saw the touch begin
  // This overload tests a bare point, with no touch or phase involved.
  ASSERT_TRUE(XTouch::IsTouchOverUI({50, 50}));
  ASSERT_EQ(XTouch::uiRaycastResult.size(), 1u);
  EXPECT_EQ(XTouch::uiRaycastResult[0].gameObject.Get(), button);
  EXPECT_FALSE(XTouch::IsTouchOverUI({150, 50}));
  EXPECT_TRUE(XTouch::uiRaycastResult.empty());  // each query clears the list first
}

}  // namespace

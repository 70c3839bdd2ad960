// Touch input and gestures as the scripts see them: the listed names, gestures added by tag with
// script functions and native callbacks, the record, and the recognizers' events.
#include <gtest/gtest.h>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/TouchReplay.h"
#include "ui/XUIClickEffect.h"
#include "ui/XUICoroutine.h"
#include "ui/XUIJoyStick.h"
#include "ui/touch/XTouchKit.h"

namespace {

using wrapstest::Words;

// Runs gestures from end to end: a script registers recognizers and functions, a replay feeds in
// touches frame by frame, and the globals written by the callbacks are compared as text.
// Registration has to come before Play, which runs its replay to the last frame before it returns.
// The touch core and the tag interface share one object, reachable from C++ as `kit` and from Lua
// under the same name. The density set in the constructor turns the pixel distances of the replays
// into the centimetres the tests expect.
struct TouchWraps : wrapstest::ScriptWrapsFixture {
  TouchWraps() : ScriptWrapsFixture("touchwraps") {
    engine::Screen::set_dpi(254);  // 100 pixels per centimetre
    auto* go = engine::GameObject::Create("touch");
    // Both components sit on the same object; the scene test relies on it when it asks the core's
    // instance for its "XTouchKit".
    go->AddComponent<TouchKit>();
    kit = go->AddComponent<XTouchKit>();
    script::Push(L, static_cast<engine::Component*>(kit));
    lua_setglobal(L, "kit");
  }
  // Parses the table and steps the world until its last frame is done. A line starts with its
  // frame number and ends with phase and position, so "4 0 Ended 400 100" as the last line gives
  // four steps of 0.1 seconds. The table needs at least one line, as the last frame is read
  // without a check for none. The return type must stay void, because ASSERT_TRUE leaves the
  // function with a plain return.
  void Play(std::string_view table) {
    engine::TouchReplay replay;
    std::string error;
    ASSERT_TRUE(engine::TouchReplay::Parse(table, replay, error)) << error;
    // Read before the replay is moved into the player on the next line. The player then has to
    // live through the steps, so it stays a named local.
    int frames = replay.frames.back().frame;
    engine::TouchReplayPlayer player(std::move(replay));
    world.StepFrames(frames, 0.1);
  }
  // Each call is a chunk of its own and cannot see the locals of an earlier one, so whatever a
  // test wants to read here, such as `first` or `seen`, has to be a Lua global.
  std::string Eval(const std::string& code) {
    state.DoString("__r = tostring(" + code + ")");
    return Global("__r");
  }
  // The native view of the script global `kit`, for checks that go past the bindings, such as
  // `gestureTagList`.
  XTouchKit* kit = nullptr;
};

// Holds the touch classes to exact lists, inherited names left out. A swipe therefore shows no
// `enabled` in its row, although scripts can read it there: the name belongs to the
// TKAbstractGestureRecognizer row. A member moved between a base and a derived class has to move
// between rows too.
TEST_F(TouchWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  struct Listed {
    const char* cls;
    const char* functions;  // instance and static functions, New and delegate constructors
    const char* readWrite;
    const char* readOnly;
    const char* staticReadWrite;
    // Static variables without a setter, such as `touchCount` of XTouch, which the probe prints as
    // "sr".
    const char* staticReadOnly;
  };
  for (const Listed& l : {
           Listed{"TouchKit",
                  "SetDesignTimeResolution FormatScreenMultiplier setupPixelsToMotorUnitsMultiplierWithCamera "
                  "updateTouches addGestureRecognizer removeGestureRecognizer removeAllGestureRecognizers",
                  "printTouchLog simulateTouches simulateMultitouch drawTouches drawDebugBoundaryFrames "
                  "autoScaleRectsAndDistances shouldAutoUpdateTouches maxTouchesToProcess cameraUI "
                  "designTimeResolution",
                  "runtimeScaleModifier runtimeDistanceModifier pixelsToMotorUnitsMultiplier ScreenPixelsPerCm",
                  "IsPrintTouchLog", "instance"},
           Listed{"XTouch", "New GetTouch IsTouchOverUI", "", "", "uiRaycastResult", "touchCount"},
           Listed{"XTouchKit",
                  "IsCameraIgnore RemoveCameraIgnore AddCameraIgnore DestroyAllTouches DelTouchTagList "
                  "GetTouchCountByTag EnableTouchByTagAndIndex EnableTouchTagList AddTouchTap AddTouchSwipeOnPan "
                  "AddTouchSwipe AddTouchPan AddTouchPinch AddLongPress AddEdgePan XTouchCallback",
                  "cameraIgnoreList", "", "IsPrintTouchLog", ""},
           Listed{"XTouchGesture", "New Dispose Enable AddLuaFunc ToString",
                  "touchTag isTouchOnUI luaFuncList recognizer position_Prev startPoint endPoint passTime tapDelta "
                  "panDelta pinchDelta swipeVelocity swipeTKDir",
                  "touchCount position", "", ""},
           Listed{"TKTapRecognizer", "New",
                  "numberOfTapsRequired numberOfTouchesRequired maxDurationForTapConsideration "
                  "maxDeltaMovementForTapConsideration gestureTouchStartEvent gestureRecognizedEvent "
                  "gestureTouchLimitEvent",
                  "", "", ""},
           Listed{"TKSwipeRecognizer", "New ToString",
                  "timeToSwipe minimumNumberOfTouches maximumNumberOfTouches triggerWhenCriteriaMet "
                  "gestureRecognizedEvent",
                  "swipeVelocity completedSwipeDirection startPoint endPoint", "", ""},
           Listed{"TKPanRecognizer", "New ToString",
                  "deltaTranslation deltaTranslationCm minimumNumberOfTouches maximumNumberOfTouches "
                  "minDistanceToPanCm gestureRecognizedEvent gestureCompleteEvent",
                  "startPoint endPoint passTime", "", ""},
           Listed{"TKScreenEdgePan", "New", "deviceWidth deviceHeight sceneNotchTop sceneNotchBottom sceneEdgeOffset",
                  "", "", ""},
           Listed{"TKPinchRecognizer", "New ToString",
                  "minimumScaleDistanceToRecognize deltaScale gestureRecognizedEvent gestureCompleteEvent",
                  "accumulatedScale", "", ""},
           Listed{"TKSwipeOnPanRecognizer", "New ToString",
                  "touchesLimitMin touchesLimitMax swipeDistanceLimitMin swipeDistanceLimitMax swipeTimeLimitMin "
                  "debugLog gestureRecognizedEvent",
                  "startPoint endPoint swipeVelocity swipeDirection", "", ""},
           Listed{"TKLongPressRecognizer", "New",
                  "minimumPressDuration requiredTouchesCount allowableMovementCm gestureRecognizedEvent "
                  "gestureCompleteEvent",
                  "", "", ""},
           Listed{"XUICoroutine",
                  "InitBtLuaClass SetTimeParam SetStepParam SetDeltaParam StartCo StopCoroutine "
                  "LuaGetStepCountByArgs LuaGetStepList CallLuaStepFun OnStepCountReturn",
                  "btLuaTable onStepCountReturn", "", "", ""},
           Listed{"XUIClickEffect", "PlayEffect DoPlayEffect OnClickEvent",
                  "onClickEvent uiCamera effectWaitTime effectPool effectActive", "", "", "Instance"},
           Listed{"XUIJoyStick",
                  "OnPointerDown OnPointerUp OnDrag funCheckLook JoyStickTouchEnd JoyStickTouchMove JoyStickTouchBegin",
                  "JoyStickRadius JoyStickResetSpeed OnJoyStickTouchBegin OnJoyStickTouchMove OnJoyStickTouchEnd "
                  "OnCheckLook",
                  "TouchedAxis", "", ""},
           Listed{"TKAbstractGestureRecognizer",
                  "tryAddTrackingTouch GetTouchCount SetLimitFrameRect IsValidLimitFrame touchLocation "
                  "startTouchLocation CompareTo ToString",
                  "touchGesture enabled boundaryFrame zIndex touchClassName state", "touchTag", "", ""},
       }) {
    // Turns the five columns into the probe's kinds, where a leading "s" marks a static:
    // `uiRaycastResult` must come out as "srw", `touchCount` as "sr". An empty column adds no
    // entry.
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    for (const std::string& v : Words(l.readOnly)) expected[v] = "r";
    for (const std::string& v : Words(l.staticReadWrite)) expected[v] = "srw";
    for (const std::string& v : Words(l.staticReadOnly)) expected[v] = "sr";
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
  // Looks the callback constructors up by their full path, as a script would write them. The last
  // one lives under System and not in a class table, so no row above covers it.
  for (const char* ctor : {"Tovrin.XTouchKit.XTouchCallback", "Tovrin.XUICoroutine.OnStepCountReturn",
                           "Tovrin.XUIClickEffect.OnClickEvent", "Tovrin.XUIJoyStick.funCheckLook",
                           "Tovrin.XUIJoyStick.JoyStickTouchEnd", "Tovrin.XUIJoyStick.JoyStickTouchMove",
                           "Tovrin.XUIJoyStick.JoyStickTouchBegin", "System.Action_Tovrin_XTouchGesture"})
    EXPECT_EQ(Eval("type(" + std::string(ctor) + ")"), "function") << ctor;

  // The single directions are one bit each, and the groups are sums of them: Horizontal 6 = 2 + 4,
  // Cardinal 30 = 6 + 24, Diagonal 480 = 96 + 384, All 510 = 30 + 480. None has a bit of its own,
  // 1, which All leaves out. A new direction would change the groups that contain it as well.
  const std::pair<const char*, int> directions[] = {
      {"None", 1},         {"Left", 2},          {"Right", 4},        {"Up", 8},          {"Down", 16},
      {"UpLeft", 32},      {"DownLeft", 64},     {"UpRight", 128},    {"DownRight", 256}, {"Horizontal", 6},
      {"Vertical", 24},    {"Cardinal", 30},     {"DiagonalUp", 160}, {"DiagonalDown", 320},
      {"DiagonalLeft", 96}, {"DiagonalRight", 384}, {"Diagonal", 480}, {"RightSide", 388}, {"LeftSide", 98},
      {"TopSide", 168},    {"BottomSide", 336},  {"All", 510}};
  // Compares inside Lua, so that the number and the name must lead to equal enumeration values.
  for (const auto& [name, value] : directions)
    EXPECT_EQ(Eval("Tovrin.TKSwipeDirection.IntToEnum(" + std::to_string(value) + ") == Tovrin.TKSwipeDirection." +
                   name),
              "true")
        << name;
}

// Looks components up by short name, by name with the module in front and by the name of a base
// class. The comparisons with == also require that one component reached by two ways counts as
// equal in Lua. A component that is not on the object gives nil, not an error.
TEST_F(TouchWraps, ScriptsReachTheGestureInterfaceThroughTheScene) {
  state.DoString(R"(
    found = Tovrin.TouchKit.instance:GetComponent("XTouchKit") == kit
    byPath = Engine.GameObject.Find("touch"):GetComponent("Tovrin.TouchKit") == Tovrin.TouchKit.instance
    asBase = kit:GetComponent("MonoBehaviour") ~= nil
    none = tostring(kit:GetComponent("XUIJoyStick"))
  )");
  EXPECT_EQ(Global("found"), "true");
  EXPECT_EQ(Global("byPath"), "true");
  EXPECT_EQ(Global("asBase"), "true");
  EXPECT_EQ(Global("none"), "nil");
}

// Follows one pan record through its life. At 100 pixels per centimetre the moves 100 to 200 and
// 200 to 400 give deltas of 1.0 and 2.0, and the end call finds no touch left, hence "end:0". The
// tap is registered with a native callback but nil for its script function, and that callback must
// stay silent.
TEST_F(TouchWraps, AGestureAddedByTagCallsItsScriptFunctionsWithOneRecord) {
  state.DoString(R"(
    seen = {}
    cbRan = false
    kit:AddTouchTap("t", nil, function() cbRan = true end)
    pan = kit:AddTouchPan("drag", function(g)
      first = first or g
      seen[#seen + 1] = string.format("%s:%.1f", g.touchTag, g.panDelta)
    end, function(g) seen[#seen + 1] = "end:" .. g.touchCount .. ":" .. g.recognizer.minDistanceToPanCm end)
    same = pan.touchGesture.recognizer.minDistanceToPanCm
  )");
  Play("1 0 Began 100 100\n2 0 Moved 200 100\n3 0 Moved 400 100\n4 0 Ended 400 100\n");
  EXPECT_EQ(Global("cbRan"), "false");  // a native callback without its script function
  EXPECT_EQ(Eval("table.concat(seen, ' ')"), "drag:1.0 drag:2.0 end:0:0.5");
  // The first call saw 1.0 in this field. It now reads 3, the whole way from 100 to 400 in
  // centimetres, which shows that the calls share one record and that a script keeping it sees
  // later changes.
  EXPECT_EQ(Eval("first.panDelta"), "3");  // the record of the first call, with the last values
  EXPECT_EQ(Eval("first.startPoint.x .. ',' .. first.endPoint.x"), "100,400");
  EXPECT_EQ(Global("same"), "0.5");
  // The silent tap is still listed under its tag and enabled, so its callback did not stay quiet
  // because the gesture was missing or switched off.
  EXPECT_EQ(kit->GetTouchCountByTag("t"), 1);
  EXPECT_TRUE(kit->gestureTagList.at("t")[0]->recognizer()->enabled);
}

// The reverse of the tap above: with nil for both script functions, the pan's native callbacks do
// run, one for the move and one for the end. `luaFuncList` still has two places, although both
// functions are nil. After Dispose the list reads as nil while the record itself can still be
// asked.
TEST_F(TouchWraps, APanWithoutScriptFunctionsStillCallsItsNativeCallbacks) {
  state.DoString(R"(
    calls = {}
    local cb = Tovrin.XTouchKit.XTouchCallback
    pan = kit:AddTouchPan("p", nil, nil, cb(function(g) calls[#calls + 1] = "move" end),
                                         cb(function(g) calls[#calls + 1] = "done" end))
    listed = pan.touchGesture.luaFuncList.Length
  )");
  Play("1 0 Began 100 100\n2 0 Moved 200 100\n3 0 Ended 200 100\n");
  EXPECT_EQ(Eval("table.concat(calls, ' ')"), "move done");
  EXPECT_EQ(Global("listed"), "2");
  state.DoString("pan.touchGesture:Dispose()");
  EXPECT_EQ(Eval("pan.touchGesture.luaFuncList"), "nil");
}

// Indexes within a tag count from zero in the order of adding: 1 switches off `b`, and 2 is past
// the end and changes nothing, so `a` stays enabled. Disposing a record empties it, with nil and
// zeros in place of errors, but leaves the gesture counted under its tag. Deleting the tag brings
// the count to 0, and doing so twice is harmless.
TEST_F(TouchWraps, TagOperationsDisposeCountAndEnable) {
  state.DoString(R"(
    a = kit:AddTouchSwipe("s", function() end)
    b = kit:AddTouchSwipeOnPan("s", function() end)
    kit:EnableTouchByTagAndIndex("s", 1, false)
    kit:EnableTouchByTagAndIndex("s", 2, false)
    enabled = tostring(a.enabled) .. " " .. tostring(b.enabled)
    record = b.touchGesture
    record:Dispose()
    count = kit:GetTouchCountByTag("s")
    gone = tostring(record.recognizer) .. " " .. record.touchCount .. " " .. record.position.x
    kit:DelTouchTagList("s")
    kit:DelTouchTagList("s")
    after = kit:GetTouchCountByTag("s")
  )");
  EXPECT_EQ(Global("enabled"), "true false");
  EXPECT_EQ(Global("count"), "2");
  EXPECT_EQ(Global("gone"), "nil 0 0");
  EXPECT_EQ(Global("after"), "0");
  // Deleting by tag must also take the recognizers out of the touch core, not just out of the tag
  // list.
  EXPECT_TRUE(TouchKit::instance()->_gestureRecognizers.empty());
}

// The script keeps the pinch's record but neither recognizer. Both survive the first collection,
// because the core still lists them. Once the kit is destroyed the core's list must be empty, and
// the record then answers with zeros and nil.
TEST_F(TouchWraps, ARecordOutlivesItsFreedRecognizerAndDestroyingTheKitEmptiesTheCore) {
  state.DoString(R"(
    record = kit:AddTouchPinch("z", function() end, function() end).touchGesture
    kit:AddLongPress("z", function() end, function() end)
    collectgarbage()
  )");
  EXPECT_EQ(TouchKit::instance()->_gestureRecognizers.size(), 2u);
  engine::Destroy(kit);
  world.Step(0.1);
  // Collects twice because Lua runs an object's finalizer in one cycle and frees its memory in a
  // later one.
  state.DoString("collectgarbage() collectgarbage()");
  EXPECT_TRUE(TouchKit::instance()->_gestureRecognizers.empty());
  EXPECT_EQ(Eval("record.touchCount .. ' ' .. record.position.y .. ' ' .. tostring(record.recognizer)"), "0 0 nil");
}

// Adding a callback is a read, a plus and an assignment back; without the assignment the event
// would stay as it was. `removeHit` is created in the same chunk because it must subtract the same
// `hit`, a local that later chunks cannot name. The first tap counts, the second comes after the
// removal, so the total stays 1.
TEST_F(TouchWraps, ScriptsAddAndRemoveEventCallbacksWithPlusAndMinus) {
  state.DoString(R"(
    hits = 0
    local function hit(g) hits = hits + 1 end
    tap = Tovrin.TKTapRecognizer.New()
    tap.gestureRecognizedEvent = tap.gestureRecognizedEvent + hit
    Tovrin.TouchKit.addGestureRecognizer(tap)
    self = tap.touchGesture.recognizer == tap
    function removeHit() tap.gestureRecognizedEvent = tap.gestureRecognizedEvent - hit end
  )");
  Play("1 0 Began 100 100\n2 0 Ended 100 100\n");
  state.DoString("removeHit()");
  Play("1 0 Began 100 100\n2 0 Ended 100 100\n");
  EXPECT_EQ(Global("hits"), "1");
  // The first argument of New is the duration. 0.25 has an exact binary form, so it prints back
  // unchanged.
  EXPECT_EQ(Eval("Tovrin.TKTapRecognizer.New(0.25, 2).maxDurationForTapConsideration"), "0.25");
}

// StartCo is given names, which are looked up in the table handed over by InitBtLuaClass, so that
// call has to come first. The functions get the table itself as first argument, ignored here as
// `_`. The expected "1|1|0" reads as a step with 1, then a stop with 1 and a stop with 0; "stop"
// is named twice in the call. The click handler runs once and is told that the touch was not on
// the UI.
TEST_F(TouchWraps, TheClickEffectAndTheSteppedRoutineTakeScriptFunctions) {
  auto* go = engine::GameObject::Create("fx");
  auto* effect = go->AddComponent<XUIClickEffect>();
  auto* co = go->AddComponent<XUICoroutine>();
  script::Push(L, static_cast<engine::Component*>(co));
  lua_setglobal(L, "co");
  state.DoString(R"(
    clicks = ""
    Tovrin.XUIClickEffect.Instance.onClickEvent = function(onUI) clicks = clicks .. tostring(onUI) end
    steps = ""
    wheel = { list = function() return {2} end, count = function(_, v) return v end,
              step = function(_, n) steps = steps .. n end, stop = function(_, n) steps = steps .. "|" .. n end }
    co:InitBtLuaClass(wheel)
    co:SetStepParam(1, 1)
    co:StartCo("step", "count", "stop", "stop", "list")
  )");
  Play("1 0 Began 100 100\n2 0 Ended 100 100\n");
  EXPECT_EQ(Global("clicks"), "false");
  EXPECT_EQ(Global("steps"), "1|1|0");
  // The same tap also started the effect, seen from the native side.
  EXPECT_TRUE(effect->effectActive());
}

// Fills the callback slots in three ways: with a plain function, with a function wrapped by its
// constructor, and with a constructor given nil. The axis is read between pointer down and pointer
// up, while the touch is still held. Two decimals are enough to compare, so the script formats the
// values itself.
TEST_F(TouchWraps, TheThumbStickTakesPointerRecordsAndScriptFunctions) {
  auto* pad = engine::GameObject::Create("pad");
  engine::RectTransform::Require(pad);
  // The knob must carry this name and hang under the pad before the first step, as the stick looks
  // for it there.
  auto* knob = engine::GameObject::Create(XUIJoyStick::KnobName);
  engine::RectTransform::Require(knob);
  knob->transform()->SetParent(pad->transform(), false);
  auto* stick = pad->AddComponent<XUIJoyStick>();
  world.Step(0.1);  // the stick finds its knob when it starts
  script::Push(L, static_cast<engine::Component*>(stick));
  lua_setglobal(L, "stick");
  state.DoString(R"(
    seen = ""
    stick.OnJoyStickTouchBegin = function(v) seen = seen .. string.format("begin %.2f %.2f|", v.x, v.y) end
    stick.OnJoyStickTouchEnd = Tovrin.XUIJoyStick.JoyStickTouchEnd(function() seen = seen .. "end" end)
    stick.OnCheckLook = Tovrin.XUIJoyStick.funCheckLook(nil)
    local data = Engine.EventSystems.PointerEventData.New(nil)
    data.position = Engine.Vector2.New(0, -50)
    stick:OnPointerDown(data)
    axis = string.format("%.2f", stick.TouchedAxis.y)
    stick:OnPointerUp(data)
  )");
  EXPECT_EQ(Global("seen"), "begin 0.00 -0.01|end");
  EXPECT_EQ(Global("axis"), "-0.01");
  // ASSERT and not EXPECT, because the next line dereferences the callback and must not run if it
  // is empty.
  ASSERT_TRUE(stick->OnCheckLook);
  EXPECT_FALSE((*stick->OnCheckLook)(7));  // the no-op default answers false
}

}  // namespace

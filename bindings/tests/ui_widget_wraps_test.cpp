// The UI listeners, styles, drag, placement and tween toolbox as the scripts see them: exactly
// the listed names, enumerations by number, and a script building a sequence of value tweens.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/script/ScriptStack.h"
#include "engine/GameObject.h"
#include "ui/XUIClickListener.h"
#include "ui/XUIDrag.h"

namespace {

using wrapstest::Words;

// Adds only its own name to the shared fixture; Offered, which lists what a script class holds, is
// inherited.
struct WidgetWraps : wrapstest::ScriptWrapsFixture {
  WidgetWraps() : ScriptWrapsFixture("widgetwraps") {}
};

// The comparison is exact in both directions: a binding that is added, dropped or changes its kind
// breaks this test until the table is brought in line. Names are separated by spaces, and an empty
// string stands for no names of that kind.
TEST_F(WidgetWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  struct Listed {
    const char* cls;
    const char* functions;
    const char* readWrite;
  };
  for (const Listed& l : {
           Listed{"XTweenUtil",
                  "New NewBezier0 NewBezier1 NewBezier2 CurveToArray ArrayToCurve Nest To NumberTo Curve CurveTime "
                  "ReadLuaTab",
                  ""},
           Listed{"XUIEventListener",
                  "OnBeginDrag OnCancel OnDeselect OnDrag OnDrop OnEndDrag OnInitializePotentialDrag OnMove OnSelect "
                  "OnSubmit OnPointerEnter OnPointerExit Get PointerDelegate BaseDelegate AxisDelegate",
                  "onBeginDrag onCancel onDeselect onDrag onDrop onEndDrag onInitializePotentialDrag onMove onSelect "
                  "onSubmit onPointerEnter onPointerExit"},
           Listed{"XUIClickListener",
                  "OnPointerClick OnPointerDown OnPointerUp OnPointerExit OnPointerEnter CheckValid Get VoidDelegate",
                  "onClick onLongClick onPointerUp onPointerDown onPointerEnter onPointerExit longPressRepeat "
                  "longPressThreshold"},
           Listed{"XUIStyle", "CheckValid ClearTween CreateTween OnPointerDown OnPointerUp Get",
                  "clickStyle clickScaleTime clickScaleVal clickBaseVal clickAudioKey clickAudioPos"},
           Listed{"XUIDrag", "OnInitializePotentialDrag OnBeginDrag OnDrag OnEndDrag PointerDelegate",
                  "onInitializePotentialDrag onBeginDrag onDrag onEndDrag rootParent dragMode resetChildPivot "
                  "restriction dragRoot dragOrigin dragTrans isDraging"},
           Listed{"XUIUtil", "New RectTransToScreenPoint RectTransSetByWorldPos RectTransSetByScreenPoint SwitchRectTransform",
                  ""},
           Listed{"XUIStyleAuto", "ClearTween CreateTween StartTween Get", "atuoStyle interval waitTime minVal maxVal"},
           Listed{"XUIStyleFade", "ClearTween CreateTween StartTween SetAlpha",
                  "alphaMin alphaMax alphaTime alphaBaseVal fadeTime"},
           Listed{"XUITimer", "SetTimerPercent SetTimerProgress OnTimerSecond",
                  "onTimerSecond active timerMode timerDuration tpTotalTime tpLeftTime tpText tpImage sceneSp "
                  "sceneSpWidth sceneSpSize percentTotal percentLeft percentSecCount sceneText"},
           Listed{"XUIScrollBar", "OnPointerDown", ""},
           Listed{"XUIScrollItem", "IsValidScrollRect OnBeginDrag OnDrag OnEndDrag OnScroll", "scrollRect"},
           Listed{"XUIChildScroll", "OnInitializePotentialDrag OnBeginDrag OnDrag OnEndDrag OnScroll",
                  "parentScrollObj dragBeginDirection"},
           Listed{"XUIRectMask2D", "ApplyRectMaskToGameObject ApplyRectMaskToTrans ApplyRectMask UpdateMaskBorder",
                  "uiScrollRect IsUpdateBorder uiClipWorldRadial uiClipWorldRect uiClipCanvasRect maskMethod "
                  "maskAmount maskClockwise maskRotate radialCenterX radialCenterY radialRadius"},
           Listed{"XUISlider", "StartMove AddListener GetValue", ""},
       }) {
    // Builds the same shape that Offered returns, a map from name to kind, with "f" for a function
    // and "rw" for a field that can be read and written.
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    // the nested modules' enumerations sit in the class tables too
    auto got = Offered(l.cls);
    // Erasing a name that isn't in the map does nothing, so one list serves all classes. It also
    // means that the map comparison can't notice a lost enumeration; the script after the loop
    // covers that by using each of the five.
    for (const char* nested : {"XClickStyle", "DragMode", "Restriction", "XUITimerMode", "MaskMethod"})
      got.erase(nested);
    EXPECT_EQ(got, expected) << l.cls;
  }
  // IntToEnum has to give a value equal to the named member, so that a number and a name can stand
  // for each other. The checks are chained with "and", so a single mismatch makes ok false.
  state.DoString(R"(
    local S, D = Tovrin.XUIStyle.XClickStyle, Tovrin.XUIDrag
    ok = S.None == S.IntToEnum(0) and S.ScaleInOut == S.IntToEnum(1)
      and D.DragMode.DragNothing == D.DragMode.IntToEnum(3) and D.DragMode.DragClone == D.DragMode.IntToEnum(0)
      and D.Restriction.Vertical == D.Restriction.IntToEnum(2)
      and Tovrin.XUITimer.XUITimerMode.timerPercent == Tovrin.XUITimer.XUITimerMode.IntToEnum(2)
      and Tovrin.XUIRectMask2D.MaskMethod.RadialCircle_UV == Tovrin.XUIRectMask2D.MaskMethod.IntToEnum(4)
  )");
  EXPECT_EQ(Global("ok"), "true");
}

TEST_F(WidgetWraps, AScriptBuildsASequenceOfValueTweensAndReadsCurves) {
  // To runs from 10 down to 0 in one second and passes each value to the function. Turning ten
  // numbers into a curve and back has to keep their count and the last value, read at index 10
  // because script arrays start at 1. Only the first result of pcall is kept in err: false, since
  // 'x' is not a number.
  state.DoString(R"(
    seen = {}
    local U = Tovrin.XTweenUtil
    seq = Tweening.Tween.Sequence.New()
    U.To(seq, 10, 0, 1, function(v) seen[#seen + 1] = v end, Tweening.Tween.Ease.Linear)
    U.Nest(seq, 1, function(v) seen[#seen + 1] = -v end, nil)
    time = U.CurveTime(nil)
    local arr = U.CurveToArray(U.ArrayToCurve({0, 0, 1, 1, 0.5, 2, 2, 1, 1, 0.25}))
    len, w = arr.Length, arr[10]
    floats = U.ReadLuaTab({1, 2, 3})[3]
    err = pcall(U.ReadLuaTab, {1, 'x'})
  )");
  // With a linear ease, the first half second reaches 5 and the second reaches 0, which are the
  // first two entries of seen. Four steps cover two seconds, so the tween has ended by then.
  world.StepFrames(4, 0.5);
  // Global reads by the name of a global, so the table's entries are copied into globals first.
  state.DoString("a, b, c = seen[1], seen[2], seen[3]");
  EXPECT_EQ(Global("a"), "5");
  EXPECT_EQ(Global("b"), "0");
  EXPECT_EQ(Global("time"), "1");
  EXPECT_EQ(Global("len"), "10");
  EXPECT_EQ(Global("w"), "0.25");
  EXPECT_EQ(Global("floats"), "3");
  EXPECT_EQ(Global("err"), "false");
}

// Handlers are set from the script but fired from native code, which shows that the assignment
// reaches the component itself. One is a bare function, the other is made with PointerDelegate;
// both forms have to work.
TEST_F(WidgetWraps, ScriptsListenToClicksAndDrags) {
  auto* go = engine::GameObject::Create("item");
  auto* listener = XUIClickListener::Get(go);
  auto* drag = go->AddComponent<XUIDrag>();
  // Pushed as the base pointer, yet the script can reach onClick, so the script class follows the
  // object's real type and not the pointer's.
  script::Push(L, static_cast<engine::Component*>(listener));
  lua_setglobal(L, "listener");
  script::Push(L, static_cast<engine::Component*>(drag));
  lua_setglobal(L, "drag");
  state.DoString(R"(
    listener.onClick = function(go, e) clicked = go.name end
    drag.dragMode = Tovrin.XUIDrag.DragMode.DragNothing
    drag.onBeginDrag = Tovrin.XUIDrag.PointerDelegate(function(e) began = e ~= nil end)
  )");
  // No input system runs here: the event is made by hand and the component's handlers are called
  // directly. The script only tests that it receives an event, not what is in it.
  engine::PointerEventData e(nullptr);
  listener->OnPointerClick(e);
  drag->OnBeginDrag(e);
  EXPECT_EQ(Global("clicked"), "item");
  EXPECT_EQ(Global("began"), "true");
  // Even in the DragNothing mode, where the script asked for no object to be moved, beginning a
  // drag sets the flag.
  EXPECT_TRUE(drag->isDraging);
}

}  // namespace

// The window canvases, hit areas, UI manager and desktop window interface as the scripts see
// them: exactly the listed names, and windows ordered, raised and hit from a script.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "core/XEngineVarient.h"
#include "core/ZelmoraLauncher.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/SortingLayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "ui/XUICanvasLayer.h"
#include "ui/XUICanvasRoot.h"
#include "ui/XUICanvasWnd.h"
#include "ui/XUIInternally.h"
#include "ui/XUIRectRaycaster.h"
#include "ui/XUIRectTrans.h"
#include "ui/XUIRootBuilder.h"

namespace {

using engine::GameObject;
using wrapstest::Words;

// Builds a small launched UI for each test: sorting layers, a portrait screen, a camera, the
// canvas root with its layers, and an event system. Tests add windows with NewWindow, drive them
// from Lua through script globals, and read the results back as text with Global or Eval. The
// canvas root is published through a static of ZelmoraLauncher, which both the C++ helper and the
// scripts read, so it must be set before a window is made and cleared when the fixture goes.
struct WindowWraps : wrapstest::ScriptWrapsFixture {
  WindowWraps() : ScriptWrapsFixture("windowwraps") {
    // The layer names come from the engine's own list instead of being typed here, so the names
    // the windows ask for, such as `UIWnd`, are known to SortingLayer before a canvas is built.
    std::vector<std::string> bands;
    for (const XKVPair& band : XEngineVarient::XSortingLayerList()) bands.push_back(band.name);
    engine::SortingLayer::SetLayers(bands);
    // The hit test below points at (540, 960), the middle of this screen; a change of size here
    // has to be carried over to that point.
    engine::Screen::SetSize(1080, 1920);
    GameObject* uiRoot = GameObject::Create("XUIRoot");
    GameObject* camObj = GameObject::Create("UICamera");
    camObj->transform()->SetParent(uiRoot->transform(), false);
    auto* camera = camObj->AddComponent<engine::Camera>();
    camera->set_orthographic(true);
    GameObject* canvasObj = GameObject::Create("UICanvas");
    canvasObj->transform()->SetParent(uiRoot->transform(), false);
    // Storing the root here is what lets XUICanvasRoot::Launched() find it in NewWindow and lets
    // scripts reach it as `Tovrin.ZelmoraLauncher.Zelmora_uiCanvasRoot`.
    ZelmoraLauncher::Zelmora_uiCanvasRoot = engine::Ref<engine::Component>(XUIRootBuilder::Build(canvasObj, camera));
    // The hit test takes its event system from `EventSystem.current`, so one has to exist before
    // the script runs.
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    world.Step(0.1);  // the layers start
  }
  // Both values are static and would outlive the fixture. This body runs before the base
  // destructor, so the reference to the root is dropped before the base part of the fixture is
  // torn down, and the next test starts with no layers or root from this one.
  ~WindowWraps() override {
    ZelmoraLauncher::Zelmora_uiCanvasRoot = {};
    engine::SortingLayer::SetLayers({});
  }
  // A window object under the UIWnd layer, not yet started, as the global `name`; with one
  // full-size rectangle hit area "<name>Area".
  void NewWindow(const std::string& name) {
    // Needs the root set by the constructor; the layer lookup below goes through it.
    auto* root = XUICanvasRoot::Launched();
    GameObject* go = GameObject::Create(name);
    engine::RectTransform* r = engine::RectTransform::Require(go);
    go->transform()->SetParent(root->FindUICanvasLayer("UIWnd")->transform(), false);
    // Anchors at opposite corners with a zero sizeDelta make the window exactly as large as its
    // parent layer, whatever size that is.
    r->set_anchorMin({0, 0});
    r->set_anchorMax({1, 1});
    r->set_sizeDelta({0, 0});
    // The canvas goes on first because the raycasters added next work on the canvas of the same
    // object. The window component comes last, when the parts it exposes, such as
    // xUIRectRaycaster, are already there.
    go->AddComponent<engine::Canvas>();
    go->AddComponent<engine::GraphicRaycaster>();
    go->AddComponent<XUIRectRaycaster>();
    auto* wnd = go->AddComponent<XUICanvasWnd>();
    // The hit area is a child object with its own name, so a hit can be traced to its window: a
    // hit on window `first` reports `firstArea`.
    GameObject* area = GameObject::Create(name + "Area");
    engine::RectTransform* ar = engine::RectTransform::Require(area);
    area->transform()->SetParent(go->transform(), false);
    ar->set_anchorMin({0, 0});
    ar->set_anchorMax({1, 1});
    ar->set_sizeDelta({0, 0});
    area->AddComponent<XUIRectTrans>();
    // Pushed as a plain Component, yet the scripts call XUICanvasWnd methods on it, so the binding
    // goes by the object's actual class. lua_setglobal pops the pushed value and leaves the Lua
    // stack as it was.
    script::Push(L, static_cast<engine::Component*>(wnd));
    lua_setglobal(L, name.c_str());
  }
  // Takes a Lua expression, not a statement, because the text is placed inside a call. tostring
  // turns booleans, numbers and nil into text that can be compared, and each call overwrites the
  // global `__r`.
  std::string Eval(const std::string& code) {
    state.DoString("__r = tostring(" + code + ")");
    return Global("__r");
  }
};

// Checks the window classes by comparing complete maps, so a missing name, an extra name and a
// wrong kind all fail.
TEST_F(WindowWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  // Static and instance functions share one column because both are tagged `f` in the comparison
  // below; properties are split up because their tags differ.
  struct Listed {
    const char* cls;
    const char* functions;  // instance and static functions, New and delegate constructors
    const char* readWrite;
    const char* readOnly;
    const char* staticReadOnly;
  };
  // Each element spells out `Listed` because a range-for cannot deduce a type from bare nested
  // braces.
  for (const Listed& l : {
           Listed{"XScreenWinAspectDef", "New OnResolutionChanged", "", "", ""},
           Listed{"XScreenWinAspectInterface",
                  "New EnableScreenWinAspect SetWindowsTitle ApplyAspectRatio SetFullScreen SetPixelMinSize "
                  "SetPixelMaxSize SetAspectRadio SetOnWinResolution",
                  "", "", ""},
           Listed{"XUISortingLayer", "UpdateSortingLayer UpdateRenderLayer SwitchNewWndOrderId",
                  "sortingLayer sortingOrderId sortingWndOrderId", "canvas", ""},
           Listed{"XUICanvasRoot", "FindUICanvasLayer SetAllCanvasLayerSizeDelta", "uiCanvasList", "canvasRoot", ""},
           Listed{"XUICanvasLayer",
                  "SetLayerSizeDelta GetLastLayerWnd GetLastLayerWndSortOrder GetNewWndSortOrder OnWndDestroy "
                  "OnWndStart OnWndToTop SortWndListByOrder",
                  "xSortingLayer layerWndList", "uiCanvasRoot canvasLayer rectTrans", ""},
           Listed{"XUICanvasWnd",
                  "InitWndStart CanvasWndToDestroy CanvasWndToTop OnChangeSortOrder OnInWndDestroy OnInWndStart "
                  "SetRaycasterEnable",
                  "uiCanvasLayer xSortingLayer canvasInWndList sortingLayerName sortingOrder xUIRectRaycaster "
                  "graphicRaycaster",
                  "uiCanvasRoot canvasWnd", ""},
           Listed{"XUICanvasInWnd", "OnChangeSortOrder UpdateCanvasSortId UpdateCanvasSortingLayer SetRaycasterEnable",
                  "uiCanvasWnd sortingLayer sortOrderInWnd sortingOrderId xUIRectRaycaster graphicRaycaster",
                  "uiCanvasRoot canvasInWnd", ""},
           Listed{"XUIRectRaycaster", "Raycast", "ignoreReversedRectTrans", "canvas eventCamera", ""},
           Listed{"XUIRectTrans", "FindUIRectSortingOrder FindCanvasSortingOrder FindUIGraphicDepth FindAllCanvasSortingOrder",
                  "uiRectRaycaster uiRectGraphicPrev raycastTarget uiRectSortingOrder uiRectDepth uiRectDragging",
                  "rectTransform", ""},
           Listed{"XUIManager", "SetUIDefaultMaterial", "", "", "Instance"},
           Listed{"XUIInternally", "SetContent TryInternally", "m_ContentRect m_TargetRect", "LengthX LengthY", ""},
       }) {
    // Maps name to kind tag, so the order of names in the lists does not matter. A name entered in
    // two columns would keep only the later tag.
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    for (const std::string& v : Words(l.readOnly)) expected[v] = "r";
    for (const std::string& v : Words(l.staticReadOnly)) expected[v] = "sr";
    // The table has no column for constants, so the only one among these classes is added by hand.
    // Its tag includes the value, which means a change from 100 fails here too.
    if (std::string(l.cls) == "XUICanvasLayer") expected["XUICanvasLayer_WndPartCount"] = "c=100";
    // EXPECT lets the loop go on after a mismatch, and the class name in the message shows which
    // of them differed.
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
  // The map shows only that the names are offered. These two lines use them through the class
  // table, without an instance: the delegate constructor is a callable function and the constant
  // reads as a number.
  EXPECT_EQ(Eval("type(Tovrin.XScreenWinAspectDef.OnResolutionChanged)"), "function");
  EXPECT_EQ(Eval("Tovrin.XUICanvasLayer.XUICanvasLayer_WndPartCount"), "100");
}

// Traces one correction through the script interface: a panel sticking out on the right is pulled
// back until its edge meets the edge of the area.
TEST_F(WindowWraps, AScriptKeepsAPanelInsideAnArea) {
  GameObject* area = GameObject::Create("area");
  engine::RectTransform* areaRect = engine::RectTransform::Require(area);
  areaRect->set_sizeDelta({300, 200});  // -150 .. 150 about its centre
  GameObject* tip = GameObject::Create("tip");
  engine::RectTransform* tipRect = engine::RectTransform::Require(tip);
  tipRect->set_sizeDelta({100, 50});
  // Vertically the tip spans -25 .. 25 inside -100 .. 100, so only x needs correcting. The depth
  // of 4 is there to show what the move does to z.
  tip->transform()->set_localPosition({150, 0, 4});  // 100 .. 200: 50 past the right edge
  script::Push(L, static_cast<engine::Component*>(area->AddComponent<XUIInternally>()));
  lua_setglobal(L, "keeper");
  script::Push(L, static_cast<engine::Component*>(areaRect));
  lua_setglobal(L, "areaRect");
  script::Push(L, static_cast<engine::Component*>(tipRect));
  lua_setglobal(L, "tipRect");
  // Both rectangles have to be assigned before SetContent, which works out the offset between
  // them.
  state.DoString("keeper.m_TargetRect = areaRect; keeper.m_ContentRect = tipRect; keeper:SetContent()");
  // Right edge 150 minus the tip's right edge 200 gives -50, and y needs nothing. The value is
  // read after the move, so it is the offset that was applied, not the distance still left.
  EXPECT_EQ(Eval("keeper.LengthX .. ' ' .. keeper.LengthY"), "-50 0");
  // x goes from 150 to 150 - 50 = 100, which puts the right edge at 150. z drops from 4 to 0, so
  // the move sets the whole position and not just x and y.
  EXPECT_EQ(tip->transform()->localPosition(), engine::Vector3(100, 0, 0));
}

// Follows two overlapping windows from opening through raising to a pointer hit, so the order
// given by the layer can be checked against what the pointer finds on top.
TEST_F(WindowWraps, AScriptOpensRaisesAndHitsWindows) {
  NewWindow("first");
  NewWindow("second");
  // The results are globals on purpose, since Global reads them after the chunk has ended.
  // Booleans go through tostring because Lua cannot concatenate them.
  state.DoString(R"(
    root = Tovrin.ZelmoraLauncher.Zelmora_uiCanvasRoot
    layer = root:FindUICanvasLayer("UIWnd")
    opened = tostring(first:InitWndStart("UIWnd", true)) .. " " .. tostring(second:InitWndStart("UIWnd", true))
    lost = tostring(first:InitWndStart("UIFoo", false))
    first:InitWndStart("UIWnd", true)
  )");
  EXPECT_EQ(Global("opened"), "true true");
  // No layer is called `UIFoo`; opening a window there reports false instead of raising a script
  // error, which would have stopped the rest of the chunk.
  EXPECT_EQ(Global("lost"), "false");
  // Taking both windows out and starting them again in a known order gives the numbers below a
  // fixed starting point after the repeated starts above. CanvasWndToDestroy leaves the objects
  // usable, as the InitWndStart calls that follow show.
  state.DoString(R"(
    second:CanvasWndToDestroy()
    first:CanvasWndToDestroy()
    first:InitWndStart("UIWnd", true)
    second:InitWndStart("UIWnd", true)
    before = first.sortingOrder .. " " .. second.sortingOrder
    first:CanvasWndToTop()
    after = first.sortingOrder .. " " .. second.sortingOrder
    top = layer:GetLastLayerWnd() == first
    roots = tostring(layer.uiCanvasRoot == root) .. " " .. tostring(first.uiCanvasRoot == root)
    band = tostring(first.xSortingLayer == Tovrin.XSortingLayer.UIWnd) .. " " .. first.sortingLayerName
    count = layer.layerWndList.Length
  )");
  // Windows are spaced by XUICanvasLayer_WndPartCount, 100: the first started gets 100 and the
  // next 200.
  EXPECT_EQ(Global("before"), "100 200");
  // Raising `first` swaps the two numbers instead of handing out 300, so the orders stay within
  // the range that two windows need.
  EXPECT_EQ(Global("after"), "200 100");
  // Lua's == holds here although the window was pushed from C++ once by NewWindow and reached
  // again through the layer, so both give the script the same object.
  EXPECT_EQ(Global("top"), "true");
  EXPECT_EQ(Global("roots"), "true true");
  EXPECT_EQ(Global("band"), "true UIWnd");
  // Two entries after all the starts and removals: a window started more than once is not listed
  // twice.
  EXPECT_EQ(Global("count"), "2");

  // The raise took place inside the script, after the last step, so without this one the areas
  // would not yet carry the new orders.
  world.Step(0.1);  // the hit areas take their windows' orders
  // The point is the screen centre, covered by the areas of both windows, so only their order can
  // decide which is on top. The position is set before either raycast, and the raycasts fill the
  // Lua tables passed to them. `areas` stays global because a later Eval, which is a separate
  // chunk, reads it.
  state.DoString(R"(
    local es = Engine.EventSystems.EventSystem.current
    local data = Engine.EventSystems.PointerEventData.New(es)
    data.position = Engine.Vector2.New(540, 960)
    hits = {}
    es:RaycastAll(data, hits)
    areas = {}
    first.xUIRectRaycaster:Raycast(data, areas)
    topHit = hits[1].gameObject.name .. " " .. hits[1].sortingOrder
  )");
  // Lua lists start at 1, so `hits[1]` is the topmost hit. Had the raise not reached the hit
  // areas, `second` would still be in front at 200 and this would read `secondArea 200`.
  EXPECT_EQ(Global("topHit"), "firstArea 200");
  // Asked directly, one raycaster returns just its own window's area, although the other window's
  // area lies under the same point. The `module` of the result leads back to the raycaster that
  // found it.
  EXPECT_EQ(Eval("#areas .. ' ' .. areas[1].gameObject.name .. ' ' .. tostring(areas[1].module == first.xUIRectRaycaster)"),
            "1 firstArea true");
}

}  // namespace

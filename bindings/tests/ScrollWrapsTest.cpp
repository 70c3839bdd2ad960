// The scroll views as the scripts see them: exactly the listed names of the view, its bar and
// the virtual list, the list's enumerations and callback constructors, the engine's layout
// classes, and a list filled and told from a script.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "ui/UScrollbar.h"
#include "ui/XUIScrollRect.h"

namespace {

using engine::GameObject;
using wrapstest::Words;

// Checks the scroll classes from both sides: their class tables are compared with fixed name
// lists, and live objects are driven by Lua chunks. The behaviour tests build their objects in
// C++, publish them as Lua globals, run a chunk that leaves its findings in the global `result`,
// and compare that as text. World, Lua state and bindings come from the base fixture, and gtest
// builds a new fixture for each test, so globals and objects of one test do not reach the next.
struct ScrollWraps : wrapstest::ScriptWrapsFixture {
  ScrollWraps() : ScriptWrapsFixture("scrollwraps") {}
  // Wraps one Lua expression in tostring, parks it in the global `__r` and reads it back, so
  // booleans, nil and numbers can all be compared as text. The code must be an expression, not a
  // statement, and a Lua error in it leaves as a C++ exception, which fails the test.
  std::string Eval(const std::string& code) {
    state.DoString("__r = tostring(" + code + ")");
    return Global("__r");
  }
  // A column list 200 x 500 of items 50 high as the global `list`.
  XUIScrollRect* NewList() {
    GameObject* go = GameObject::Create("list");
    // The height decides how many items fit: 500 / 50 = 10, the count the fill test expects.
    engine::RectTransform::Require(go)->set_sizeDelta({200, 500});
    // Template and root take their names from the constants of the list class, so a renamed
    // constant does not break this setup.
    GameObject* tpl = GameObject::Create(XUIScrollRect::ITEM_TEMPLATE_NAME);
    tpl->transform()->SetParent(go->transform(), false);
    auto* element = tpl->AddComponent<engine::LayoutElement>();
    element->set_preferredWidth(200);
    element->set_preferredHeight(50);
    GameObject* root = GameObject::Create(XUIScrollRect::ITEM_ROOT_NAME);
    root->transform()->SetParent(go->transform(), false);
    engine::RectTransform::Require(root);
    root->AddComponent<engine::VerticalLayoutGroup>();
    // The list component comes last, when the template and the root with its layout group already
    // hang under the object.
    auto* list = go->AddComponent<XUIScrollRect>();
    // Pushed as a plain Component pointer; the script still reaches the list's own members through
    // it, as the fill test does with `onItemDraw`.
    script::Push(L, static_cast<engine::Component*>(list));
    lua_setglobal(L, "list");
    return list;
  }
};

// Compares whole maps, so a name too many fails just like a missing one or one of the wrong kind.
// The probe skips what a class inherits, so a row holds only what its own table adds. For a class
// that is not bound the probe returns an empty text, and the full list shows up as missing.
TEST_F(ScrollWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  // Every column is a text of names split at white space, and an empty text adds nothing. Names
  // are case sensitive: `OnItemDraw` among the functions is the callback constructor, `onItemDraw`
  // among the variables is the slot that takes such a callback.
  struct Listed {
    const char* cls;
    const char* functions;
    const char* readWrite;
    const char* readOnly;
    const char* staticReadWrite;
  };
  for (const Listed& l : {
           Listed{"UScrollbar",
                  "Rebuild LayoutComplete GraphicUpdateComplete OnBeginDrag OnDrag OnPointerDown OnPointerUp OnMove "
                  "FindSelectableOnLeft FindSelectableOnRight FindSelectableOnUp FindSelectableOnDown "
                  "OnInitializePotentialDrag SetDirection",
                  "handleRect direction value size numberOfSteps onValueChanged", "", ""},
           Listed{"UScrollRect",
                  "Rebuild LayoutComplete GraphicUpdateComplete IsActive EnsureLayoutHasRebuilt StopMovement OnScroll "
                  "IsValidMultiTouch OnInitializePotentialDrag OnBeginDrag OnEndDrag OnDrag "
                  "CalculateLayoutInputHorizontal CalculateLayoutInputVertical SetLayoutHorizontal SetLayoutVertical",
                  "isPrintXScroll m_Velocity content horizontal vertical movementType elasticity inertia "
                  "decelerationRate scrollSensitivity viewport horizontalScrollbar verticalScrollbar "
                  "horizontalScrollbarVisibility verticalScrollbarVisibility horizontalScrollbarSpacing "
                  "verticalScrollbarSpacing onValueChanged velocity normalizedPosition horizontalNormalizedPosition "
                  "verticalNormalizedPosition",
                  "Dragging minWidth preferredWidth flexibleWidth minHeight preferredHeight flexibleHeight layoutPriority",
                  ""},
           Listed{"XUIScrollRect",
                  "TestAddRectTransformAnchorTopLeft TestAddRectTransformAnchorStretch TestOnDrawItem TestAddChildItem "
                  "TestCreateTemplate TestMode DoDisableHV IsDataPosInRange CheckUpdateIsHorizontal CheckUpdateHV "
                  "RectMaskApplyToTrans UpdateMaskBorder Initialize IsValidContentAnchorPivot ClearAllScrollItems "
                  "ClearItemList GetItemByPos DrawItemByPos GetInDrawItemCount DrawItemAll RefreshToTarget "
                  "GetContentChildRange TryFillItems InitDataPosHeadTail DoRefresh_TopNoScrollMode DoRefreshToTarget "
                  "OnBeginDrag OnEndDrag MoveContentPosition SetContentPosition CenterMode_OnLateUpdate StopMovement "
                  "ScrollToTarget DoScrollToTarget RemoveItemLineFromHead RemoveItemLineFromTail InsertItemLineToHead "
                  "InsertItemLineToTail UpdateItemOverflowRange CheckItemHeadTailOp AddContentLen "
                  "IsContentBiggerThanView ProcessItemHeadTail UpdateChildLayer GetConstrainCount GetDataPosByItemName "
                  "GetItemOffset GetItemRange GetItemSpacing IsItemInViewBounds GetDataPosOnCurrentFirst "
                  "GetDataPosOnFirstPageFirst GetDataPosOnLastPageFirst GetDataViewColCount GetDataPosOfFirstCol "
                  "GetDataPosOfLastCol GetItemBoundsCenterV2Offset GetItemBoundsSize GetItemBoundsCenterOffset "
                  "GetDataPosOfCenterNearest OnScrollLateUpdate OnCenterModeSelChange OnCenterModeLateUpdate "
                  "OnItemReachTail OnItemReachHead OnItemReturn OnItemDraw",
                  "onItemDraw onItemReturn onItemReachHead onItemReachTail onCenterModeLateUpdate onCenterModeSelChange "
                  "onScrollLateUpdate testTemplate testHideTemplate itemTemplate hideTemplate itemRoot csItemPool "
                  "layoutGrid layoutH layoutV uiRectMask2D dataTotalCount dataViewColCount elasticDragLimit "
                  "elasticDragRange itemOverflowRange refreshMode refreshScrollMode refreshCustom scrollMode "
                  "scrollCustom scrollSpeed scrollElasticStop isUseFrameRate centerSingleLineMode frameFillMode "
                  "frameFilling _centerMode centerDragNextItemRatio bMoveOne centerDragEndVelocity _centerDragEndTime "
                  "_centerDataPos scrolling scrollToPos _dataPosHead _dataPosTail IsHorizontal _disableHV testMode "
                  "_button1 overRangeMax disableHV dataPosHead dataPosTail centerMode",
                  "",
                  "ITEM_NAME ITEM_TEMPLATE_NAME HIDE_TEMPLATE_NAME ITEM_POOL_NAME ITEM_ROOT_NAME TEST_TEMPLATE_NAME "
                  "TEST_HIDE_TEMPLATE_NAME"},
       }) {
    // Rebuilds the kinds the probe prints. For UScrollbar, "Rebuild" becomes Rebuild -> "f", and
    // the probe's "Rebuild:f", split at the colon, gives the same pair. A name put in two columns
    // would keep the kind written last.
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    // The probe prints "r" when a name has a getter but no setter, so a setter added to `Dragging`
    // would turn it into "rw" and fail here.
    for (const std::string& v : Words(l.readOnly)) expected[v] = "r";
    for (const std::string& v : Words(l.staticReadWrite)) expected[v] = "srw";
    // Constants carry their value in the kind, so a changed number fails as surely as a changed
    // name.
    if (std::string(l.cls) == "XUIScrollRect") {
      expected["scrollLateUpdate_MoveStart"] = "c=1";
      expected["scrollLateUpdate_MoveEnd"] = "c=2";
    }
    // The class name in the message tells which row failed; EXPECT lets the remaining rows run.
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
}

// The place of a name in its list is its expected number, counted from zero. Lua's ipairs starts
// at 1, hence `i - 1`: "Tail" is third in FromHeadTail, so it must equal IntToEnum(2). The `v ~=
// nil` test keeps a missing name from passing by comparing nil with nil.
TEST_F(ScrollWraps, TheListsEnumerationsReadAsTheirNumbers) {
  state.DoString(R"lua(
    function enumcheck(spec)
      local E, out = Tovrin.XUIScrollRect, {}
      for group, names in pairs(spec) do
        for i, name in ipairs(names) do
          local v = E[group][name]
          out[#out + 1] = (v ~= nil and E[group].IntToEnum(i - 1) == v) and "ok" or (group .. "." .. name)
        end
      end
      return table.concat(out, " ")
    end
    result = enumcheck({
      FromHeadTail = {"None", "Head", "Tail"},
      RefreshTo = {"Top", "Bottom", "Custom", "Current", "DrawCurrent"},
      ScrollTo = {"None", "Top", "Bottom", "Line", "AnchorTop", "AnchorCenter", "AnchorBottom"},
    })
  )lua");
  // A mismatch puts "group.name" in place of "ok", so the failure names the entry. The order of
  // the words may vary, as pairs promises none.
  for (const std::string& w : Words(Global("result"))) EXPECT_EQ(w, "ok");
  // 3 + 5 + 7 names make 15. Without the count, an empty result would pass, because the loop above
  // would have nothing to compare.
  EXPECT_EQ(Words(Global("result")).size(), 15u);
  for (const char* ctor : {"OnItemDraw", "OnItemReturn", "OnItemReachHead", "OnItemReachTail", "OnCenterModeLateUpdate",
                           "OnCenterModeSelChange", "OnScrollLateUpdate"})
    EXPECT_EQ(Eval(std::string("type(Tovrin.XUIScrollRect.") + ctor + ")"), "function") << ctor;
  // The engine's layout classes in its UI module.
  const std::string ui = LuaBinder::ModulePath(7);
  // Checks presence alone, not the members: an absent class would read as "nil" instead of
  // "table".
  for (const char* cls : {"LayoutElement", "HorizontalLayoutGroup", "VerticalLayoutGroup", "GridLayoutGroup",
                          "ContentSizeFitter", "LayoutRebuilder", "LayoutUtility"})
    EXPECT_EQ(Eval("type(" + ui + "." + cls + ")"), "table") << cls;
  EXPECT_EQ(Eval(ui + ".ContentSizeFitter.FitMode.PreferredSize == " + ui + ".ContentSizeFitter.FitMode.IntToEnum(2)"),
            "true");
}

// Sets the callback and the total before the refresh, since the refresh is what draws. Ten items
// of 50 fill the 500 high view, so positions 0 to 9 are drawn, the tail position is 9, and the
// other 90 stay undrawn. Each noted item ends in "t" when it was added at the tail end. "item{42}"
// still yields 42, although that item is not among those drawn.
TEST_F(ScrollWraps, AScriptFillsAListAndHearsItsItemsWithTheirEnds) {
  XUIScrollRect* list = NewList();
  world.Step(0.1);
  state.DoString(R"lua(
    drawn = {}
    list.onItemDraw = function(rect, pos, from)
      drawn[#drawn + 1] = rect.name .. "@" .. pos .. (from == Tovrin.XUIScrollRect.FromHeadTail.Tail and "t" or "?")
    end
    list.dataTotalCount = 100
    list:DoRefreshToTarget(Tovrin.XUIScrollRect.RefreshTo.Top)
    result = drawn[1] .. " " .. drawn[10] .. " " .. #drawn .. " " .. list.dataPosTail .. " " .. list:GetDataPosByItemName("item{42}")
  )lua");
  EXPECT_EQ(Global("result"), "item{0}@0t item{9}@9t 10 9 42");
  // The native count must agree with the number of callbacks the script heard.
  EXPECT_EQ(list->GetInDrawItemCount(), 10);
}

TEST_F(ScrollWraps, AScriptListensToABar) {
  GameObject* go = GameObject::Create("bar");
  engine::RectTransform::Require(go);
  auto* bar = go->AddComponent<UScrollbar>();
  script::Push(L, static_cast<engine::Component*>(bar));
  lua_setglobal(L, "bar");
  state.DoString(R"lua(
    heard = {}
    local function listen(v) heard[#heard + 1] = string.format("%.2f", v) end
    bar.onValueChanged:AddListener(listen)
    bar.value = 0.25
    bar.onValueChanged:RemoveListener(listen)
    bar.value = 0.5
    result = table.concat(heard, " ") .. " " .. string.format("%.2f", bar.value)
  )lua");
  EXPECT_EQ(Global("result"), "0.25 0.50");
}

}  // namespace

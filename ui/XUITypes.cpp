/*
 * Registers UI component classes under their class names, each with a function that fills a new
 * component from its serialized fields. Every filler reads a field by its stored name and passes
 * the value to use when the field is absent, so data that leaves a field out still gives a
 * configured component. The scroll view's fields are read by one shared function, which the list's
 * filler calls before reading its own. Registration ends by handing over to the widget types, so a
 * single call covers both groups.
 */
#include "ui/XUITypes.h"

#include "engine/ComponentTypes.h"
#include "engine/SdfTextAssets.h"
#include "engine/SerializedFields.h"
#include "ui/NonRectangularButtonImage.h"
#include "ui/XUICanvasInWnd.h"
#include "ui/XUICanvasLayer.h"
#include "ui/XUICanvasRoot.h"
#include "ui/XUICanvasWnd.h"
#include "ui/XUIContentSizeFitter.h"
#include "ui/XUIHoleImage.h"
#include "ui/XUIHoleMask.h"
#include "ui/XUIImage.h"
#include "ui/XUIImgCropping.h"
#include "ui/XUIImgGradient.h"
#include "ui/XUIImgEmpty.h"
#include "ui/XUIInternally.h"
#include "ui/XUIRectRaycaster.h"
#include "ui/XUIRectTrans.h"
#include "ui/XUISVItemCenterScale.h"
#include "ui/XUIScrollRect.h"
#include "ui/XUISortingLayer.h"
#include "ui/XUIText.h"
#include "ui/XUIWidgetTypes.h"
#include "ui/UScrollRect.h"
#include "ui/UScrollbar.h"

namespace {

// The band is stored as the enum's number, so renumbering XSortingLayer would change the meaning
// of stored data. A missing field gives band 0.
XSortingLayer Band(const engine::SerializedFields& f, const char* name) {
  return static_cast<XSortingLayer>(f[name].AsInt(0));
}

// The scroll view's configuration, shared by the view and the list.
void ScrollRectFields(UScrollRect& v, const engine::SerializedFields& f) {
  using V = UScrollRect::ScrollbarVisibility;
  // The string keys are the names in the stored data. Renaming a member here is harmless to that
  // data, but changing a key makes the lookup miss and the fallback apply.
  v.isPrintXScroll = f["isPrintXScroll"].AsBool(false);
  v.m_Content = f["m_Content"].AsObject<engine::RectTransform>();
  // Both directions fall back to enabled, so data that leaves them out gives a view that scrolls
  // both ways.
  v.m_Horizontal = f["m_Horizontal"].AsBool(true);
  v.m_Vertical = f["m_Vertical"].AsBool(true);
  // Falls back to movement type 1, not to the zero that the scrollbar visibilities below use.
  v.m_MovementType = static_cast<UScrollRect::MovementType>(f["m_MovementType"].AsInt(1));
  v.m_Elasticity = f["m_Elasticity"].AsFloat(0.1f);
  v.m_Inertia = f["m_Inertia"].AsBool(true);
  v.m_DecelerationRate = f["m_DecelerationRate"].AsFloat(0.135f);
  v.m_ScrollSensitivity = f["m_ScrollSensitivity"].AsFloat(1);
  v.m_Viewport = f["m_Viewport"].AsObject<engine::RectTransform>();
  // The scrollbars are references to other components, whereas the visibility and spacing values
  // that follow are plain settings of this view.
  v.m_HorizontalScrollbar = f["m_HorizontalScrollbar"].AsObject<UScrollbar>();
  v.m_VerticalScrollbar = f["m_VerticalScrollbar"].AsObject<UScrollbar>();
  v.m_HorizontalScrollbarVisibility = static_cast<V>(f["m_HorizontalScrollbarVisibility"].AsInt(0));
  v.m_VerticalScrollbarVisibility = static_cast<V>(f["m_VerticalScrollbarVisibility"].AsInt(0));
  v.m_HorizontalScrollbarSpacing = f["m_HorizontalScrollbarSpacing"].AsFloat(0);
  v.m_VerticalScrollbarSpacing = f["m_VerticalScrollbarSpacing"].AsFloat(0);
}

}  // namespace

void XUITypes::Register() {
  using engine::ComponentTypes;
  using engine::SerializedFields;
  ComponentTypes::Register<XUICanvasRoot>("XUICanvasRoot", [](XUICanvasRoot& r, const SerializedFields& f) {
    // Entries that do not resolve to a layer are skipped, so the list holds no empty slots and may
    // be shorter than the stored array: three entries with an unresolved second one give two
    // layers, the third moving to index 1.
    for (const auto& v : f["uiCanvasList"].AsArray())
      if (auto layer = v.AsObject<XUICanvasLayer>()) r.uiCanvasList.emplace_back(layer);
  });
  // Has no fields to fill, but it must still be registered to be known by name, and the canvas
  // root above refers to it.
  ComponentTypes::Register<XUICanvasLayer>("XUICanvasLayer", {});
  ComponentTypes::Register<XUICanvasWnd>("XUICanvasWnd", [](XUICanvasWnd& w, const SerializedFields& f) {
    w.bOverrideSorting = f["bOverrideSorting"].AsBool(false);
  });
  ComponentTypes::Register<XUICanvasInWnd>("XUICanvasInWnd", [](XUICanvasInWnd& c, const SerializedFields& f) {
    // The band and the two order numbers are read as stored; no combined order is computed while
    // filling.
    c.sortingLayer = Band(f, "sortingLayer");
    c.sortOrderInWnd = f["sortOrderInWnd"].AsInt(0);
    c.sortingOrderId = f["sortingOrderId"].AsInt(0);
    // The window reference is assigned only when it resolves, so otherwise the component keeps the
    // value it was constructed with.
    if (auto wnd = f["uiCanvasWnd"].AsObject<XUICanvasWnd>()) c.uiCanvasWnd = engine::Ref<XUICanvasWnd>(wnd);
  });
  ComponentTypes::Register<XUISortingLayer>("XUISortingLayer", [](XUISortingLayer& s, const SerializedFields& f) {
    s.sortingLayer = Band(f, "sortingLayer");
    s.sortingOrderId = f["sortingOrderId"].AsInt(0);
    // This key differs from sortOrderInWnd, which XUICanvasInWnd uses, so the two components' data
    // cannot be swapped.
    s.sortingWndOrderId = f["sortingWndOrderId"].AsInt(0);
  });
  ComponentTypes::Register<XUIRectTrans>("XUIRectTrans", [](XUIRectTrans& t, const SerializedFields& f) {
    // A plain member here, while the graphics below go through set_raycastTarget; either way a
    // missing flag means that the component takes hits.
    t.raycastTarget = f["raycastTarget"].AsBool(true);
  });
  ComponentTypes::Register<XUIRectRaycaster>("XUIRectRaycaster", [](XUIRectRaycaster& r, const SerializedFields& f) {
    // Set through the setter, with true for data that does not store the flag.
    r.set_ignoreReversedRectTrans(f["ignoreReversedRectTrans"].AsBool(true));
  });
  ComponentTypes::Register<XUIImgEmpty>("XUIImgEmpty", [](XUIImgEmpty& g, const SerializedFields& f) {
    // Only the hit flag is read, as for the next type; a stored colour or sprite would be ignored
    // by both fillers.
    g.set_raycastTarget(f["raycastTarget"].AsBool(true));
  });
  ComponentTypes::Register<NonRectangularButtonImage>("NonRectangularButtonImage",
                                                      [](NonRectangularButtonImage& g, const SerializedFields& f) {
                                                        g.set_raycastTarget(f["raycastTarget"].AsBool(true));
                                                      });
  ComponentTypes::Register<XUIHoleImage>("XUIHoleImage", [](XUIHoleImage& i, const SerializedFields& f) {
    // White is the fallback because it multiplies the sprite's own colours by one and so leaves
    // them unchanged.
    i.set_color(f["color"].AsColor(engine::Color::white()));
    i.set_sprite(f["sprite"].AsAsset<engine::Sprite>());
    i.set_raycastTarget(f["raycastTarget"].AsBool(true));
  });
  ComponentTypes::Register<XUIImage>("XUIImage", [](XUIImage& i, const SerializedFields& f) {
    i.set_color(f["color"].AsColor(engine::Color::white()));
    // The sprite is an asset, so it is read with AsAsset, while references to scene components and
    // objects use AsObject.
    i.set_sprite(f["sprite"].AsAsset<engine::Sprite>());
    i.set_raycastTarget(f["raycastTarget"].AsBool(true));
  });
  ComponentTypes::Register<XUIImgGradient>("XUIImgGradient", [](XUIImgGradient& g, const SerializedFields& f) {
    // Reads the gradient's settings alone. A new serialized field of this class has to be added
    // here as well, or it stays at its constructed value.
    g.gradientColor = f["gradientColor"].AsColor(engine::Color::white());
    g.gradientRange = f["gradientRange"].AsFloat(0);
    g.gradientFactor = f["gradientFactor"].AsFloat(1);
    g.gradientOffset = f["gradientOffset"].AsVector4();
  });
  ComponentTypes::Register<XUIText>("XUIText", [](XUIText& t, const SerializedFields& f) {
    t.set_font(f["font"].AsAsset<engine::SdfFontAsset>());
    t.set_fontSize(f["fontSize"].AsFloat(36));
    t.set_color(f["color"].AsColor(engine::Color::white()));
    // Falls back to false, unlike the image types above, so a label without a stored flag does not
    // take hits meant for what lies behind it.
    t.set_raycastTarget(f["raycastTarget"].AsBool(false));
    t.set_text(f["text"].AsText());
  });
  ComponentTypes::Register<XUIImgCropping>(
      "XUIImgCropping", [](XUIImgCropping& c, const SerializedFields& f) {
        // The fallbacks here are the component's own current values, so the defaults live in the
        // class and need no second copy in this function. A missing size or colour leaves the
        // member as constructed.
        c.cropTexMaxSize = f["cropTexMaxSize"].AsInt(c.cropTexMaxSize);
        c.cropTexBgColor = f["cropTexBgColor"].AsColor(c.cropTexBgColor);
        c.cropLockWidth = f["cropLockWidth"].AsInt(c.cropLockWidth);
        c.cropLockHeight = f["cropLockHeight"].AsInt(c.cropLockHeight);
        c.uiShowBgColor = f["uiShowBgColor"].AsColor(c.uiShowBgColor);
      });
  ComponentTypes::Register<XUIHoleMask>("XUIHoleMask", [](XUIHoleMask& m, const SerializedFields& f) {
    // The mask's graphic is shown unless the data turns it off.
    m.set_showMaskGraphic(f["showMaskGraphic"].AsBool(true));
  });
  ComponentTypes::Register<XUIContentSizeFitter>("XUIContentSizeFitter",
                                                 [](XUIContentSizeFitter& c, const SerializedFields& f) {
                                                   using Fit = engine::ContentSizeFitter::FitMode;
                                                   c.maxWidthOrHeight = f["maxWidthOrHeight"].AsFloat(200);
                                                   // The keys carry the m_ prefix of the base fitter's
                                                   // fields, while maxWidthOrHeight belongs to this
                                                   // class and has none. Mode 0 is the fallback for
                                                   // both axes.
                                                   c.set_horizontalFit(static_cast<Fit>(f["m_HorizontalFit"].AsInt(0)));
                                                   c.set_verticalFit(static_cast<Fit>(f["m_VerticalFit"].AsInt(0)));
                                                 });
  ComponentTypes::Register<XUIInternally>("XUIInternally", [](XUIInternally& k, const SerializedFields& f) {
    // Both rectangles are plain references, and neither is checked here for being present.
    k.m_ContentRect = f["m_ContentRect"].AsObject<engine::RectTransform>();
    k.m_TargetRect = f["m_TargetRect"].AsObject<engine::RectTransform>();
  });
  ComponentTypes::Register<UScrollbar>("UScrollbar", [](UScrollbar& b, const SerializedFields& f) {
    b.set_interactable(f["m_Interactable"].AsBool(true));
    // The setter takes a raw pointer, hence the get() on the resolved reference; the scroll view's
    // members above take the resolved reference itself.
    b.set_handleRect(f["m_HandleRect"].AsObject<engine::RectTransform>().get());
    b.set_direction(static_cast<UScrollbar::Direction>(f["m_Direction"].AsInt(0)));
    // Filling must not look like a user moving the bar, so the value is set without raising the
    // change event.
    b.SetValueWithoutNotify(f["m_Value"].AsFloat(0));
    b.set_size(f["m_Size"].AsFloat(0.2f));
    b.set_numberOfSteps(f["m_NumberOfSteps"].AsInt(0));
  });
  // The shared function already has the filler's signature, so it is registered directly, without
  // a lambda.
  ComponentTypes::Register<UScrollRect>("UScrollRect", ScrollRectFields);
  ComponentTypes::Register<XUIScrollRect>("XUIScrollRect", [](XUIScrollRect& l, const SerializedFields& f) {
    // The list is also a scroll view, so the base settings are read first and a field added to the
    // shared function reaches both types.
    ScrollRectFields(l, f);
    l.itemTemplate = f["itemTemplate"].AsObject<engine::GameObject>();
    l.itemRoot = f["itemRoot"].AsObject<engine::GameObject>();
    l.csItemPool = f["csItemPool"].AsObject<XSimplePool>();
    l.dataTotalCount = f["dataTotalCount"].AsInt(0);
    l.dataViewColCount = f["dataViewColCount"].AsInt(0);
    l.elasticDragLimit = f["elasticDragLimit"].AsFloat(1);
    l.elasticDragRange = f["elasticDragRange"].AsFloat(1);
    l.itemOverflowRange = f["itemOverflowRange"].AsFloat(200);
    // The modes are stored as enum numbers. Note the differing fallbacks below: refreshScrollMode
    // uses 0 and scrollMode uses 1, although both have the same type.
    l.refreshMode = static_cast<XUIScrollRect::RefreshTo>(f["refreshMode"].AsInt(0));
    l.refreshCustom = f["refreshCustom"].AsInt(0);
    l.refreshScrollMode = static_cast<XUIScrollRect::ScrollTo>(f["refreshScrollMode"].AsInt(0));
    l.scrollMode = static_cast<XUIScrollRect::ScrollTo>(f["scrollMode"].AsInt(1));
    l.scrollCustom = f["scrollCustom"].AsInt(0);
    l.scrollSpeed = f["scrollSpeed"].AsFloat(1);
    l.scrollElasticStop = f["scrollElasticStop"].AsFloat(50);
    l.isUseFrameRate = f["isUseFrameRate"].AsBool(false);
    l.centerSingleLineMode = f["centerSingleLineMode"].AsBool(false);
    l.frameFillMode = f["frameFillMode"].AsBool(false);
    l._centerMode = f["_centerMode"].AsBool(false);
    l.centerDragNextItemRatio = f["centerDragNextItemRatio"].AsFloat(0);
    l.bMoveOne = f["bMoveOne"].AsBool(false);
    l.centerDragEndVelocity = f["centerDragEndVelocity"].AsFloat(200);
    l.IsHorizontal = f["IsHorizontal"].AsBool(false);
    // Stored under its underscored name, like _centerMode above, so the key must keep the
    // underscore.
    l._disableHV = f["_disableHV"].AsBool(false);
  });
  ComponentTypes::Register<XUISVItemCenterScale>("XUISVItemCenterScale",
                                                 [](XUISVItemCenterScale& s, const SerializedFields& f) {
                                                   // A scale of one on each axis leaves items at their
                                                   // normal size when the data gives none.
                                                   s.CenterScale = f["CenterScale"].AsVector3({1, 1, 1});
                                                   s.CenterScaleDistance = f["CenterScaleDistance"].AsFloat(100);
                                                 });
  // The remaining widgets have their own registration, reached only through this call here.
  XUIWidgetTypes::Register();
}

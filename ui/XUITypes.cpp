#include "ui/XUITypes.h"

#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "ui/NonRectangularButtonImage.h"
#include "ui/XUICanvasInWnd.h"
#include "ui/XUICanvasLayer.h"
#include "ui/XUICanvasRoot.h"
#include "ui/XUICanvasWnd.h"
#include "ui/XUIContentSizeFitter.h"
#include "ui/XUIHoleImage.h"
#include "ui/XUIHoleMask.h"
#include "ui/XUIImgEmpty.h"
#include "ui/XUIInternally.h"
#include "ui/XUIRectRaycaster.h"
#include "ui/XUIRectTrans.h"
#include "ui/XUISortingLayer.h"

namespace {

XSortingLayer Band(const engine::SerializedFields& f, const char* name) {
  return static_cast<XSortingLayer>(f[name].AsInt(0));
}

}  // namespace

void XUITypes::Register() {
  using engine::ComponentTypes;
  using engine::SerializedFields;
  ComponentTypes::Register<XUICanvasRoot>("XUICanvasRoot", [](XUICanvasRoot& r, const SerializedFields& f) {
    for (const auto& v : f["uiCanvasList"].AsArray())
      if (auto layer = v.AsObject<XUICanvasLayer>()) r.uiCanvasList.emplace_back(layer);
  });
  ComponentTypes::Register<XUICanvasLayer>("XUICanvasLayer", {});
  ComponentTypes::Register<XUICanvasWnd>("XUICanvasWnd", [](XUICanvasWnd& w, const SerializedFields& f) {
    w.bOverrideSorting = f["bOverrideSorting"].AsBool(false);
  });
  ComponentTypes::Register<XUICanvasInWnd>("XUICanvasInWnd", [](XUICanvasInWnd& c, const SerializedFields& f) {
    c.sortingLayer = Band(f, "sortingLayer");
    c.sortOrderInWnd = f["sortOrderInWnd"].AsInt(0);
    c.sortingOrderId = f["sortingOrderId"].AsInt(0);
    if (auto wnd = f["uiCanvasWnd"].AsObject<XUICanvasWnd>()) c.uiCanvasWnd = engine::Ref<XUICanvasWnd>(wnd);
  });
  ComponentTypes::Register<XUISortingLayer>("XUISortingLayer", [](XUISortingLayer& s, const SerializedFields& f) {
    s.sortingLayer = Band(f, "sortingLayer");
    s.sortingOrderId = f["sortingOrderId"].AsInt(0);
    s.sortingWndOrderId = f["sortingWndOrderId"].AsInt(0);
  });
  ComponentTypes::Register<XUIRectTrans>("XUIRectTrans", [](XUIRectTrans& t, const SerializedFields& f) {
    t.raycastTarget = f["raycastTarget"].AsBool(true);
  });
  ComponentTypes::Register<XUIRectRaycaster>("XUIRectRaycaster", [](XUIRectRaycaster& r, const SerializedFields& f) {
    r.set_ignoreReversedRectTrans(f["ignoreReversedRectTrans"].AsBool(true));
  });
  ComponentTypes::Register<XUIImgEmpty>("XUIImgEmpty", [](XUIImgEmpty& g, const SerializedFields& f) {
    g.set_raycastTarget(f["raycastTarget"].AsBool(true));
  });
  ComponentTypes::Register<NonRectangularButtonImage>("NonRectangularButtonImage",
                                                      [](NonRectangularButtonImage& g, const SerializedFields& f) {
                                                        g.set_raycastTarget(f["raycastTarget"].AsBool(true));
                                                      });
  ComponentTypes::Register<XUIHoleImage>("XUIHoleImage", [](XUIHoleImage& i, const SerializedFields& f) {
    i.set_color(f["color"].AsColor(engine::Color::white()));
    i.set_sprite(f["sprite"].AsAsset<engine::Sprite>());
    i.set_raycastTarget(f["raycastTarget"].AsBool(true));
  });
  ComponentTypes::Register<XUIHoleMask>("XUIHoleMask", [](XUIHoleMask& m, const SerializedFields& f) {
    m.set_showMaskGraphic(f["showMaskGraphic"].AsBool(true));
  });
  ComponentTypes::Register<XUIContentSizeFitter>("XUIContentSizeFitter",
                                                 [](XUIContentSizeFitter& c, const SerializedFields& f) {
                                                   using Fit = engine::ContentSizeFitter::FitMode;
                                                   c.maxWidthOrHeight = f["maxWidthOrHeight"].AsFloat(200);
                                                   c.set_horizontalFit(static_cast<Fit>(f["m_HorizontalFit"].AsInt(0)));
                                                   c.set_verticalFit(static_cast<Fit>(f["m_VerticalFit"].AsInt(0)));
                                                 });
  ComponentTypes::Register<XUIInternally>("XUIInternally", [](XUIInternally& k, const SerializedFields& f) {
    k.m_ContentRect = f["m_ContentRect"].AsObject<engine::RectTransform>();
    k.m_TargetRect = f["m_TargetRect"].AsObject<engine::RectTransform>();
  });
}

/*
 * Ties each widget class to the engine's type table: a class name goes in with a loader that turns
 * stored fields into member values. A loader gets a component and its serialized fields, looks
 * each field up by its stored key and, for numbers and flags, names the value to use by default.
 * Plain members are assigned directly, while the slider, toggle and scroll bar go through setters,
 * where the order of calls matters. The two text classes are registered only if their names are
 * still free.
 */
#include "ui/XUIWidgetTypes.h"

#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"
#include "ui/XUIChildScroll.h"
#include "ui/XUIClickListener.h"
#include "ui/XUIDrag.h"
#include "ui/XUIEventListener.h"
#include "ui/XUIRectMask2D.h"
#include "ui/XUIScrollBar.h"
#include "ui/XUIScrollItem.h"
#include "ui/XUIScrollRect.h"
#include "ui/XUISlider.h"
#include "ui/XUIStyle.h"
#include "ui/XUIStyleAuto.h"
#include "ui/XUIStyleFade.h"
#include "ui/XUITimer.h"
#include "ui/XUIToggle.h"

// The class names and field keys are a storage format, separate from the C++ names they happen to
// match. A member can be renamed freely, but changing a key makes data stored under the old key
// fall back to the default.
void XUIWidgetTypes::Register() {
  using engine::ComponentTypes;
  using engine::SerializedFields;
  ComponentTypes::Register<XUIClickListener>("XUIClickListener", [](XUIClickListener& l, const SerializedFields& f) {
    l.longPressRepeat = f["longPressRepeat"].AsBool(false);
    l.longPressThreshold = f["longPressThreshold"].AsFloat(0);
  });
  // The empty loader reads no fields, so the component keeps what its constructor set.
  ComponentTypes::Register<XUIEventListener>("XUIEventListener", {});
  ComponentTypes::Register<XUIStyle>("XUIStyle", [](XUIStyle& s, const SerializedFields& f) {
    // The stored integer is cast straight to the enum, here and for the other modes below. The
    // enumerators' numeric values are therefore part of the stored data, and reordering them would
    // change what existing data selects.
    s.clickStyle = static_cast<XUIStyle::XClickStyle>(f["clickStyle"].AsInt(1));
    s.clickScaleTime = f["clickScaleTime"].AsFloat(0.1f);
    s.clickScaleVal = f["clickScaleVal"].AsFloat(0.95f);
    s.clickBaseVal = f["clickBaseVal"].AsFloat(1);
    s.clickAudioKey = f["clickAudioKey"].AsString();
    s.clickAudioPos = f["clickAudioPos"].AsInt(1);
  });
  ComponentTypes::Register<XUIStyleAuto>("XUIStyleAuto", [](XUIStyleAuto& s, const SerializedFields& f) {
    // The key is spelled atuoStyle in the data as well, so the spelling has to stay.
    s.atuoStyle = static_cast<XUIStyleAuto::XAutoStyle>(f["atuoStyle"].AsInt(3));
    s.interval = f["interval"].AsFloat(1);
    s.waitTime = f["waitTime"].AsFloat(1);
    s.minVal = f["minVal"].AsFloat(0);
    s.maxVal = f["maxVal"].AsFloat(1);
  });
  ComponentTypes::Register<XUIStyleFade>("XUIStyleFade", [](XUIStyleFade& s, const SerializedFields& f) {
    s.alphaMin = f["alphaMin"].AsFloat(0.4f);
    s.alphaMax = f["alphaMax"].AsFloat(1);
    s.alphaTime = f["alphaTime"].AsFloat(0);
    s.alphaBaseVal = f["alphaBaseVal"].AsFloat(1);
    s.fadeTime = f["fadeTime"].AsFloat(1.5f);
  });
  ComponentTypes::Register<XUIDrag>("XUIDrag", [](XUIDrag& d, const SerializedFields& f) {
    d.rootParent = f["rootParent"].AsObject<engine::GameObject>();
    d.dragMode = static_cast<XUIDrag::DragMode>(f["dragMode"].AsInt(0));
    d.resetChildPivot = f["resetChildPivot"].AsBool(false);
    d.restriction = static_cast<XUIDrag::Restriction>(f["restriction"].AsInt(0));
  });
  ComponentTypes::Register<XUITimer>("XUITimer", [](XUITimer& t, const SerializedFields& f) {
    t.active = f["active"].AsBool(true);
    t.timerMode = static_cast<XUITimer::XUITimerMode>(f["timerMode"].AsInt(0));
    t.timerDuration = f["timerDuration"].AsFloat(1);
    t.tpText = f["tpText"].AsObject<XUIText>();
    t.tpImage = f["tpImage"].AsObject<engine::Image>();
    t.sceneSp = f["sceneSp"].AsObject<engine::SpriteRenderer>();
    t.sceneText = f["sceneText"].AsObject<XSceneText>();
  });
  ComponentTypes::Register<XUISlider>("XUISlider", [](XUISlider& s, const SerializedFields& f) {
    // Limits, whole-number setting and rects go in before the value, so that a stored 7 in a range
    // of 0 to 10 is applied under that range and not under the one the slider started with.
    s.set_minValue(f["m_MinValue"].AsFloat(0));
    s.set_maxValue(f["m_MaxValue"].AsFloat(1));
    s.set_wholeNumbers(f["m_WholeNumbers"].AsBool(false));
    s.set_handleRect(f["m_HandleRect"].AsObject<engine::RectTransform>().get());
    s.set_fillRect(f["m_FillRect"].AsObject<engine::RectTransform>().get());
    // Loading is not a user's change, so the value is set without notifying listeners.
    s.SetValueWithoutNotify(f["m_Value"].AsFloat(0));
  });
  ComponentTypes::Register<XUIToggle>("XUIToggle", [](XUIToggle& t, const SerializedFields& f) {
    t.SetIsOnWithoutNotify(f["m_IsOn"].AsBool(true));
  });
  ComponentTypes::Register<XUIScrollItem>("XUIScrollItem", [](XUIScrollItem& i, const SerializedFields& f) {
    i.scrollRect = f["scrollRect"].AsObject<XUIScrollRect>();
  });
  ComponentTypes::Register<XUIChildScroll>("XUIChildScroll", [](XUIChildScroll& c, const SerializedFields& f) {
    c.m_Content = f["m_Content"].AsObject<engine::RectTransform>();
    c.m_Viewport = f["m_Viewport"].AsObject<engine::RectTransform>();
    c.m_Horizontal = f["m_Horizontal"].AsBool(true);
    c.m_Vertical = f["m_Vertical"].AsBool(true);
    c.parentScrollObj = f["parentScrollObj"].AsObject<engine::GameObject>();
  });
  ComponentTypes::Register<XUIScrollBar>("XUIScrollBar", [](XUIScrollBar& b, const SerializedFields& f) {
    // Handle and direction are in place before value and size are applied to them.
    b.set_handleRect(f["m_HandleRect"].AsObject<engine::RectTransform>().get());
    b.set_direction(static_cast<UScrollbar::Direction>(f["m_Direction"].AsInt(0)));
    b.SetValueWithoutNotify(f["m_Value"].AsFloat(0));
    b.set_size(f["m_Size"].AsFloat(0.2f));
  });
  // The timer's texts, which scripts add by name too.
  if (!ComponentTypes::Find("XSceneText")) ComponentTypes::Register<XSceneText>("XSceneText", {});
  // Each name is checked by itself, so a registration made earlier stays in force and one text can
  // be added here while the other is already known.
  if (!ComponentTypes::Find("XUIText")) ComponentTypes::Register<XUIText>("XUIText", {});
  ComponentTypes::Register<XUIRectMask2D>("XUIRectMask2D", [](XUIRectMask2D& m, const SerializedFields& f) {
    m.IsUpdateBorder = f["IsUpdateBorder"].AsBool(false);
    m.maskMethod = static_cast<XUIRectMask2D::MaskMethod>(f["maskMethod"].AsInt(0));
    m.maskAmount = f["maskAmount"].AsFloat(1);
    m.maskClockwise = f["maskClockwise"].AsBool(false);
    m.maskRotate = f["maskRotate"].AsInt(0);
    m.radialCenterX = f["radialCenterX"].AsFloat(0.5f);
    m.radialCenterY = f["radialCenterY"].AsFloat(0.5f);
    m.radialRadius = f["radialRadius"].AsFloat(1);
  });
}

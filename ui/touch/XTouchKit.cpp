/*
 * Builds gestures in a fixed order: AddTouch registers a disabled recognizer and files its record
 * under the tag, then the handlers are subscribed, and the recognizer is enabled last. Each script
 * function goes both into the handler, which calls it, and into the record's list, from which
 * Dispose releases it. The records filed in gestureTagList are the handle for later work on a tag:
 * enabling goes through them to the recognizer, and deleting disposes them, which also takes the
 * recognizer out of the core.
 */
#include "ui/touch/XTouchKit.h"

#include <algorithm>
#include <exception>

#include "core/script/XLuaCallUtil.h"
#include "engine/Log.h"

namespace {

// Joins the two callbacks of one subscription into a single callable. The native one may be null
// and is then skipped.
struct GestureHandler {
  XTouchKit::CallbackPtr csFunc;
  script::LuaFunctionPtr luaFunc;

  void operator()(const std::shared_ptr<XTouchGesture>& gesture) const {
    if (csFunc) {
      // Caught separately, so that a failing native callback does not keep the script function
      // from running.
      try {
        (*csFunc)(gesture);
      } catch (const std::exception& e) {
        engine::Debug::LogException(e.what());
      }
    }
    try {
      XLuaCallUtil::CallFunction(false, luaFunc, gesture);
    } catch (const std::exception& e) {
      engine::Debug::LogException(e.what());
    }
  }
};

// Raised before each use, so the first key is 1 and several subscriptions by the same owner carry
// different keys.
std::uintptr_t gNextHandlerKey = 0;  // main thread only

}  // namespace

void XTouchKit::Subscribe(TKGestureEvent& event, const void* owner, CallbackPtr csFunc, LuaFunc luaFunc) {
  event.Add(TKGestureAction::Native(GestureHandler{std::move(csFunc), std::move(luaFunc)}, owner, ++gNextHandlerKey));
}

std::shared_ptr<TKTapRecognizer> XTouchKit::AddTouchTap(const std::string& touchTag, LuaFunc luaFunc,
                                                        CallbackPtr csFunc, LuaFunc luaFunc2, CallbackPtr csFunc2,
                                                        LuaFunc luaFunc3, CallbackPtr csFunc3) {
  auto tap = AddTouch<TKTapRecognizer>(touchTag);
  auto& record = *tap->touchGesture;
  // Holds pointers to the parameters, which live until the return, so the loop can move each
  // native callback out of its parameter.
  const std::pair<TKGestureEvent*, std::pair<LuaFunc*, CallbackPtr*>> subscriptions[] = {
      {&tap->gestureRecognizedEvent, {&luaFunc, &csFunc}},
      {&tap->gestureTouchLimitEvent, {&luaFunc2, &csFunc2}},
      {&tap->gestureTouchStartEvent, {&luaFunc3, &csFunc3}},
  };
  // A native callback without its script function is never subscribed.
  for (const auto& [event, funcs] : subscriptions) {
    LuaFunc& lua = *funcs.first;
    // With csFunc2 given but luaFunc2 null, for example, nothing is attached to
    // gestureTouchLimitEvent.
    if (!lua) continue;
    // The record gets its own copy, since Dispose can release only the functions on its list.
    record.AddLuaFunc(lua);
    Subscribe(*event, this, std::move(*funcs.second), lua);
  }
  tap->enabled = true;
  return tap;
}

std::shared_ptr<TKSwipeOnPanRecognizer> XTouchKit::AddTouchSwipeOnPan(const std::string& touchTag, LuaFunc luaFunc,
                                                                      CallbackPtr csFunc) {
  auto swipe = AddTouch<TKSwipeOnPanRecognizer>(touchTag);
  // Copied to the record first, because the next line moves luaFunc away. Unlike in AddTouchTap,
  // the subscription is made even when luaFunc is null.
  swipe->touchGesture->AddLuaFunc(luaFunc);
  Subscribe(swipe->gestureRecognizedEvent, this, std::move(csFunc), std::move(luaFunc));
  swipe->enabled = true;
  return swipe;
}

std::shared_ptr<TKSwipeRecognizer> XTouchKit::AddTouchSwipe(const std::string& touchTag, LuaFunc luaFunc,
                                                            CallbackPtr csFunc) {
  auto swipe = AddTouch<TKSwipeRecognizer>(touchTag);
  swipe->touchGesture->AddLuaFunc(luaFunc);
  Subscribe(swipe->gestureRecognizedEvent, this, std::move(csFunc), std::move(luaFunc));
  swipe->enabled = true;
  return swipe;
}

// Shared by the gestures with a running and a completing event. Both script functions go on the
// record's list, so one Dispose releases the pair. The template is private and defined here, so
// its instantiations belong in this source.
template <class T>
std::shared_ptr<T> XTouchKit::AddTwoEvents(const std::string& touchTag, LuaFunc luaFunc, LuaFunc luaFuncEnd,
                                           CallbackPtr csFunc, CallbackPtr csFuncEnd) {
  auto recognizer = AddTouch<T>(touchTag);
  recognizer->touchGesture->AddLuaFunc(luaFunc);
  recognizer->touchGesture->AddLuaFunc(luaFuncEnd);
  Subscribe(recognizer->gestureRecognizedEvent, this, std::move(csFunc), std::move(luaFunc));
  Subscribe(recognizer->gestureCompleteEvent, this, std::move(csFuncEnd), std::move(luaFuncEnd));
  recognizer->enabled = true;
  return recognizer;
}

std::shared_ptr<TKPanRecognizer> XTouchKit::AddTouchPan(const std::string& touchTag, LuaFunc luaFunc,
                                                        LuaFunc luaFuncEnd, CallbackPtr csFunc,
                                                        CallbackPtr csFuncEnd) {
  return AddTwoEvents<TKPanRecognizer>(touchTag, std::move(luaFunc), std::move(luaFuncEnd), std::move(csFunc),
                                       std::move(csFuncEnd));
}

std::shared_ptr<TKPinchRecognizer> XTouchKit::AddTouchPinch(const std::string& touchTag, LuaFunc luaFunc,
                                                            LuaFunc luaFuncEnd, CallbackPtr csFunc,
                                                            CallbackPtr csFuncEnd) {
  return AddTwoEvents<TKPinchRecognizer>(touchTag, std::move(luaFunc), std::move(luaFuncEnd), std::move(csFunc),
                                         std::move(csFuncEnd));
}

std::shared_ptr<TKLongPressRecognizer> XTouchKit::AddLongPress(const std::string& touchTag, LuaFunc luaFunc,
                                                               LuaFunc luaFuncEnd, CallbackPtr csFunc,
                                                               CallbackPtr csFuncEnd) {
  return AddTwoEvents<TKLongPressRecognizer>(touchTag, std::move(luaFunc), std::move(luaFuncEnd), std::move(csFunc),
                                             std::move(csFuncEnd));
}

std::shared_ptr<TKScreenEdgePan> XTouchKit::AddEdgePan(const std::string& touchTag, LuaFunc luaFunc,
                                                       LuaFunc luaFuncEnd, CallbackPtr csFunc, CallbackPtr csFuncEnd) {
  return AddTwoEvents<TKScreenEdgePan>(touchTag, std::move(luaFunc), std::move(luaFuncEnd), std::move(csFunc),
                                       std::move(csFuncEnd));
}

void XTouchKit::DelTouchTagList(const std::string& tag) {
  auto it = gestureTagList.find(tag);
  if (it != gestureTagList.end())
    for (const auto& record : it->second) record->Dispose();
  // Erases by key, which does nothing for an unknown tag and does not depend on the iterator after
  // the Dispose calls. A record still held elsewhere lives on, disposed.
  gestureTagList.erase(tag);
}

// Counts the gestures filed under the tag, not fingers on the screen. A record disposed on its own
// still counts, since Dispose does not unfile it.
int XTouchKit::GetTouchCountByTag(const std::string& tag) const {
  auto it = gestureTagList.find(tag);
  return it == gestureTagList.end() ? 0 : static_cast<int>(it->second.size());
}

// The index is the order of adding under the tag, from 0. With two gestures filed, index 2 is
// ignored, as are negative values and unknown tags.
void XTouchKit::EnableTouchByTagAndIndex(const std::string& tag, int index, bool b) {
  auto it = gestureTagList.find(tag);
  if (it == gestureTagList.end() || index < 0 || index >= static_cast<int>(it->second.size())) return;
  it->second[static_cast<std::size_t>(index)]->Enable(b);
}

void XTouchKit::EnableTouchTagList(const std::string& tag, bool b) {
  auto it = gestureTagList.find(tag);
  if (it == gestureTagList.end()) return;
  // Disposed records in the list are unaffected, as they no longer refer to a recognizer.
  for (const auto& record : it->second) record->Enable(b);
}

void XTouchKit::DestroyAllTouches() {
  // The map is moved to a local first, so anything that changes gestureTagList during the Dispose
  // calls cannot disturb the loop. The clear makes the member certainly empty, which a move alone
  // does not promise.
  auto tags = std::move(gestureTagList);
  gestureTagList.clear();
  for (const auto& [tag, records] : tags)
    for (const auto& record : records) record->Dispose();
  // Also drops recognizers that were added to the core directly rather than through this
  // component.
  TouchKit::removeAllGestureRecognizers();
}

void XTouchKit::AddCameraIgnore(engine::Camera* camera) {
  engine::Ref<engine::Camera> ref(camera);
  // Keeps each camera in the list at most once, which is why RemoveCameraIgnore needs to erase
  // only the first match.
  for (const auto& c : cameraIgnoreList)
    if (c.SameAs(ref)) return;
  cameraIgnoreList.push_back(ref);
}

void XTouchKit::RemoveCameraIgnore(engine::Camera* camera) {
  engine::Ref<engine::Camera> ref(camera);
  auto it = std::find_if(cameraIgnoreList.begin(), cameraIgnoreList.end(), [&](const auto& c) { return c.SameAs(ref); });
  if (it != cameraIgnoreList.end()) cameraIgnoreList.erase(it);
}

void XTouchKit::OnDestroy() { DestroyAllTouches(); }

#pragma once
// XTouchKit: the scripts' gesture interface. It adds a gesture under a tag with the script
// functions (and native callbacks) to run when it fires, files its record under the tag, and
// enables, disables or deletes all gestures of a tag at once. Destroying the component disposes
// everything it added and empties the gesture core. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/script/ScriptDelegate.h"
#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "ui/touch/TKLongPressRecognizer.h"
#include "ui/touch/TKPanRecognizer.h"
#include "ui/touch/TKPinchRecognizer.h"
#include "ui/touch/TKSwipeOnPanRecognizer.h"
#include "ui/touch/TKSwipeRecognizer.h"
#include "ui/touch/TKTapRecognizer.h"
#include "ui/touch/TouchKit.h"
#include "ui/touch/XTouchGesture.h"

class XTouchKit : public engine::MonoBehaviour {
 public:
  struct XTouchCallbackTag;
  using XTouchCallback = script::Delegate<void(const std::shared_ptr<XTouchGesture>& gesture), XTouchCallbackTag>;
  using CallbackPtr = script::Callback<XTouchCallback>;
  using LuaFunc = script::LuaFunctionPtr;

  std::vector<engine::Ref<engine::Camera>> cameraIgnoreList;
  std::map<std::string, std::vector<std::shared_ptr<XTouchGesture>>> gestureTagList;

  static bool IsPrintTouchLog() { return TouchKit::IsPrintTouchLog(); }
  static void set_IsPrintTouchLog(bool print) { TouchKit::set_IsPrintTouchLog(print); }

  std::shared_ptr<TKTapRecognizer> AddTouchTap(const std::string& touchTag, LuaFunc luaFunc = nullptr,
                                               CallbackPtr csFunc = nullptr, LuaFunc luaFunc2 = nullptr,
                                               CallbackPtr csFunc2 = nullptr, LuaFunc luaFunc3 = nullptr,
                                               CallbackPtr csFunc3 = nullptr);
  std::shared_ptr<TKSwipeOnPanRecognizer> AddTouchSwipeOnPan(const std::string& touchTag, LuaFunc luaFunc,
                                                             CallbackPtr csFunc = nullptr);
  std::shared_ptr<TKSwipeRecognizer> AddTouchSwipe(const std::string& touchTag, LuaFunc luaFunc,
                                                   CallbackPtr csFunc = nullptr);
  std::shared_ptr<TKPanRecognizer> AddTouchPan(const std::string& touchTag, LuaFunc luaFunc, LuaFunc luaFuncEnd,
                                               CallbackPtr csFunc = nullptr, CallbackPtr csFuncEnd = nullptr);
  std::shared_ptr<TKPinchRecognizer> AddTouchPinch(const std::string& touchTag, LuaFunc luaFunc, LuaFunc luaFuncEnd,
                                                   CallbackPtr csFunc = nullptr, CallbackPtr csFuncEnd = nullptr);
  std::shared_ptr<TKLongPressRecognizer> AddLongPress(const std::string& touchTag, LuaFunc luaFunc,
                                                      LuaFunc luaFuncEnd, CallbackPtr csFunc = nullptr,
                                                      CallbackPtr csFuncEnd = nullptr);
  std::shared_ptr<TKScreenEdgePan> AddEdgePan(const std::string& touchTag, LuaFunc luaFunc, LuaFunc luaFuncEnd,
                                              CallbackPtr csFunc = nullptr, CallbackPtr csFuncEnd = nullptr);

  // A new recognizer, registered with the core while still disabled and filed under the tag.
  template <class T>
  std::shared_ptr<T> AddTouch(const std::string& tag) {
    auto recognizer = TKAbstractGestureRecognizer::Make<T>();
    recognizer->enabled = false;
    TouchKit::addGestureRecognizer(recognizer);
    recognizer->touchGesture->touchTag = tag;
    gestureTagList[tag].push_back(recognizer->touchGesture);
    return recognizer;
  }

  void DelTouchTagList(const std::string& tag);
  int GetTouchCountByTag(const std::string& tag) const;
  void EnableTouchByTagAndIndex(const std::string& tag, int index, bool b);
  void EnableTouchTagList(const std::string& tag, bool b);
  void DestroyAllTouches();

  void AddCameraIgnore(engine::Camera* camera);
  void RemoveCameraIgnore(engine::Camera* camera);
  void IsCameraIgnore() {}

  // The handler that an add operation subscribes: the native callback first, then the script
  // function with the record; each is contained at its call.
  static void Subscribe(TKGestureEvent& event, const void* owner, CallbackPtr csFunc, LuaFunc luaFunc);

 protected:
  void OnDestroy() override;

 private:
  template <class T>
  std::shared_ptr<T> AddTwoEvents(const std::string& touchTag, LuaFunc luaFunc, LuaFunc luaFuncEnd,
                                  CallbackPtr csFunc, CallbackPtr csFuncEnd);
};

/*
 * Turns touches or the mouse into pointer events, one record per pointer. Each pointer takes the
 * same path: fetch the record, update position and delta, raycast, then handle press and release,
 * hover and drag, all reading the hit stored in the record; a finger that lifts skips the last two
 * steps. The press fills in the press, click and drag fields that later frames and the release
 * depend on, so this order matters. Handlers may destroy objects or disable the module, so objects
 * are kept as handles and looked up again after calls out.
 */
#include "engine/ui/PointerInputModule.h"

#include <algorithm>

#include "engine/Time.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {

// Two presses of one handler this close together count as a double click.
constexpr float kDoubleClickSeconds = 0.3f;

// The first ancestor of a that is also on b's chain is the deepest one they share: for
// Panel/List/Item and Panel/Button it is Panel. If a is itself an ancestor of b, the result is a.
// Objects in separate trees give null.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  for (GameObject* x = a; x; x = x->parentObject())
    for (GameObject* y = b; y; y = y->parentObject())
      if (x == y) return x;
  return nullptr;
}

}  // namespace

// The created flag tells the caller that there is no earlier position to measure a delta from. The
// result is a shared copy, because the list may grow or be emptied while the caller still uses the
// record.
std::shared_ptr<PointerEventData> PointerInputModule::GetPointerData(int id, bool& created) {
  for (auto& [pid, data] : mPointers) {
    if (pid == id) {
      created = false;
      return data;
    }
  }
  created = true;
  mPointers.emplace_back(id, std::make_shared<PointerEventData>(eventSystem()));
  mPointers.back().second->pointerId = id;
  return mPointers.back().second;
}

// The result is borrowed: the record can go when the finger lifts or the module is disabled, so
// don't keep it across frames.
PointerEventData* PointerInputModule::GetLastPointerEventData(int id) const {
  for (const auto& [pid, data] : mPointers)
    if (pid == id) return data.get();
  return nullptr;
}

void PointerInputModule::RemovePointerData(int id) {
  std::erase_if(mPointers, [id](const auto& p) { return p.first == id; });
}

bool PointerInputModule::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* data = GetLastPointerEventData(pointerId);
  return data && data->pointerEnter.Get() != nullptr;
}

void PointerInputModule::Raycast(PointerEventData& data) {
  EventSystem* es = eventSystem();
  if (!es) {
    // Without this the hit of an earlier frame would stay in the record and receive events.
    data.pointerCurrentRaycast.Clear();
    return;
  }
  es->RaycastAll(data, mRaycastResults);
  // The first hit with an object; the rest are dropped.
  data.pointerCurrentRaycast.Clear();
  for (const RaycastResult& r : mRaycastResults) {
    if (r.gameObject.Get()) {
      data.pointerCurrentRaycast = r;
      break;
    }
  }
  mRaycastResults.clear();
}

void PointerInputModule::Process() {
  auto keep = shared_from_this();  // a handler may destroy the module
  if (!ProcessTouchEvents() && isActiveAndEnabled()) ProcessMouseEvent();
}

bool PointerInputModule::ProcessTouchEvents() {
  const std::vector<Touch>& touches = Input::touches();
  // Copied: a handler may inject input, which changes only the next frame's list, but the list
  // is read across calls out.
  for (std::size_t i = 0; i < touches.size(); ++i) {
    const Touch touch = touches[i];
    bool created = false;
    const std::shared_ptr<PointerEventData> data = GetPointerData(touch.fingerId, created);
    data->Reset();
    // A finger first seen in a later phase than Began, such as one already down when the module
    // took over, is still treated as a press.
    const bool pressed = created || touch.phase == TouchPhase::Began;
    const bool released = touch.phase == TouchPhase::Canceled || touch.phase == TouchPhase::Ended;
    if (created) data->position = touch.position;
    // Must come before the position is overwritten: from (100, 50) to (110, 50) the delta is (10,
    // 0), and a new press gives zero.
    data->delta = pressed ? Vector2() : touch.position - data->position;
    data->position = touch.position;
    data->button = PointerEventData::InputButton::Left;
    if (touch.phase == TouchPhase::Canceled) {
      // With no hit, the release finds nothing to click or drop on, while pointer up and end drag
      // still go to the objects recorded at the press.
      data->pointerCurrentRaycast.Clear();
    } else {
      Raycast(*data);
    }
    ProcessPress(*data, pressed, released, true);
    if (!released) {
      ProcessMove(*data);
      ProcessDrag(*data);
    } else {
      RemovePointerData(touch.fingerId);
    }
    // OnDisable has already dropped the records, so going on would create new ones for the
    // remaining fingers. Returning true also keeps the mouse from being processed this frame.
    if (!isActiveAndEnabled() || IsDestroyed()) return true;  // a handler switched the module off
  }
  return !touches.empty();
}

void PointerInputModule::ProcessMouseEvent() {
  bool created = false;
  const std::shared_ptr<PointerEventData> data = GetPointerData(kMouseLeftId, created);
  data->Reset();
  const Vector3 mouse = Input::mousePosition();
  const Vector2 position(mouse.x, mouse.y);
  // On first sight the last position is set to the current one, so the pointer does not seem to
  // jump in from the default position.
  if (created || !mMouseSeen) mLastMousePosition = position;
  mMouseSeen = true;
  data->delta = position - mLastMousePosition;
  data->position = position;
  mLastMousePosition = position;
  data->scrollDelta = {0, Input::GetAxis("Mouse ScrollWheel")};
  data->button = PointerEventData::InputButton::Left;
  Raycast(*data);
  // Down and up can both be true in one frame; ProcessPress then runs the whole press and release
  // in order.
  ProcessPress(*data, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), false);
  ProcessMove(*data);
  ProcessDrag(*data);
  if (data->IsScrolling()) {
    GameObject* handler =
        ExecuteEvents::GetEventHandler<IScrollHandler>(data->pointerCurrentRaycast.gameObject.Get());
    ExecuteEvents::ExecuteHierarchy(handler, *data, ExecuteEvents::scrollHandler);
  }
}

// Press is handled before release, so both in one call still make a full click. The object under
// the pointer is kept as a handle because any of the calls below may destroy it.
void PointerInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch) {
  GameObject* currentOverGo = data.pointerCurrentRaycast.gameObject.Get();
  Ref<GameObject> over(currentOverGo);
  if (pressed) {
    data.eligibleForClick = true;
    // The way the pointer came to the press point must not count as drag movement.
    data.delta = {};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // Pressing anything whose select handler is not the current selection clears that selection;
    // selecting the new object is not done here.
    if (EventSystem* es = eventSystem();
        es && ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo) != es->currentSelectedGameObject())
      es->SetSelectedGameObject(nullptr, &data);
    // Enter is sent before down, which matters for a finger that had no hover before it touched.
    if (data.pointerEnter.Get() != over.Get()) {
      HandlePointerExitAndEnter(data, over.Get());
      data.pointerEnter = over;
    }
    GameObject* newPressed = ExecuteEvents::ExecuteHierarchy(over.Get(), data, ExecuteEvents::pointerDownHandler);
    if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.Get());
    const float time = Time::unscaledTime();
    // The time is measured from press to press: presses on one object at 10.0 and 10.2 give counts
    // 1 and 2, and a third at 10.6 starts again at 1, since 0.4 is not below 0.3.
    if (newPressed && newPressed == data.lastPress.Get()) {
      data.clickCount = time - data.clickTime < kDoubleClickSeconds ? data.clickCount + 1 : 1;
    } else {
      data.clickCount = 1;
    }
    // Set after the down call, so a down handler does not find its own object here yet.
    data.pointerPress = Ref<GameObject>(newPressed);
    data.rawPointerPress = over;
    data.clickTime = time;
    // Chosen once at the press: later frames drag this object whatever lies under the pointer
    // then.
    data.pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(over.Get()));
    if (GameObject* drag = data.pointerDrag.Get())
      ExecuteEvents::Execute(drag, data, ExecuteEvents::initializePotentialDrag);
  }
  if (released) {
    if (GameObject* press = data.pointerPress.Get())
      ExecuteEvents::Execute(press, data, ExecuteEvents::pointerUpHandler);
    // Press and release may hit different children: a press on a button's label and a release on
    // its icon both resolve to the button and click it.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over.Get());
    // Looked up again, since the up handler may have destroyed it.
    GameObject* press = data.pointerPress.Get();
    if (press && press == clickHandler && data.eligibleForClick) {
      ExecuteEvents::Execute(press, data, ExecuteEvents::pointerClickHandler);
    } else if (data.pointerDrag.Get() && data.dragging) {
      ExecuteEvents::ExecuteHierarchy(over.Get(), data, ExecuteEvents::dropHandler);
    }
    // The next press compares against this for its click count. The mouse's record is not removed
    // at release, so the value lasts between clicks.
    if (GameObject* p = data.pointerPress.Get()) data.lastPress = Ref<GameObject>(p);
    data.eligibleForClick = false;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    // The end-drag handler runs while dragging and pointerDrag are still set; both are cleared
    // only afterwards.
    if (GameObject* drag = data.pointerDrag.Get(); drag && data.dragging)
      ExecuteEvents::Execute(drag, data, ExecuteEvents::endDragHandler);
    data.dragging = false;
    data.pointerDrag.Reset();
    if (isTouch) {
      // A finger that lifts leaves what it was over.
      HandlePointerExitAndEnter(data, nullptr);
    } else if (over.Get() != data.pointerEnter.Get()) {
      HandlePointerExitAndEnter(data, nullptr);
      HandlePointerExitAndEnter(data, over.Get());
    }
  }
}

void PointerInputModule::ProcessMove(PointerEventData& data) {
  HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.Get());
}

void PointerInputModule::ProcessDrag(PointerEventData& data) {
  if (!data.IsPointerMoving() || !data.pointerDrag.Get()) return;
  if (!data.dragging) {
    const EventSystem* es = eventSystem();
    const float threshold = es ? static_cast<float>(es->pixelDragThreshold()) : 0.0f;
    // Squares are compared to avoid a root: with a threshold of 10, a move of (6, 8) gives 36 + 64
    // = 100 and starts the drag. Without an event system the threshold is 0.
    if (!data.useDragThreshold || (data.pressPosition - data.position).sqrMagnitude() >= threshold * threshold) {
      // A drag that begins rules out the click of this press.
      data.eligibleForClick = false;
      ExecuteEvents::Execute(data.pointerDrag.Get(), data, ExecuteEvents::beginDragHandler);
      // Set after the begin call; the first drag event then follows in the same frame.
      data.dragging = true;
    }
  }
  if (!data.dragging) return;
  GameObject* press = data.pointerPress.Get();
  // When the drag belongs to another object, such as a scroll view around a button, the pressed
  // object gets its up now and is forgotten, so the release sends it neither a second up nor a
  // click.
  if (press && press != data.pointerDrag.Get()) {
    ExecuteEvents::Execute(press, data, ExecuteEvents::pointerUpHandler);
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
  }
  if (GameObject* drag = data.pointerDrag.Get()) ExecuteEvents::Execute(drag, data, ExecuteEvents::dragHandler);
}

// Going from Panel/List/Item to Panel/Button sends exit to Item and List and enter to Button,
// while Panel gets neither because the pointer stays inside it.
void PointerInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget) {
  Ref<GameObject> target(newEnterTarget);
  // If the old object was destroyed there is no parent chain left to walk, so the exits go to the
  // recorded hovered list instead. The list is moved out first, since a handler may change it.
  if (!newEnterTarget || !data.pointerEnter.Get()) {
    const auto hovered = std::move(data.hovered);
    data.hovered.clear();
    for (const auto& h : hovered)
      if (GameObject* go = h.Get()) ExecuteEvents::Execute(go, data, ExecuteEvents::pointerExitHandler);
    if (!target.Get()) {
      data.pointerEnter.Reset();
      return;
    }
  }
  if (data.pointerEnter.Get() == target.Get()) return;
  GameObject* commonRoot = FindCommonRoot(data.pointerEnter.Get(), target.Get());
  Ref<GameObject> common(commonRoot);
  if (GameObject* left = data.pointerEnter.Get()) {
    // Exits from the object it left up to the common root, each handle kept across the calls.
    std::vector<Ref<GameObject>> chain;
    for (GameObject* go = left; go && go != commonRoot; go = go->parentObject()) chain.emplace_back(go);
    for (const auto& ref : chain) {
      if (GameObject* go = ref.Get()) ExecuteEvents::Execute(go, data, ExecuteEvents::pointerExitHandler);
      std::erase_if(data.hovered, [&ref](const Ref<GameObject>& h) { return h.SameAs(ref); });
    }
  }
  // Set before the enter calls, so their handlers read the new target.
  data.pointerEnter = target;
  if (!target.Get()) return;
  std::vector<Ref<GameObject>> chain;
  // The common root is read through its handle again, because an exit handler may have destroyed
  // it; the walk then runs to the top.
  for (GameObject* go = target.Get(); go && go != common.Get(); go = go->parentObject()) chain.emplace_back(go);
  for (const auto& ref : chain) {
    if (GameObject* go = ref.Get()) {
      ExecuteEvents::Execute(go, data, ExecuteEvents::pointerEnterHandler);
      data.hovered.push_back(ref);
    }
  }
}

void PointerInputModule::ClearPointers() {
  // The list is emptied before any exit goes out, so a handler that calls back in does not change
  // the list being walked.
  auto pointers = std::move(mPointers);
  mPointers.clear();
  for (auto& [id, data] : pointers) HandlePointerExitAndEnter(*data, nullptr);
  mMouseSeen = false;
}

void PointerInputModule::OnDisable() { ClearPointers(); }

}  // namespace engine

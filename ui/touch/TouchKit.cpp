/*
 * Copies the frame's touches into one reused record per finger and offers the live records to the
 * recognizers in list order, emptying the live list when the pass ends. On the first frame without
 * touches after some were seen, records still in progress are offered once more as Ended. Adding a
 * recognizer or setting a scale searches the scene for the component if none is remembered, while
 * removing recognizers and updateTouches act only on one already found. The runtime scale is
 * worked out when the component is found and when set_designTimeResolution is called, not when the
 * screen size changes.
 */
#include "ui/touch/TouchKit.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "foundation/XLog.h"
#include "ui/touch/TKAbstractGestureRecognizer.h"
#include "ui/touch/XTouch.h"

namespace {

// The first TouchKit on an active object of a loaded scene.
TouchKit* FindInScene() {
  engine::World* world = engine::World::Current();
  if (!world) return nullptr;
  for (engine::World::SceneData* scene : world->Scenes())
    for (const auto& root : scene->roots)
      if (TouchKit* kit = root->GetComponentInChildren<TouchKit>(false)) return kit;
  return nullptr;
}

}  // namespace

TouchKit::TouchKit() {
  _gestureRecognizers.reserve(2);
  _liveTouches.reserve(2);
}

TouchKit::~TouchKit() = default;

TouchKit* TouchKit::instance() {
  if (TouchKit* kit = gInstance.Get()) return kit;
  TouchKit* kit = FindInScene();
  if (!kit) return nullptr;
  // Remembered before the set-up below, because both set-up methods call instance() themselves and
  // would otherwise search and set up again without end.
  gInstance = engine::Ref<TouchKit>(kit);
  kit->printTouchLog = false;
  // Stays (1, 1) unless cameraUI is an orthographic camera.
  kit->pixelsToMotorUnitsMultiplier = {1, 1};
  if (engine::Camera* camera = kit->cameraUI.Get(); camera && camera->orthographic())
    setupPixelsToMotorUnitsMultiplierWithCamera(camera);
  kit->setupRuntimeScale();
  return kit;
}

bool TouchKit::IsPrintTouchLog() {
  TouchKit* kit = instance();
  return kit && kit->printTouchLog;
}

void TouchKit::set_IsPrintTouchLog(bool print) {
  if (TouchKit* kit = instance()) kit->printTouchLog = print;
}

void TouchKit::set_designTimeResolution(engine::Vector2 size) {
  _designTimeResolution = size;
  setupRuntimeScale();
}

// Reads this component's settings; the result always goes to the instance.
void TouchKit::setupRuntimeScale() {
  TouchKit* kit = instance();
  if (!kit) return;
  // A 1280x960 screen with the default 320x180 design gives (4, 5.33), and the distance modifier
  // is the mean of the two, 4.67. Both design components are divisors and must not be zero.
  engine::Vector2 scale(static_cast<float>(engine::Screen::width()) / _designTimeResolution.x,
                        static_cast<float>(engine::Screen::height()) / _designTimeResolution.y);
  kit->runtimeScaleModifier = scale;
  kit->runtimeDistanceModifier = (scale.x + scale.y) * 0.5f;
  if (!autoScaleRectsAndDistances) {
    kit->runtimeScaleModifier = {1, 1};
    kit->runtimeDistanceModifier = 1;
  }
}

float TouchKit::ScreenPixelsPerCm() {
  float dpi = engine::Screen::dpi();
  // A 254-dpi screen gives 100 pixels per centimetre.
  return dpi > 0 ? dpi / inchesToCentimeters : 62.992126f;
}

void TouchKit::setupPixelsToMotorUnitsMultiplierWithCamera(engine::Camera* camera) {
  if (!camera || !camera->orthographic()) {
    engine::Debug::LogError("Attempting to setup motor pixel-to-units modifier with a non-orthographic camera");
    return;
  }
  TouchKit* kit = instance();
  if (!kit) return;
  // orthographicSize is half the height of the view in world units, hence the doubling. With size
  // 5 and aspect 16:9 on a 1920x1080 screen the view is 17.78 by 10 units, about 0.00926 units per
  // pixel on both axes.
  float size = camera->orthographicSize() * 2;
  kit->pixelsToMotorUnitsMultiplier = {camera->aspect() * size / static_cast<float>(engine::Screen::width()),
                                       size / static_cast<float>(engine::Screen::height())};
}

std::string TouchKit::FormatScreenMultiplier() const {
  return "dpi | " + tk::Text(engine::Screen::dpi()) + " | screenPixelsPerCm | " + tk::Text(ScreenPixelsPerCm()) +
         " | pixelsToUnitsMul | " + tk::Text(pixelsToMotorUnitsMultiplier) + " | scaleMul | " +
         tk::Text(runtimeScaleModifier) + " | distanceMul | " + tk::Text(runtimeDistanceModifier);
}

void TouchKit::updateTouches(int fromInt) {
  // Works on gInstance without a scene search, so it has no effect until some call to instance()
  // has found the component. fromInt is passed along but not used.
  if (TouchKit* kit = gInstance.Get()) kit->internalUpdateTouches(fromInt);
}

void TouchKit::addGestureRecognizer(const std::shared_ptr<TKAbstractGestureRecognizer>& recognizer) {
  TouchKit* kit = instance();
  if (!kit) {
    XLog::LogError("TouchKit | no TouchKit in the scene: the gesture recognizer is not added");
    return;
  }
  if (!recognizer) return;
  auto& list = kit->_gestureRecognizers;
  list.push_back(recognizer);
  // A zero zIndex is simply appended. Any other value re-sorts the whole list, highest first; the
  // reversal also flips the order among equals. Adding C with zIndex 5 to [A, B], both 0, gives
  // [C, B, A], and a further D with 0 goes last.
  if (recognizer->zIndex != 0) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->zIndex < b->zIndex; });
    std::reverse(list.begin(), list.end());
  }
}

void TouchKit::removeGestureRecognizer(const std::shared_ptr<TKAbstractGestureRecognizer>& recognizer) {
  TouchKit* kit = gInstance.Get();
  if (!kit || !recognizer) return;
  auto& list = kit->_gestureRecognizers;
  auto it = std::find(list.begin(), list.end(), recognizer);
  if (it == list.end()) {
    engine::Debug::LogError("Trying to remove gesture recognizer that has not been added: " + recognizer->ToString());
    return;
  }
  recognizer->reset();
  // reset may not change the list, but look again rather than trust the iterator
  it = std::find(list.begin(), list.end(), recognizer);
  if (it != list.end()) list.erase(it);
}

void TouchKit::removeAllGestureRecognizers() {
  // Unlike a single removal, this drops the recognizers without calling reset() on them.
  if (TouchKit* kit = gInstance.Get()) kit->_gestureRecognizers.clear();
}

void TouchKit::Update() {
  if (shouldAutoUpdateTouches) internalUpdateTouches();
}

void TouchKit::OnApplicationQuit() {
  if (gInstance.Get() == this) gInstance.Reset();
}

void TouchKit::OnDestroy() {
  // Destroying a TouchKit other than the remembered one leaves gInstance as it is.
  if (gInstance.Get() == this) gInstance.Reset();
}

void TouchKit::EnsureTouchCache() {
  // The cache only grows, and a record's index equals its finger id, so the push order matters. A
  // maximum of 2 makes ids 0 and 1, 100 stops at 64, and a negative value makes none.
  const int slots = std::clamp(maxTouchesToProcess, 0, kMaxFingerSlots);
  while (static_cast<int>(_touchCache.size()) < slots)
    _touchCache.push_back(std::make_shared<TKTouch>(static_cast<int>(_touchCache.size())));
}

void TouchKit::internalUpdateTouches(int fromInt) {
  (void)fromInt;
  // A callback may destroy this component; keep it (and the records) alive through the pass.
  auto keep = weak_from_this().lock();
  const int count = XTouch::touchCount();
  if (count > 0) {
    // Armed by any frame with touches, so that the lost-touch search runs once, on the first frame
    // without any.
    _shouldCheckForLostTouches = true;
    EnsureTouchCache();
    const int n = std::min(count, maxTouchesToProcess);
    for (int i = 0; i < n; ++i) {
      engine::Touch touch = XTouch::GetTouch(i);
      // The id is checked apart from the loop limit: with a maximum of 2, a second touch with
      // finger id 3 is skipped. The cache size matters when the maximum exceeds 64, since the
      // cache has no slot for id 70.
      if (touch.fingerId < 0 || touch.fingerId >= maxTouchesToProcess ||
          touch.fingerId >= static_cast<int>(_touchCache.size()))
        continue;
      const auto& record = _touchCache[static_cast<std::size_t>(touch.fingerId)];
      record->Fill(touch);
      _liveTouches.push_back(record);
    }
  } else if (_shouldCheckForLostTouches) {
    addTouchesMotorForgotToEndToLiveTouchesList();
    _shouldCheckForLostTouches = false;
  }
  // Recognizers are not called at all on a frame without live records.
  if (_liveTouches.empty()) return;

  // Cleared whatever happens in the pass: the next frame appends its own records.
  struct ClearAfter {
    TKTouchList& list;
    ~ClearAfter() { list.clear(); }
  } clearAfter{_liveTouches};
  // Recognizers added during the pass are reached in it; a removal shifts the later ones down.
  for (std::size_t i = 0; i < _gestureRecognizers.size(); ++i) {
    // The copy keeps the recognizer alive through its own call, even if a callback removes it or
    // the list reallocates.
    std::shared_ptr<TKAbstractGestureRecognizer> recognizer = _gestureRecognizers[i];
    recognizer->recognizeTouches(_liveTouches);
  }
}

// Runs only when no touch is left, so a finger lost while another is still down waits until then.
// Marking the record Ended keeps it from being found again, and a record that was never filled
// starts as Ended and is passed over.
void TouchKit::addTouchesMotorForgotToEndToLiveTouchesList() {
  EnsureTouchCache();
  for (const auto& record : _touchCache) {
    if (record->phase == engine::TouchPhase::Ended) continue;
    XLog::LogWarning("found touch Motor forgot to end with phase: ", tk::PhaseName(record->phase));
    record->phase = engine::TouchPhase::Ended;
    _liveTouches.push_back(record);
  }
}

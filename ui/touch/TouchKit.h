#pragma once
// TouchKit: the gesture core. One component in the scene turns the touch source's touches into
// reusable per-finger records once per frame, ends the touches the platform forgot to end, and
// offers the frame's touches to every registered recognizer in order.
//
// The component is found in the scene on first use, never created: the boot scene places one.
// While there is none (or after the application quit, which forgets it), the static entry
// points do nothing, and adding a recognizer logs an error. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"
#include "ui/touch/TKTypes.h"

class TKAbstractGestureRecognizer;

class TouchKit : public engine::MonoBehaviour {
 public:
  static constexpr float inchesToCentimeters = 2.54f;
  // Finger slots are made as fingers need them, at most this many whatever maxTouchesToProcess says.
  static constexpr int kMaxFingerSlots = 64;

  TouchKit();
  ~TouchKit() override;

  bool printTouchLog = false;
  bool simulateTouches = true;
  bool simulateMultitouch = true;
  bool drawTouches = false;
  bool drawDebugBoundaryFrames = false;
  bool autoScaleRectsAndDistances = true;
  bool shouldAutoUpdateTouches = true;
  engine::Vector2 _designTimeResolution{320, 180};
  int maxTouchesToProcess = 2;
  engine::Vector2 runtimeScaleModifier;
  float runtimeDistanceModifier = 0;
  engine::Vector2 pixelsToMotorUnitsMultiplier;
  std::vector<std::shared_ptr<TKAbstractGestureRecognizer>> _gestureRecognizers;
  // One record per finger slot; slot k serves finger id k. Records are never moved or dropped:
  // recognizers keep them in their tracked lists.
  TKTouchList _touchCache;
  engine::Ref<engine::Camera> cameraUI;
  TKTouchList _liveTouches;
  bool _shouldCheckForLostTouches = false;

  // The component in the scene, looked up while none is known; null when the scene has none.
  static TouchKit* instance();
  static bool IsPrintTouchLog();
  static void set_IsPrintTouchLog(bool print);

  engine::Vector2 designTimeResolution() const { return _designTimeResolution; }
  // Stores the size and recomputes the runtime scale.
  void set_designTimeResolution(engine::Vector2 size);
  void SetDesignTimeResolution(engine::Vector2 size) { _designTimeResolution = size; }
  // dpi / 2.54, or 62.992126 (a 160-dpi screen) when the screen reports no dpi.
  static float ScreenPixelsPerCm();
  static void setupPixelsToMotorUnitsMultiplierWithCamera(engine::Camera* camera);
  std::string FormatScreenMultiplier() const;

  // The per-frame update on the instance, for callers that switch shouldAutoUpdateTouches off.
  static void updateTouches(int fromInt);
  static void addGestureRecognizer(const std::shared_ptr<TKAbstractGestureRecognizer>& recognizer);
  static void removeGestureRecognizer(const std::shared_ptr<TKAbstractGestureRecognizer>& recognizer);
  static void removeAllGestureRecognizers();

 protected:
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void internalUpdateTouches(int fromInt = -1);
  void addTouchesMotorForgotToEndToLiveTouchesList();
  void EnsureTouchCache();
  void setupRuntimeScale();

  static inline engine::Ref<TouchKit> gInstance;
};

#pragma once
// XUISlider: a slider that moves towards a target at a constant rate, showing its handle
// while it moves, and reports the end once. Main thread only; it moves in its per-frame step.

#include <memory>

#include "core/script/SystemDelegates.h"
#include "engine/ui/Slider.h"

class XUISlider : public engine::Slider {
 public:
  float m_TargetValue = 0;
  double m_CurValue = 0;
  double m_PerAdd = 0;
  bool m_IsActive = false;
  double m_EqualVale = 0;
  script::Callback<script::sys::Action> completeAction;

  // Moves to value over time seconds; time <= 0 sets the slider's value at once (and leaves
  // the animated value as it was).
  void StartMove(float value, float time);
  // Replaces the completion callback.
  void AddListener(script::Callback<script::sys::Action> callback) { completeAction = std::move(callback); }
  // The animated value.
  float GetValue() const { return static_cast<float>(m_CurValue); }

  std::shared_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void ShowHandle(bool on);
};

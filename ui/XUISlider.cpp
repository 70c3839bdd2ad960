/*
 * Moves the slider's value over several frames. StartMove turns distance and time into a rate per
 * second, and Update shows m_CurValue before advancing it, so the first frame still shows the
 * starting value.
 */
#include "ui/XUISlider.h"

#include <cmath>
#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

void XUISlider::ShowHandle(bool on) {
  if (engine::RectTransform* handle = handleRect()) handle->gameObject()->SetActive(on);
}

void XUISlider::Start() { ShowHandle(false); }

void XUISlider::StartMove(float value, float time) {
  m_TargetValue = value;
  if (time <= 0) {
    m_IsActive = false;
    set_value(m_TargetValue);
    return;
  }
  m_PerAdd = (static_cast<double>(value) - this->value()) / time;
  // The end tolerance is the distance covered in 0.03 seconds: going from 0 to 1 in 2 seconds
  // gives a rate of 0.5 and a tolerance of 0.015.
  m_EqualVale = m_PerAdd * 0.03;
  m_CurValue = this->value();
  ShowHandle(true);
  m_IsActive = true;
}

void XUISlider::Update() {
  if (!m_IsActive) return;
  if (m_CurValue >= m_TargetValue || m_EqualVale >= std::fabs(m_CurValue - m_TargetValue)) {
    m_CurValue = m_TargetValue;
    m_IsActive = false;
    ShowHandle(false);
    // Taken out before the call, so it runs once and a callback registered during the call is
    // kept.
    auto done = std::move(completeAction);
    completeAction = nullptr;
    if (done) {
      try {
        (*done)();
      } catch (const std::exception& e) {
        engine::Debug::LogException(e.what());
      }
    }
    set_value(m_TargetValue);
    return;
  }
  set_value(static_cast<float>(m_CurValue));
  m_CurValue += m_PerAdd * engine::Time::deltaTime();
}

std::shared_ptr<engine::Component> XUISlider::Clone() const {
  auto c = std::make_shared<XUISlider>();
  CopySliderState(*c);
  return c;
}

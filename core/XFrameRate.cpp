/*
 * Switches the target frame rate between a low and a high value. A raise stamps the real time and
 * applies the maximum; Update compares that stamp with the hold time and drops back to the
 * minimum. The static init, raise and reset calls forward to the live component and do nothing
 * without one.
 */
#include "core/XFrameRate.h"

#include <algorithm>
#include <limits>

#include "engine/Application.h"
#include "engine/Time.h"

namespace {
XFrameRate::WxMiniHooks& WxMini() {
  static XFrameRate::WxMiniHooks hooks;
  return hooks;
}
}  // namespace

void XFrameRate::SetWxMiniHooks(WxMiniHooks hooks) { WxMini() = std::move(hooks); }

void XFrameRate::SetFrameRate(int frameRate) {
  if (frameRate == frameRateNow) return;
  frameRateNow = frameRate;
  const auto& wx = WxMini();
  // An empty std::function throws when called, so each hook is tested before use.
  if (wx.isValid && wx.isValid()) {
    if (wx.setTargetFrameRate) wx.setTargetFrameRate(frameRate);
  } else {
    engine::Application::set_targetFrameRate(frameRate);
  }
}

void XFrameRate::OnRaiserFrameRate() {
  // 0 means "no raise holds", so a raise before any real time has passed is kept just above it.
  frameRateRaiseTime = std::max(engine::Time::realtimeSinceStartup(), std::numeric_limits<float>::min());
  SetFrameRate(frameRateMax);
}

void XFrameRate::OnResetFrameRate() {
  frameRateRaiseTime = 0;
  SetFrameRate(frameRateMin);
}

void XFrameRate::InitFrameRate(int frameMin, int frameMax, int holdTime) {
  XFrameRate* fr = gInstance;
  if (!fr) return;
  fr->frameRateMin = frameMin;
  fr->frameRateMax = frameMax;
  fr->frameRateHoldTime = static_cast<float>(holdTime);
  fr->frameRateRaiseTime = 0;
  fr->SetFrameRate(frameMin);
}

void XFrameRate::RaiserFrameRate() {
  if (gInstance) gInstance->OnRaiserFrameRate();
}

void XFrameRate::ResetFrameRate() {
  if (gInstance) gInstance->OnResetFrameRate();
}

void XFrameRate::Update() {
  if (frameRateRaiseTime == 0) return;
  // With a hold of 5, a raise at 12.0 ends on the first Update at or after 17.0; another raise at
  // 15.0 moves that to 20.0.
  if (engine::Time::realtimeSinceStartup() - frameRateRaiseTime >= frameRateHoldTime) {
    frameRateRaiseTime = 0;
    SetFrameRate(frameRateMin);
  }
}

/*
 * Measures the frame rate through a probe component and hands one averaged figure to a callback.
 * Starting a run clears the slots and enables the component; Update then fills one slot per
 * interval, and End turns the slots into the average when the list is full or when a start without
 * a callback cuts the run short.
 */
#include "render/XDeviceFps.h"

#include <algorithm>

#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

void XDeviceFps::SetFpsSampling(Func func, int32_t sampleCnt, float interval) {
  engine::GameObject* motor = ZelmoraLauncher::Zelmora_XMotor.Get();
  if (!motor) return;
  XDeviceFps* probe = motor->GetComponent<XDeviceFps>();
  if (!func) {
    if (probe) engine::Destroy(probe);
    return;
  }
  if (!probe) probe = motor->AddComponent<XDeviceFps>();
  probe->DoFpsSamplingBegin(std::move(func), sampleCnt, interval);
}

void XDeviceFps::DoFpsSamplingBegin(Func func, int32_t sampleCnt, float interval) {
  if (!func) {
    End();
    return;
  }
  mFunc = std::move(func);
  // An empty list would have its first slot written by the first interval.
  fpsSampleCnt = std::max(sampleCnt, 1);
  fpsInterval = interval;
  fpsList.assign(static_cast<std::size_t>(fpsSampleCnt), 0.0f);
  fpsListPos = 0;
  fpsFrames = 0;
  fpsLastInterval = 0;
  fpsTimeLeft = fpsInterval;
  fpsBeginTime = engine::Time::realtimeSinceStartupAsDouble();
  set_enabled(true);
}

void XDeviceFps::Update() {
  if (!mFunc) return;
  const float dt = engine::Time::deltaTime();
  // A paused frame has no rate.
  if (dt <= 0) return;
  fpsTimeLeft -= dt;
  // Delta time is scaled by the time scale, so dividing the scale by it gives the real rate: scale
  // 0.5 and dt 0.01 make 50 frames a second.
  fpsLastInterval += engine::Time::timeScale() / dt;
  ++fpsFrames;
  if (fpsTimeLeft >= 0) return;
  fps = fpsLastInterval / static_cast<float>(fpsFrames);
  fpsTimeLeft = fpsInterval;
  fpsFrames = 0;
  fpsLastInterval = 0;
  fpsList[static_cast<std::size_t>(fpsListPos++)] = fps;
  if (fpsListPos >= fpsSampleCnt) End();
}

int32_t XDeviceFps::AverageOfSamples(const std::vector<float>& slots, int32_t& count) {
  std::vector<int32_t> samples;
  for (float s : slots) {
    // Slots not yet reached still hold zero, so a run cut short averages just the filled ones.
    if (!(s > 0)) break;
    samples.push_back(static_cast<int32_t>(s));
  }
  count = static_cast<int32_t>(samples.size());
  if (samples.size() < 3) return 0;
  std::sort(samples.begin(), samples.end());
  // With 8 samples k is 2, so the sorted positions 2 and 3 are averaged and outliers at both ends
  // drop out.
  const std::size_t k = samples.size() / 3;
  long long sum = 0;
  for (std::size_t i = k; i < 2 * k; ++i) sum += samples[i];
  return static_cast<int32_t>(sum / static_cast<long long>(k));
}

void XDeviceFps::End() {
  if (!enabled() || !mFunc) return;
  int32_t count = 0;
  fpsAverageLast = AverageOfSamples(fpsList, count);
  const auto useTime = static_cast<int32_t>(engine::Time::realtimeSinceStartupAsDouble() - fpsBeginTime);
  Func func = std::move(mFunc);
  mFunc.reset();
  // Switched off before the call, so a run started by the callback stays on.
  set_enabled(false);
  (*func)(fpsAverageLast, count, useTime);
}

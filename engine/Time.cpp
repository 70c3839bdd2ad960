/*
 * Serves clock values out of a single function-local State: the getters read it, the two setters
 * check their input before storing it, and the World, as a friend, can write it directly. Times
 * are kept as doubles and narrowed to float on return, while real time is not stored here but
 * asked of the current World.
 */
#include "engine/Time.h"

#include <charconv>
#include <system_error>

#include "engine/World.h"

namespace engine {

Time::State& Time::state() {
  static State s;
  return s;
}

void Time::Reset() { state() = State{}; }

float Time::deltaTime() { return static_cast<float>(state().deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(state().unscaledDeltaTime); }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
void Time::set_fixedDeltaTime(float seconds) {
  // Written as a negated comparison so that NaN is ignored along with zero and negative values.
  if (!(seconds > 0.0f)) return;
  state().fixedDeltaTime = seconds;
  // 0.05f is 0.0500000007: summing that drifts past whole frames, so sum the shortest decimal
  // that reads back as the float instead.
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, seconds);
  // The widened float is the fallback should printing fail; normally 0.05f prints as "0.05" and
  // reads back as the double 0.05.
  double exact = seconds;
  if (ec == std::errc()) std::from_chars(text, end, exact);
  state().fixedDeltaExact = exact;
}
float Time::timeScale() { return state().timeScale; }
void Time::set_timeScale(float scale) { state().timeScale = scale > 0.0f ? scale : 0.0f; }
int Time::frameCount() { return state().frameCount; }
double Time::timeAsDouble() { return state().inFixedStep ? state().fixedTime : state().time; }
float Time::time() { return static_cast<float>(timeAsDouble()); }
float Time::unscaledTime() { return static_cast<float>(state().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(state().fixedTime); }
bool Time::inFixedTimeStep() { return state().inFixedStep; }
double Time::timeSinceLevelLoadAsDouble() { return timeAsDouble() - state().levelLoadTime; }
float Time::timeSinceLevelLoad() { return static_cast<float>(timeSinceLevelLoadAsDouble()); }

double Time::realtimeSinceStartupAsDouble() {
  World* world = World::Current();
  return world ? world->realtimeSinceStartup() : 0.0;
}
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }

}  // namespace engine

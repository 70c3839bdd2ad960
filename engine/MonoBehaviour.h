#pragma once
// The scripted behaviour: life-cycle callbacks the World calls and the per-frame tasks it owns.
//
// Order for one behaviour: Awake when it first sits on an active object (at AddComponent when
// the object is active), OnEnable each time it starts running, Start before its first Update,
// then every frame Update, LateUpdate and zero or more FixedUpdate; OnDisable when it stops
// running, OnDestroy when it is destroyed (only after Awake). An exception thrown by a callback
// is logged and the frame goes on.
//
// The World calls Start, Update, LateUpdate and FixedUpdate only on behaviours whose class
// overrides them, which AddComponent<T> reads from T. Override them as public or protected
// members: a private override cannot be seen from T's type and does not compile there. A class
// the engine cannot look into (a final class, a component attached without its type) counts as
// overriding all four.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <type_traits>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Coroutine.h"

namespace engine {

class Collider;

// What the physics step reports of a trigger contact (Physics.h).
enum class TriggerContact { Enter, Stay, Exit };

// The frame phases a behaviour takes part in.
enum FramePhaseBits : std::uint8_t {
  kPhaseStart = 1,
  kPhaseUpdate = 2,
  kPhaseLateUpdate = 4,
  kPhaseFixedUpdate = 8,
  kPhaseAll = 15,
};

class MonoBehaviour : public Behaviour {
 public:
  MonoBehaviour() = default;
  ~MonoBehaviour() override;

  // Runs the task at once up to its first wait and keeps it going each frame. Null (and an
  // error in the log) when the object is inactive or the behaviour destroyed.
  Coroutine StartCoroutine(Task task);
  // Stops a task this behaviour started; others' tasks and ended ones are ignored.
  void StopCoroutine(const Coroutine& coroutine);
  void StopAllCoroutines();
  // Tasks of this behaviour still running.
  int RunningCoroutineCount() const;

  // Receivers of the clip events a legacy animation on this object fires, by function name
  // (engine/Animation.h); setting a name again replaces its receiver, a null one removes it.
  void SetAnimationEventReceiver(std::string functionName, std::function<void(int)> receiver);
  const std::function<void(int)>* FindAnimationEventReceiver(std::string_view functionName) const;

  // A renderer of this object came into some camera's view (true) or left every camera's.
  void EngineVisibilityChanged(bool visible) { visible ? OnBecameVisible() : OnBecameInvisible(); }
  // The physics step reports a trigger contact of a collider of this object with other.
  void EngineTriggerContact(TriggerContact contact, Collider* other);

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationQuit() {}
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}
  // Trigger contacts of this object's colliders; other may be one being destroyed (on exit).
  virtual void OnTriggerEnter(Collider* other) { (void)other; }
  virtual void OnTriggerStay(Collider* other) { (void)other; }
  virtual void OnTriggerExit(Collider* other) { (void)other; }

  void EngineAwake() override;
  void EngineRunningChanged(bool running) override;
  void EngineSetActive(bool activeInHierarchy) override;
  void EngineDestroy() override;

 private:
  friend class World;
  friend class GameObject;
  std::vector<std::pair<std::string, std::function<void(int)>>> mEventReceivers;
  std::uint64_t mFrameSeq = 0;            // registration order in the World; 0: not registered
  std::uint8_t mFramePhases = kPhaseAll;  // FramePhaseBits the class overrides
  bool mStarted = false;
};

// Reads which phases T overrides: a class that does not override one names MonoBehaviour's own
// member, whose pointer type says so. The derived probe makes protected overrides public (read
// from outside the probe: clang refuses the probe's own name for them inside it).
template <class T>
struct PhaseProbe : T {
  using T::FixedUpdate;
  using T::LateUpdate;
  using T::Start;
  using T::Update;
};

template <class T>
constexpr std::uint8_t FramePhasesOf() {
  if constexpr (std::is_final_v<T>) {
    return kPhaseAll;
  } else {
    using P = PhaseProbe<T>;
    using Own = void (MonoBehaviour::*)();
    std::uint8_t phases = 0;
    if (!std::is_same_v<decltype(&P::Start), Own>) phases |= kPhaseStart;
    if (!std::is_same_v<decltype(&P::Update), Own>) phases |= kPhaseUpdate;
    if (!std::is_same_v<decltype(&P::LateUpdate), Own>) phases |= kPhaseLateUpdate;
    if (!std::is_same_v<decltype(&P::FixedUpdate), Own>) phases |= kPhaseFixedUpdate;
    return phases;
  }
}

}  // namespace engine

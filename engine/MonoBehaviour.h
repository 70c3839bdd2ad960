#pragma once
// The scripted behaviour: life-cycle callbacks the World calls and the per-frame tasks it owns.
//
// Order for one behaviour: Awake when it first sits on an active object (at AddComponent when
// the object is active), OnEnable each time it starts running, Start before its first Update,
// then every frame Update, LateUpdate and zero or more FixedUpdate; OnDisable when it stops
// running, OnDestroy when it is destroyed (only after Awake). An exception thrown by a callback
// is logged and the frame goes on.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Coroutine.h"

namespace engine {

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

  void EngineAwake() override;
  void EngineRunningChanged(bool running) override;
  void EngineSetActive(bool activeInHierarchy) override;
  void EngineDestroy() override;

 private:
  friend class World;
  bool mStarted = false;
};

}  // namespace engine

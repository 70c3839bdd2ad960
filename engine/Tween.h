#pragma once
// The tweening library. A tween moves something from a start to an end over a duration of
// game (or real) time, eased by a named ease or a keyframed curve, after an optional delay,
// once or looping (restarting, going back and forth, or adding the change up each loop).
// Sequences (Sequence.h) chain tweens and pauses into one timeline; value tweens
// (Tweeners.h) drive floats through a getter and a setter and transforms directly.
//
// The registry owns every tween that is not inside a sequence, from its creation until it
// completes or is killed, and advances them all once per frame after the update phase. A
// tween starts playing on creation. A completed tween is killed: it stops and forgets its
// targets and callbacks. Killed tweens that nobody else holds return to a pool that Clear
// empties.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Ease.h"

namespace engine {

class AnimationCurve;
class Sequence;

enum class LoopType { Restart = 0, Yoyo = 1, Incremental = 2 };

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  using Callback = std::function<void()>;

  virtual ~Tween();
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // Settings; they apply from the next update. A curve ease is evaluated over its own time
  // span, from its first to its last key.
  Tween& SetEase(Ease ease);
  Tween& SetEase(std::shared_ptr<const AnimationCurve> curve);
  Tween& SetDelay(float seconds);
  // loops < 0: endless; 0 counts as 1.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUpdate(bool ignoreTimeScale);
  Tween& OnComplete(Callback callback);

  // Playback of a tween that is not inside a sequence (a nested tween follows its sequence).
  void Play();
  void Pause();
  // Jumps to the end and completes (the completion runs and the tween is killed). An endless
  // tween has no end: nothing happens.
  void Complete();
  // Stops the tween for good; with complete it first completes.
  void Kill(bool complete = false);

  bool IsActive() const { return !mKilled; }
  bool IsPlaying() const { return !mKilled && mPlaying && mParent == nullptr; }
  bool IsComplete() const { return mComplete; }
  bool IsNested() const { return mParent != nullptr; }
  // One loop's length, and all loops' with the lead-in delay excluded (infinity when endless).
  float Duration() const { return mDuration; }
  double FullDuration() const;
  // Seconds played since the delay ended.
  double Elapsed() const { return mPosition; }
  float Delay() const { return mDelay; }
  int Loops() const { return mLoops; }

 protected:
  explicit Tween(float duration);
  void SetDuration(float duration) { mDuration = duration > 0 ? duration : 0; }

  // Called once, the first time the tween is reached, before the first Apply: value tweens
  // read their start there.
  virtual void Startup() {}
  // Sets the target to the state at eased progress t of the loop. increments counts the
  // loops of incremental looping done so far (this tween's and its sequences'); backward is
  // true while a back-and-forth loop runs back.
  virtual void Apply(float t, int increments, bool backward) = 0;
  // Forgets targets and callbacks once killed.
  virtual void Release() {}

  float EasedValue(float t) const;

 private:
  friend class Sequence;
  friend class Tweens;

  // Moves to position (seconds after the delay, loops included) and applies it.
  void Goto(double position, int outerIncrements);
  // Advances a tween of the registry by dt; completes it at its end.
  void Advance(double dt);
  void Finish();
  void CompleteNow();
  void MarkKilled();
  void DoRelease();
  void ResetForReuse();

  float mDuration = 0;
  float mDelay = 0;
  double mDelayElapsed = 0;
  double mPosition = 0;
  int mLoops = 1;
  LoopType mLoopType = LoopType::Restart;
  Ease mEase = Ease::Unset;
  std::shared_ptr<const AnimationCurve> mCurve;
  bool mIgnoreTimeScale = false;
  bool mPlaying = true;
  bool mStarted = false;
  bool mComplete = false;
  bool mKilled = false;
  bool mApplying = false;
  bool mReleasePending = false;
  bool mRegistered = false;
  bool mPoolable = false;
  Sequence* mParent = nullptr;
  Callback mOnComplete;
  std::uint64_t mId = 0;

 protected:
  // The last applied state, so a sequence can skip children that did not move.
  double mAppliedPosition = -1;
  int mAppliedIncrements = 0;
};

// A handle by id for the registry's simplest tweens.
struct TweenHandle {
  std::uint64_t id = 0;
  bool IsActive() const;
  // Stops the tween; with complete it first jumps to the end (update(1), then completion).
  void Kill(bool complete = false) const;
};

class Tweens {
 public:
  // A linear tween that calls onUpdate with its progress (0..1) and onComplete at the end.
  static TweenHandle To(float duration, std::function<void(float)> onUpdate, std::function<void()> onComplete = {},
                        bool ignoreTimeScale = false);
  // Hands a new tween to the registry, playing; answers it.
  template <class T>
  static std::shared_ptr<T> Add(std::shared_ptr<T> tween) {
    Register(tween);
    return tween;
  }
  // Kills every tween of the registry; returns how many.
  static int KillAll(bool complete = false);
  // Kills every tween without completing it and empties the pool.
  static void Clear();
  static int PlayingCount();
  static int PooledCount();
  // The seed of the randomness that shakes use; tests fix it.
  static void SetRandomSeed(std::uint32_t seed);
  static float RandomRange(float lo, float hi);

 private:
  friend class World;
  friend class Tween;
  friend class Sequence;
  friend struct TweenHandle;
  static void Register(const std::shared_ptr<Tween>& tween);
  static void Retire(std::shared_ptr<Tween> tween);
  static Tween* Find(std::uint64_t id);
  static void Unregister(Tween* tween);
  static void Sweep();
  static void Step(double deltaTime, double unscaledDeltaTime);
  static void Reset();
};

}  // namespace engine

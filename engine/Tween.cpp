/*
 * Runs tweens from a single registry that Step advances once per call. Advance uses up the delay
 * and adds time to the position, Goto turns that position into a loop and a progress value for
 * Apply, and Finish or Kill ends the tween. Ending a tween only marks it as unregistered; Sweep
 * removes marked entries later, when no step is running, so callbacks may add or kill tweens
 * during a step. Progress tweens made by To return to a pool once nobody else holds them, and
 * handles refer to tweens by id so that reuse does not confuse them.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Exceptions.h"

namespace engine {
namespace {

constexpr std::uint32_t kDefaultSeed = 5489u;

// The registry's own simplest tween: a linear progress callback.
class ProgressTween final : public Tween {
 public:
  ProgressTween() : Tween(0) {}
  void Reuse(float duration, std::function<void(float)> onUpdate) {
    SetDuration(duration);
    mOnUpdate = std::move(onUpdate);
  }

 protected:
  void Apply(float t, int, bool) override {
    if (mOnUpdate) mOnUpdate(t);
  }
  // Drops the callback, and whatever it captured, instead of keeping it alive while the tween
  // waits in the pool.
  void Release() override { mOnUpdate = nullptr; }

 private:
  std::function<void(float)> mOnUpdate;
};

struct Registry {
  // Entries stay in place until a sweep after the operation that removed them (so a callback
  // can add, kill or nest any tween while a step runs).
  std::vector<std::shared_ptr<Tween>> playing;
  std::vector<std::shared_ptr<ProgressTween>> pool;
  // While set, Sweep does nothing, so indices into `playing` stay valid.
  bool stepping = false;
  // Tweens left the registry (killed or nested) and wait for the sweep.
  bool left = false;
  // Starts at 1 because Find treats 0 as no tween.
  std::uint64_t nextId = 1;
  std::mt19937 random{kDefaultSeed};
};

Registry& R() {
  static Registry r;
  return r;
}

}  // namespace

// ---- Tween ----------------------------------------------------------------------------------

Tween::Tween(float duration) { SetDuration(duration); }
Tween::~Tween() = default;

Tween& Tween::SetEase(Ease ease) {
  mEase = ease;
  // EasedValue prefers a curve over the named ease, so an earlier curve has to go for this ease to
  // take effect.
  mCurve = nullptr;
  return *this;
}

Tween& Tween::SetEase(std::shared_ptr<const AnimationCurve> curve) {
  mCurve = std::move(curve);
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (!mStarted) mDelay = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (!mStarted) {
    // Any negative count becomes -1, which repeats without end; 0 becomes a single run.
    mLoops = loops < 0 ? -1 : std::max(1, loops);
    mLoopType = type;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
  mIgnoreTimeScale = ignoreTimeScale;
  return *this;
}

Tween& Tween::OnComplete(Callback callback) {
  if (!mKilled) mOnComplete = std::move(callback);
  return *this;
}

void Tween::Play() {
  if (!mKilled && !mParent) mPlaying = true;
}

void Tween::Pause() {
  if (!mKilled && !mParent) mPlaying = false;
}

double Tween::FullDuration() const {
  return mLoops < 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(mDuration) * mLoops;
}

float Tween::EasedValue(float t) const {
  if (mCurve && mCurve->length() > 0) {
    // Progress is spread over the curve's own time span: with keys from 2 to 6, t 0.25 is
    // evaluated at time 3.
    float first = (*mCurve)[0].time, last = (*mCurve)[mCurve->length() - 1].time;
    return mCurve->Evaluate(first + (last - first) * t);
  }
  return EaseValue(mEase, t);
}

void Tween::Goto(double position, int outerIncrements) {
  mPosition = position;
  if (!mStarted) {
    mStarted = true;
    Startup();
  }
  int loop = 0;
  float t = 1;
  if (mDuration > 0) {
    // With a duration of 2 and 3 loops, position 5 is loop 2 at t 0.5. Position 6 would open a
    // fourth loop, so it is pulled back to the end of loop 2 with t 1.
    double done = std::floor(position / mDuration);
    loop = done < std::numeric_limits<int>::max() ? static_cast<int>(done) : std::numeric_limits<int>::max();
    double local = position - static_cast<double>(loop) * mDuration;
    if (mLoops > 0 && loop >= mLoops) {
      loop = mLoops - 1;
      local = mDuration;
    }
    t = static_cast<float>(std::clamp(local / mDuration, 0.0, 1.0));
  } else if (mLoops > 0) {
    // A zero duration jumps to the end of the last loop; with two Yoyo loops that is the starting
    // value, as the second runs backward.
    loop = mLoops - 1;
  }
  bool backward = mLoopType == LoopType::Yoyo && loop % 2 == 1;
  if (backward) t = 1 - t;
  int increments = outerIncrements + (mLoopType == LoopType::Incremental ? loop : 0);
  mAppliedPosition = position;
  mAppliedIncrements = outerIncrements;
  // While set, MarkKilled postpones Release, so a setter that kills its own tween does not destroy
  // the function it is running in. Both ways out below then do the release.
  mApplying = true;
  try {
    Apply(EasedValue(t), increments, backward);
  } catch (...) {
    mApplying = false;
    if (mReleasePending) DoRelease();
    throw;
  }
  mApplying = false;
  if (mReleasePending) DoRelease();
}

void Tween::Advance(double dt) {
  if (mDelayElapsed < mDelay) {
    mDelayElapsed += dt;
    if (mDelayElapsed < mDelay) return;
    // Time beyond the delay is not lost: with a delay of 1, 0.9 elapsed and a step of 0.3, the
    // tween itself advances by 0.2.
    dt = mDelayElapsed - mDelay;
    mDelayElapsed = mDelay;
  }
  double full = FullDuration();
  double position = mPosition + dt;
  // Endless tweens have an infinite full duration, so they do not finish here.
  if (position >= full) {
    Goto(full, 0);
    if (!mKilled) Finish();
  } else {
    Goto(position, 0);
  }
}

void Tween::Finish() {
  auto keep = shared_from_this();
  mComplete = true;
  mPlaying = false;
  // Moved to a local so that it runs at most once and survives MarkKilled clearing the member
  // during the call.
  Callback onComplete = std::move(mOnComplete);
  mOnComplete = nullptr;
  if (onComplete) ENGINE_CONTAIN(onComplete());
  if (!mKilled) MarkKilled();
}

void Tween::Complete() {
  if (mKilled || mParent) return;
  {
    // The inner block drops this hold before Sweep; otherwise the use count would exceed 1 and
    // Retire would not pool the tween.
    auto keep = shared_from_this();
    CompleteNow();
  }
  Tweens::Sweep();
}

void Tween::CompleteNow() {
  // An endless tween has no end to jump to, so Complete leaves it running and Kill(true) merely
  // kills it.
  if (mLoops < 0) return;
  mDelayElapsed = mDelay;
  Goto(FullDuration(), 0);
  if (!mKilled) Finish();
}

void Tween::Kill(bool complete) {
  if (mKilled || mParent) return;
  {
    auto keep = shared_from_this();
    if (complete) CompleteNow();
    if (!mKilled) MarkKilled();
  }
  Tweens::Sweep();
}

void Tween::MarkKilled() {
  mKilled = true;
  mPlaying = false;
  mOnComplete = nullptr;
  // A tween killed from inside its own setter keeps what runs until the setter returns.
  if (mApplying)
    mReleasePending = true;
  else
    DoRelease();
  if (mRegistered) Tweens::Unregister(this);
}

void Tween::DoRelease() {
  mReleasePending = false;
  Release();
}

// ---- TweenHandle ----------------------------------------------------------------------------

Tween* Tweens::Find(std::uint64_t id) {
  if (id == 0) return nullptr;
  for (const auto& t : R().playing)
    if (t->mRegistered && !t->mKilled && t->mId == id) return t.get();
  return nullptr;
}

bool TweenHandle::IsActive() const { return Tweens::Find(id) != nullptr; }

void TweenHandle::Kill(bool complete) const {
  if (Tween* t = Tweens::Find(id)) t->Kill(complete);
}

// ---- Tweens ---------------------------------------------------------------------------------

TweenHandle Tweens::To(float duration, std::function<void(float)> onUpdate, std::function<void()> onComplete,
                       bool ignoreTimeScale) {
  Registry& r = R();
  std::shared_ptr<ProgressTween> tween;
  if (!r.pool.empty()) {
    tween = std::move(r.pool.back());
    r.pool.pop_back();
    // A pooled tween is still marked as killed, and both OnComplete and Register ignore killed
    // tweens, so the reset has to come first.
    tween->ResetForReuse();
  } else {
    tween = std::make_shared<ProgressTween>();
  }
  tween->Reuse(duration, std::move(onUpdate));
  tween->SetEase(Ease::Linear);
  tween->SetUpdate(ignoreTimeScale);
  tween->OnComplete(std::move(onComplete));
  tween->mPoolable = true;
  Register(tween);
  return TweenHandle{tween->mId};
}

void Tween::ResetForReuse() {
  mDelay = 0;
  mDelayElapsed = 0;
  mPosition = 0;
  mLoops = 1;
  mLoopType = LoopType::Restart;
  mEase = Ease::Unset;
  mCurve = nullptr;
  mIgnoreTimeScale = false;
  mPlaying = true;
  mStarted = false;
  mComplete = false;
  mKilled = false;
  mApplying = false;
  mReleasePending = false;
  mAppliedPosition = -1;
  mAppliedIncrements = 0;
}

void Tweens::Register(const std::shared_ptr<Tween>& tween) {
  if (!tween || tween->mRegistered || tween->mKilled || tween->mParent) return;
  Registry& r = R();
  tween->mRegistered = true;
  // A fresh id for each registration keeps an old handle from reaching a pooled tween in its new
  // use.
  tween->mId = r.nextId++;
  r.playing.push_back(tween);
}

void Tweens::Retire(std::shared_ptr<Tween> tween) {
  // Only the registry's own progress tweens are reused, and only when nobody else holds them.
  if (tween->mPoolable && tween.use_count() == 1)
    R().pool.push_back(std::static_pointer_cast<ProgressTween>(std::move(tween)));
}

void Tweens::Unregister(Tween* tween) {
  tween->mRegistered = false;
  R().left = true;
}

void Tweens::Sweep() {
  Registry& r = R();
  if (r.stepping || !r.left) return;
  r.left = false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < r.playing.size(); ++i) {
    // Closes the gaps in place and keeps the order: if B has left A B C, C moves to slot 1 and the
    // list shrinks to two.
    if (r.playing[i]->mRegistered) {
      if (kept != i) r.playing[kept] = std::move(r.playing[i]);
      ++kept;
    } else {
      Retire(std::move(r.playing[i]));
    }
  }
  r.playing.resize(kept);
}

int Tweens::KillAll(bool complete) {
  // Tweens that completions start meanwhile are not killed by this call.
  std::vector<std::shared_ptr<Tween>> all;
  for (const auto& t : R().playing)
    if (t->mRegistered) all.push_back(t);
  int killed = 0;
  Registry& r = R();
  // The old value is put back afterwards, so a call from inside a running step does not end that
  // step's protection.
  bool held = r.stepping;
  r.stepping = true;  // sweep once the batch drops its holds, so the killed can be pooled
  for (const auto& t : all) {
    // Completing one tween may already have ended another in the batch; such a tween is neither
    // killed again nor counted.
    if (!t->IsActive()) continue;
    t->Kill(complete);
    ++killed;
  }
  r.stepping = held;
  all.clear();
  Sweep();
  return killed;
}

void Tweens::Clear() {
  KillAll(false);
  R().pool.clear();
}

int Tweens::PlayingCount() {
  // Counts registered tweens, paused ones included, but not those waiting for the sweep.
  int n = 0;
  for (const auto& t : R().playing)
    if (t->mRegistered) ++n;
  return n;
}

int Tweens::PooledCount() { return static_cast<int>(R().pool.size()); }

void Tweens::SetRandomSeed(std::uint32_t seed) { R().random.seed(seed); }

float Tweens::RandomRange(float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(R().random);
}

void Tweens::Step(double deltaTime, double unscaledDeltaTime) {
  Registry& r = R();
  r.stepping = true;
  // Tweens added during the step start with the next one.
  const std::size_t count = r.playing.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Fetched by index each time because a callback may add tweens and so reallocate the vector;
    // the entry keeps the object alive.
    Tween* t = r.playing[i].get();
    if (!t->mRegistered || !t->mPlaying) continue;
    ENGINE_CONTAIN(t->Advance(t->mIgnoreTimeScale ? unscaledDeltaTime : deltaTime));
  }
  r.stepping = false;
  Sweep();
}

void Tweens::Reset() {
  Registry& r = R();
  // Drops everything without running Release or completion callbacks. The flag is cleared for
  // tweens still held elsewhere, and nextId keeps counting so that old handles do not match new
  // tweens.
  for (const auto& t : r.playing) t->mRegistered = false;
  r.playing.clear();
  r.pool.clear();
  r.stepping = false;
  r.left = false;
  r.random.seed(kDefaultSeed);
}

}  // namespace engine

#include "engine/Sequence.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sequence> Sequence::Create() { return Tweens::Add(std::make_shared<Sequence>(Private{})); }

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
  if (!tween || tween.get() == this || mStarted || mKilled) return *this;
  if (tween->mStarted || tween->mKilled || tween->mParent || !tween->mRegistered) return *this;
  Tweens::Unregister(tween.get());
  tween->mParent = this;
  tween->mPlaying = false;
  if (tween->mLoops < 0) tween->mLoops = 1;
  Item item{tween, mTimeline + tween->mDelay, tween->FullDuration()};
  mTimeline = item.start + item.span;
  mItems.push_back(std::move(item));
  SetDuration(static_cast<float>(mTimeline));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (!mStarted && !mKilled && seconds > 0) {
    mTimeline += seconds;
    SetDuration(static_cast<float>(mTimeline));
  }
  return *this;
}

void Sequence::Apply(float t, int increments, bool) {
  const double time = static_cast<double>(t) * mTimeline;
  // Moving back in time (a restart or a backward loop) rewinds the later tweens first, so on
  // a shared target the earliest tween still in play has the last word, as when moving on
  // the latest one has.
  const bool rewinding = time < mLastTime;
  mLastTime = time;
  const std::size_t n = mItems.size();
  for (std::size_t k = 0; k < n && !mKilled; ++k) {
    Item& item = mItems[rewinding ? n - 1 - k : k];
    Tween& child = *item.tween;
    if (!child.mStarted && time < item.start) continue;
    double local = std::clamp(time - item.start, 0.0, item.span);
    if (child.mStarted && local == child.mAppliedPosition && increments == child.mAppliedIncrements) continue;
    child.Goto(local, increments);
  }
}

void Sequence::Release() {
  for (auto& item : mItems) {
    Tween& child = *item.tween;
    child.mParent = nullptr;
    if (!child.mKilled) child.MarkKilled();
  }
  mItems.clear();
}

}  // namespace engine

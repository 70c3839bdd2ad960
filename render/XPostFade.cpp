#include "render/XPostFade.h"

#include "engine/Sequence.h"
#include "engine/Tweeners.h"

namespace {

// A float tween from `from`: the start is the leg's, whatever the record holds when the tween
// is first reached (the second leg of a sequence starts later).
std::shared_ptr<engine::Tween> Tween(XPostFade::Leg leg) {
  const float from = leg.from;
  return engine::Tweeners::Float([from] { return from; }, std::move(leg.setter), leg.to, leg.duration);
}

}  // namespace

void XPostFade::Start(Leg leg, bool inSequence) {
  Stop();
  auto tween = Tween(std::move(leg));
  if (!inSequence) {
    mTween = std::move(tween);
    return;
  }
  // The library kills a sequence when it completes: it stops and forgets its tweens then.
  auto sequence = engine::Sequence::Create();
  sequence->Append(tween);
  mTween = std::move(sequence);
}

void XPostFade::StartTwo(Leg first, Leg second) {
  Stop();
  auto sequence = engine::Sequence::Create();
  sequence->Append(Tween(std::move(first)));
  sequence->Append(Tween(std::move(second)));
  mTween = std::move(sequence);
}

void XPostFade::Stop() {
  if (mTween && mTween->IsActive()) mTween->Kill();
  mTween.reset();
}

bool XPostFade::running() const { return mTween && mTween->IsActive(); }

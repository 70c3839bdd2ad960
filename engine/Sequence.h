#pragma once
// A sequence: tweens and pauses laid one after another on one timeline, which loops, eases
// and completes as a tween of its own. Appending takes a tween out of the registry: from then
// on the sequence plays it (and ignores its own playback calls). A sequence is built before
// its first update; appending to one that has started does nothing.

#include <memory>
#include <vector>

#include "engine/Tween.h"

namespace engine {

class Sequence final : public Tween {
  struct Private {};

 public:
  explicit Sequence(Private) : Tween(0) { SetEase(Ease::Linear); }
  // A new empty sequence in the registry, playing.
  static std::shared_ptr<Sequence> Create();

  // Places the tween after everything so far (after its own delay). The tween must be fresh:
  // in the registry and not started. Endless loops of a nested tween count as one.
  Sequence& Append(const std::shared_ptr<Tween>& tween);
  Sequence& AppendInterval(float seconds);
  int ChildCount() const { return static_cast<int>(mItems.size()); }

 protected:
  void Apply(float t, int increments, bool backward) override;
  void Release() override;

 private:
  struct Item {
    std::shared_ptr<Tween> tween;
    double start = 0;
    double span = 0;
  };
  std::vector<Item> mItems;
  double mTimeline = 0;
  double mLastTime = -1;
};

}  // namespace engine

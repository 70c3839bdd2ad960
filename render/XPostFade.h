#pragma once
// The running fade of a post effect: float tweens of the tweening library from a start to an
// end over a duration with the library's default easing, one alone or wrapped in a sequence,
// or two one after the other in a sequence. The effect holds it so that it can stop it; the
// library kills a finished fade, which then forgets its setters. Setters write into a parameter
// record that scripts may replace, so they hold the record weakly. Fades advance with the
// library's per-frame update.

#include <functional>
#include <memory>

namespace engine {
class Tween;
}

class XPostFade {
 public:
  using Setter = std::function<void(float)>;
  struct Leg {
    float from = 0;
    float to = 0;
    float duration = 0;
    Setter setter;
  };

  XPostFade() = default;
  XPostFade(const XPostFade&) = delete;
  XPostFade& operator=(const XPostFade&) = delete;
  ~XPostFade() { Stop(); }

  // One tween; inSequence wraps it in a sequence that forgets itself when it completes.
  void Start(Leg leg, bool inSequence);
  // Two tweens in one sequence, the second after the first.
  void StartTwo(Leg first, Leg second);
  // Kills the running tween or sequence, if any, and forgets it.
  void Stop();
  bool running() const;

 private:
  std::shared_ptr<engine::Tween> mTween;
};

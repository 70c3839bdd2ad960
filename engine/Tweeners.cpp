/*
 * Animates a float or one vector of a transform from wherever it stands when playback first
 * reaches it. Each factory packs its arguments into a tween object and hands it to the registry;
 * Startup later captures the start and the change, or builds a path of offsets, and Apply turns
 * eased progress into a value and writes it. Startup must therefore run before Apply. Transforms
 * are held through a Ref that is looked up at every use, and a null result skips the write.
 */
#include "engine/Tweeners.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Mathf.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {
namespace {

class FloatTween final : public Tween {
 public:
  FloatTween(std::function<float()> getter, std::function<void(float)> setter, float end, float duration)
      : Tween(duration), mGetter(std::move(getter)), mSetter(std::move(setter)), mEnd(end) {}

 protected:
  // Without a getter the tween starts from 0, so the change equals the end value.
  void Startup() override {
    mStart = mGetter ? mGetter() : 0.0f;
    mChange = mEnd - mStart;
  }
  void Apply(float t, int increments, bool) override {
    // Whole increments add the full change again. From 2 to 5, with one increment done and t at
    // 0.5, the value is 2 + 3 * 1.5 = 6.5. Progress isn't clamped, so an ease that overshoots 1
    // carries the value past the end.
    if (mSetter) mSetter(mStart + mChange * (static_cast<float>(increments) + t));
  }
  // Dropping both functions also frees whatever they captured, even while someone still holds the
  // tween.
  void Release() override {
    mGetter = nullptr;
    mSetter = nullptr;
  }

 private:
  std::function<float()> mGetter;
  std::function<void(float)> mSetter;
  float mStart = 0, mChange = 0, mEnd;
};

// A tween of one Vector3 of a transform: read, change, write.
class TransformTween : public Tween {
 public:
  enum class Channel { Scale, LocalZ, LocalEuler, LocalPosition };
  TransformTween(Transform& target, Channel channel, Vector3 end, float duration)
      : Tween(duration), mTarget(&target), mChannel(channel), mEnd(end) {}

 protected:
  // LocalZ shares the whole-position read. The x and y of its start and change then hold numbers
  // that mean nothing, which is harmless because Write uses only z for that channel.
  Vector3 Read(const Transform& t) const {
    switch (mChannel) {
      case Channel::Scale:
        return t.localScale();
      case Channel::LocalEuler:
        return t.localEulerAngles();
      case Channel::LocalZ:
      case Channel::LocalPosition:
        break;
    }
    return t.localPosition();
  }
  void Write(Transform& t, Vector3 v) const {
    switch (mChannel) {
      case Channel::Scale:
        t.set_localScale(v);
        return;
      case Channel::LocalEuler:
        t.set_localEulerAngles(v);
        return;
      case Channel::LocalZ: {
        // The position is read afresh on each write, so x and y changes made by other code during
        // the tween are kept.
        Vector3 p = t.localPosition();
        p.z = v.z;
        t.set_localPosition(p);
        return;
      }
      case Channel::LocalPosition:
        t.set_localPosition(v);
        return;
    }
  }
  void Startup() override {
    // With the target gone the start stays zero, and Apply then writes nothing.
    if (Transform* t = mTarget.Get()) mStart = Read(*t);
    if (mChannel == Channel::LocalEuler) {
      // Angles read back lie in [0, 360); each is taken as itself or a turn less, whichever
      // lies nearer its end: 348 to 12 turns 24 degrees, while 0 to 360 is a full turn.
      auto near = [](float a, float end) { return std::fabs(end - a) <= std::fabs(end - (a - 360)) ? a : a - 360; };
      // Only a turn less is tried, not a turn more: 10 to 350 keeps 10 and climbs 340 degrees. On
      // a tie, such as 180 to 0, the angle stays as read.
      mStart = Vector3(near(mStart.x, mEnd.x), near(mStart.y, mEnd.y), near(mStart.z, mEnd.z));
    }
    mChange = mEnd - mStart;
  }
  void Apply(float t, int increments, bool) override {
    if (Transform* target = mTarget.Get()) Write(*target, mStart + mChange * (static_cast<float>(increments) + t));
  }
  void Release() override { mTarget.Reset(); }

  Ref<Transform> mTarget;
  Channel mChannel;
  Vector3 mStart, mChange, mEnd;
};

// A path of offsets from the start, visited at equal steps; it ends back at the start.
class OffsetPathTween final : public TransformTween {
 public:
  using MakePath = std::function<std::vector<Vector3>()>;
  // The end passed to the base is a dummy: this class overrides both Startup and Apply, and
  // neither uses it.
  OffsetPathTween(Transform& target, Channel channel, float duration, MakePath makePath)
      : TransformTween(target, channel, Vector3(), duration), mMakePath(std::move(makePath)) {}

 protected:
  void Startup() override {
    if (Transform* t = mTarget.Get()) mStart = Read(*t);
    // The path is built here rather than at creation, so a shake draws its random numbers when it
    // is first reached. The maker is needed once and is then dropped with its captures.
    mPath = mMakePath();
    mMakePath = nullptr;
  }
  // Increments are ignored, so incremental loops replay the path around the same start instead of
  // drifting.
  void Apply(float t, int, bool) override {
    Transform* target = mTarget.Get();
    // The size check also protects the unsigned subtraction of 2 below from wrapping.
    if (!target || mPath.size() < 2) return;
    float along = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(mPath.size() - 1);
    // With 5 points, t = 0.6 gives along 2.4: segment 2, 0.4 of the way. At t = 1 along is 4, and
    // the cap picks segment 3 with fraction 1, so i + 1 stays inside the path.
    auto i = std::min(static_cast<std::size_t>(along), mPath.size() - 2);
    Vector3 offset = Vector3::LerpUnclamped(mPath[i], mPath[i + 1], along - static_cast<float>(i));
    Write(*target, mStart + offset);
  }
  void Release() override {
    TransformTween::Release();
    mMakePath = nullptr;
  }

 private:
  MakePath mMakePath;
  std::vector<Vector3> mPath;
};

// Truncates: 10 a second over 0.25 seconds gives 2 moves. The minimum of 1 keeps very short tweens
// moving.
int Moves(int vibrato, float duration) {
  return std::max(1, static_cast<int>(static_cast<float>(vibrato) * duration));
}

// Odd moves swing back, scaled by elasticity, while the amplitude falls evenly. Four moves at
// elasticity 0.5 give factors 1, -0.375, 0.5 and -0.125, with a zero offset before and after.
std::vector<Vector3> PunchPath(Vector3 punch, int moves, float elasticity) {
  std::vector<Vector3> path{Vector3()};
  elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  for (int i = 0; i < moves; ++i) {
    float amplitude = 1.0f - static_cast<float>(i) / static_cast<float>(moves);
    float side = i % 2 == 0 ? 1.0f : -elasticity;
    path.push_back(punch * (amplitude * side));
  }
  path.push_back(Vector3());
  return path;
}

// The order of the random draws matters: under a fixed seed, adding or reordering one changes
// every shake that follows.
std::vector<Vector3> ShakePath(Vector3 strength, int moves, float randomness, bool fadeOut) {
  std::vector<Vector3> path{Vector3()};
  float angle = Tweens::RandomRange(0, 360);
  for (int i = 0; i < moves; ++i) {
    float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(moves) : 1.0f;
    if (i > 0) angle += 180 + Tweens::RandomRange(-randomness, randomness);
    float r = angle * Mathf::Deg2Rad;
    // Depth flips sign on each move and keeps at least half its strength, while x and y follow the
    // angle around a circle.
    float depth = (i % 2 == 0 ? 1.0f : -1.0f) * Tweens::RandomRange(0.5f, 1.0f);
    path.push_back(Vector3::Scale(Vector3(std::cos(r), std::sin(r), depth), strength) * fade);
  }
  path.push_back(Vector3());
  return path;
}

}  // namespace

std::shared_ptr<Tween> Tweeners::Float(std::function<float()> getter, std::function<void(float)> setter, float end,
                                       float duration) {
  return Tweens::Add(std::make_shared<FloatTween>(std::move(getter), std::move(setter), end, duration));
}

std::shared_ptr<Tween> Tweeners::Scale(Transform& target, Vector3 end, float duration) {
  return Tweens::Add(std::make_shared<TransformTween>(target, TransformTween::Channel::Scale, end, duration));
}

std::shared_ptr<Tween> Tweeners::LocalMoveZ(Transform& target, float z, float duration) {
  return Tweens::Add(
      std::make_shared<TransformTween>(target, TransformTween::Channel::LocalZ, Vector3(0, 0, z), duration));
}

std::shared_ptr<Tween> Tweeners::LocalRotate(Transform& target, Vector3 euler, float duration) {
  return Tweens::Add(std::make_shared<TransformTween>(target, TransformTween::Channel::LocalEuler, euler, duration));
}

std::shared_ptr<Tween> Tweeners::PunchRotation(Transform& target, Vector3 punch, float duration, int vibrato,
                                               float elasticity) {
  int moves = Moves(vibrato, duration);
  // Captures by value, because the path is built after this call has returned.
  return Tweens::Add(std::make_shared<OffsetPathTween>(target, TransformTween::Channel::LocalEuler, duration,
                                                       [=] { return PunchPath(punch, moves, elasticity); }));
}

std::shared_ptr<Tween> Tweeners::ShakeScale(Transform& target, float duration, Vector3 strength, int vibrato,
                                            float randomness, bool fadeOut) {
  int moves = Moves(vibrato, duration);
  return Tweens::Add(std::make_shared<OffsetPathTween>(target, TransformTween::Channel::Scale, duration, [=] {
    return ShakePath(strength, moves, randomness, fadeOut);
  }));
}

std::shared_ptr<Tween> Tweeners::ShakePosition(Transform& target, float duration, Vector3 strength, int vibrato,
                                               float randomness, bool fadeOut) {
  int moves = Moves(vibrato, duration);
  return Tweens::Add(std::make_shared<OffsetPathTween>(target, TransformTween::Channel::LocalPosition, duration, [=] {
    return ShakePath(strength, moves, randomness, fadeOut);
  }));
}

}  // namespace engine

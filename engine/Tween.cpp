#include "engine/Tween.h"

#include <memory>
#include <vector>

#include "engine/Exceptions.h"
#include "engine/Mathf.h"

namespace engine {
namespace {

struct TweenRecord {
  std::uint64_t id = 0;
  float duration = 0;
  double elapsed = 0;
  bool ignoreTimeScale = false;
  std::function<void(float)> onUpdate;
  std::function<void()> onComplete;
};

struct Registry {
  std::vector<std::unique_ptr<TweenRecord>> playing;
  std::vector<std::unique_ptr<TweenRecord>> pool;
  std::uint64_t nextId = 1;
};

Registry& R() {
  static Registry r;
  return r;
}

// Takes the tween out of the playing list into the pool; the caller runs its callbacks.
std::unique_ptr<TweenRecord> Take(std::uint64_t id) {
  auto& playing = R().playing;
  for (auto it = playing.begin(); it != playing.end(); ++it) {
    if ((*it)->id == id) {
      auto record = std::move(*it);
      playing.erase(it);
      return record;
    }
  }
  return nullptr;
}

void Retire(std::unique_ptr<TweenRecord> record, bool complete) {
  auto onUpdate = std::move(record->onUpdate);
  auto onComplete = std::move(record->onComplete);
  record->onUpdate = nullptr;
  record->onComplete = nullptr;
  record->id = 0;
  R().pool.push_back(std::move(record));
  if (complete) {
    if (onUpdate) ENGINE_CONTAIN(onUpdate(1.0f));
    if (onComplete) ENGINE_CONTAIN(onComplete());
  }
}

}  // namespace

bool TweenHandle::IsActive() const {
  for (const auto& t : R().playing)
    if (t->id == id) return true;
  return false;
}

void TweenHandle::Kill(bool complete) const {
  if (auto record = Take(id)) Retire(std::move(record), complete);
}

TweenHandle Tweens::To(float duration, std::function<void(float)> onUpdate, std::function<void()> onComplete,
                       bool ignoreTimeScale) {
  Registry& r = R();
  std::unique_ptr<TweenRecord> record;
  if (!r.pool.empty()) {
    record = std::move(r.pool.back());
    r.pool.pop_back();
  } else {
    record = std::make_unique<TweenRecord>();
  }
  record->id = r.nextId++;
  record->duration = duration > 0 ? duration : 0;
  record->elapsed = 0;
  record->ignoreTimeScale = ignoreTimeScale;
  record->onUpdate = std::move(onUpdate);
  record->onComplete = std::move(onComplete);
  TweenHandle handle{record->id};
  r.playing.push_back(std::move(record));
  return handle;
}

int Tweens::KillAll(bool complete) {
  std::vector<std::uint64_t> ids;
  for (const auto& t : R().playing) ids.push_back(t->id);
  int killed = 0;
  for (auto id : ids) {
    if (auto record = Take(id)) {
      Retire(std::move(record), complete);
      ++killed;
    }
  }
  return killed;
}

void Tweens::Clear() {
  KillAll(false);
  R().pool.clear();
}

int Tweens::PlayingCount() { return static_cast<int>(R().playing.size()); }
int Tweens::PooledCount() { return static_cast<int>(R().pool.size()); }

void Tweens::Step(double deltaTime, double unscaledDeltaTime) {
  std::vector<std::uint64_t> ids;
  for (const auto& t : R().playing) ids.push_back(t->id);
  for (auto id : ids) {
    TweenRecord* t = nullptr;
    for (const auto& p : R().playing)
      if (p->id == id) t = p.get();
    if (!t) continue;  // killed by an earlier callback
    t->elapsed += t->ignoreTimeScale ? unscaledDeltaTime : deltaTime;
    if (t->duration <= 0 || t->elapsed >= t->duration) {
      if (auto record = Take(id)) Retire(std::move(record), true);
    } else if (t->onUpdate) {
      auto update = t->onUpdate;  // the callback may kill its own tween
      ENGINE_CONTAIN(update(Mathf::Clamp01(static_cast<float>(t->elapsed / t->duration))));
    }
  }
}

void Tweens::Reset() {
  R().playing.clear();
  R().pool.clear();
}

}  // namespace engine

// The physics step: rigid bodies, then trigger contacts (the order is in Physics.h).

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"

namespace engine {
namespace {

struct Contact {
  std::shared_ptr<Collider> a, b;  // kept until the exit is reported, even when destroyed
  std::uint64_t runA = 0, runB = 0;
};

struct Report {
  TriggerContact kind;
  std::shared_ptr<Collider> a, b;
};

// Kept across steps so that a steady step allocates nothing.
struct StepState {
  std::vector<Contact> contacts, next;
  std::vector<Collider*> running;
  std::vector<Rigidbody*> bodies;
  std::vector<Bounds> bounds;
  std::vector<std::pair<int, int>> pairs;
  std::vector<char> continuing;
  std::vector<Report> reports;
  std::vector<std::shared_ptr<MonoBehaviour>> listeners;
  bool reporting = false;
};

StepState& State() {
  static StepState state;
  return state;
}

bool BoundsTouch(const Bounds& p, const Bounds& q) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(p.center[i] - q.center[i]) > p.extents[i] + q.extents[i]) return false;
  return true;
}

std::shared_ptr<Collider> Share(Collider* c) {
  return std::static_pointer_cast<Collider>(c->shared_from_this());
}

// To the running behaviours of self's object, in component order.
void Raise(StepState& s, TriggerContact kind, Collider* self, Collider* other) {
  if (self->IsDestroyed()) return;
  GameObject* go = self->gameObject();
  if (!go || go->IsDestroying()) return;
  s.listeners.clear();
  go->VisitComponents([&](Component* c) {
    if (auto* b = dynamic_cast<MonoBehaviour*>(c))
      s.listeners.push_back(std::static_pointer_cast<MonoBehaviour>(b->shared_from_this()));
    return true;
  });
  // Raise may not nest (the step is not re-entered), so the list is this call's alone.
  const std::size_t n = s.listeners.size();
  for (std::size_t i = 0; i < n; ++i) {
    MonoBehaviour* b = s.listeners[i].get();
    if (!b->IsDestroyed() && b->isActiveAndEnabled()) b->EngineTriggerContact(kind, other);
  }
  s.listeners.clear();
}

}  // namespace

void Physics::Simulate(float dt) {
  ENGINE_ASSERT_MAIN_THREAD();
  StepState& s = State();
  if (s.reporting) return;  // a report cannot run another step
  Rigidbody::IntegrateAll(dt);

  Collider::CollectRunning(s.running);
  const int n = static_cast<int>(s.running.size());
  const bool anyTrigger =
      std::any_of(s.running.begin(), s.running.end(), [](const Collider* c) { return c->isTrigger(); });
  // Without a trigger nothing pairs: only last step's contacts can end.
  if (!anyTrigger && s.contacts.empty()) {
    s.running.clear();
    return;
  }
  s.bodies.clear();
  s.bounds.clear();
  for (int i = 0; i < n; ++i) {
    Collider* c = s.running[i];
    c->mStepIndex = i;
    if (anyTrigger) {
      s.bodies.push_back(c->attachedRigidbody());
      s.bounds.push_back(c->bounds());
    }
  }

  s.pairs.clear();
  if (anyTrigger) {
    for (int i = 0; i < n; ++i) {
      if (!s.running[i]->isTrigger()) continue;
      for (int j = 0; j < n; ++j) {
        if (j == i || (j < i && s.running[j]->isTrigger())) continue;  // two triggers pair once
        Rigidbody* bi = s.bodies[i];
        Rigidbody* bj = s.bodies[j];
        if ((!bi && !bj) || bi == bj) continue;
        if (!BoundsTouch(s.bounds[i], s.bounds[j])) continue;
        if (!Collider::Overlap(*s.running[i], *s.running[j])) continue;
        s.pairs.emplace_back(std::min(i, j), std::max(i, j));
      }
    }
    std::sort(s.pairs.begin(), s.pairs.end());
  }

  // Which contacts go on; the rest end.
  s.reports.clear();
  s.continuing.assign(s.pairs.size(), 0);
  auto indexOf = [&](const std::shared_ptr<Collider>& c, std::uint64_t run) {
    const int i = c->mStepIndex;
    return i >= 0 && i < n && s.running[i] == c.get() && c->runCount() == run && !c->IsDestroyed() ? i : -1;
  };
  for (const Contact& contact : s.contacts) {
    const int ia = indexOf(contact.a, contact.runA), ib = indexOf(contact.b, contact.runB);
    bool goesOn = false;
    if (ia >= 0 && ib >= 0) {
      const auto key = std::make_pair(ia, ib);
      auto it = std::lower_bound(s.pairs.begin(), s.pairs.end(), key);
      if (it != s.pairs.end() && *it == key) {
        s.continuing[it - s.pairs.begin()] = 1;
        goesOn = true;
      }
    }
    if (!goesOn) s.reports.push_back({TriggerContact::Exit, contact.a, contact.b});
  }
  s.next.clear();
  for (std::size_t k = 0; k < s.pairs.size(); ++k) {
    Collider* a = s.running[s.pairs[k].first];
    Collider* b = s.running[s.pairs[k].second];
    Contact contact{Share(a), Share(b), a->runCount(), b->runCount()};
    s.reports.push_back(
        {s.continuing[k] ? TriggerContact::Stay : TriggerContact::Enter, contact.a, contact.b});
    s.next.push_back(std::move(contact));
  }
  std::swap(s.contacts, s.next);
  s.next.clear();
  for (Collider* c : s.running) c->mStepIndex = -1;
  s.running.clear();
  s.bodies.clear();

  if (s.reports.empty()) return;
  s.reporting = true;
  // The reports are this step's; a report may destroy any collider (kept alive by the list).
  const std::size_t count = s.reports.size();
  for (std::size_t k = 0; k < count; ++k) {
    const Report& r = s.reports[k];
    Raise(s, r.kind, r.a.get(), r.b.get());
    Raise(s, r.kind, r.b.get(), r.a.get());
  }
  s.reports.clear();
  s.reporting = false;
}

int Physics::contactCount() { return static_cast<int>(State().contacts.size()); }

void Physics::ResetContacts() {
  StepState& s = State();
  s.contacts.clear();
  s.next.clear();
  s.reports.clear();
  s.listeners.clear();
  s.reporting = false;
}

}  // namespace engine

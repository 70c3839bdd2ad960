/*
 * Walks agents over Detour meshes: Bind ties an agent to one mesh instance, Plan gives it a
 * polygon corridor, Step moves it along that corridor, and Place writes the result back to the
 * object's transform. Corridor positions are in the instance's own space, while transforms,
 * destinations and link ends are in world space. The state keeps the instance's id and version, so
 * once a mesh is rebuilt or removed the next Step binds and plans again. Running agents are listed
 * as raw pointers in NavSystem, and StepAll goes through that list.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/nav/NavSystem.h"

namespace engine {
namespace {

// Sizes both the corridor and the local array in Plan, so a path that findPath returns fits the
// corridor.
constexpr int kMaxPath = 256;
constexpr int kMaxCorners = 16;

Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

struct NavMeshAgent::State {
  int instance = 0;
  std::uint64_t version = 0;
  dtPathCorridor corridor;
  dtQueryFilter filter;
  Vector3 placed;          // the object's position as the agent last left it
  bool bound = false;
  bool crossing = false;   // walking over an off-mesh link by itself
  float remaining = Mathf::Infinity;
  Vector3 requested;       // the destination as asked for
  State() { corridor.init(kMaxPath); }

  // Looks the instance up on each call instead of keeping a pointer. A version other than the one
  // bound to gives null, because polygon references into replaced tiles no longer hold.
  NavInstance* Instance() const {
    NavInstance* inst = bound ? NavSystem::Get().Find(instance) : nullptr;
    return inst && inst->query && inst->version == version ? inst : nullptr;
  }
};

NavMeshAgent::NavMeshAgent() : mState(std::make_unique<State>()) {}

// The list holds raw pointers, so the agent has to leave it before its memory goes.
NavMeshAgent::~NavMeshAgent() { std::erase(NavSystem::Get().agents, this); }

// Shifts the remembered position together with the object, so Step does not take the change for a
// move by hand. Going from 0 to 0.5 raises both by 0.5.
void NavMeshAgent::set_baseOffset(float offset) {
  const float delta = offset - mBaseOffset;
  mBaseOffset = offset;
  // The object keeps standing on the same mesh point.
  if (mState->bound) mState->placed += Vector3::up() * delta;
  if (Transform* t = transform(); t && mState->bound) t->set_position(t->position() + Vector3::up() * delta);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
  // A target within 0.0001 of the last request keeps the current path, so setting the same point
  // every frame does not plan every frame.
  if (mHasPath && mState->Instance() && (target - mState->requested).sqrMagnitude() < 1e-8f) return true;
  mState->requested = target;
  mDestination = target;
  mPending = true;
  if (mState->Instance()) Plan();
  return true;
}

// Cuts the corridor back to the agent's own polygon and keeps its position, so the agent stays
// bound. A destination still waiting for a mesh is dropped as well.
void NavMeshAgent::ResetPath() {
  mHasPath = false;
  mPending = false;
  mState->remaining = Mathf::Infinity;
  if (mState->Instance()) {
    float pos[3];
    dtVcopy(pos, mState->corridor.getPos());
    mState->corridor.reset(mState->corridor.getFirstPoly(), pos);
  }
}

float NavMeshAgent::remainingDistance() const { return mHasPath ? mState->remaining : Mathf::Infinity; }

bool NavMeshAgent::isOnNavMesh() const { return isActiveAndEnabled() && mState->Instance() != nullptr; }

// While a link is being crossed the corridor already stands at its far end, so this answers the
// link's end and not the object's place.
Vector3 NavMeshAgent::nextPosition() const {
  NavInstance* inst = mState->Instance();
  return inst ? inst->ToWorld(V(mState->corridor.getPos())) : (transform() ? transform()->position() : Vector3{});
}

std::vector<Vector3> NavMeshAgent::pathCorners() const {
  std::vector<Vector3> out;
  NavInstance* inst = mState->Instance();
  if (!inst || !mHasPath) return out;
  float corners[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  const int n = mState->corridor.findCorners(corners, flags, refs, kMaxCorners, inst->query, &mState->filter);
  out.push_back(inst->ToWorld(V(mState->corridor.getPos())));
  for (int i = 0; i < n; ++i) out.push_back(inst->ToWorld(V(&corners[i * 3])));
  return out;
}

// The path is dropped first so that Bind has nothing to plan, and the transform is set before Bind
// because the search starts from it. On failure the object stays at p, unbound.
bool NavMeshAgent::Warp(Vector3 p) {
  ResetPath();
  mLink = {};
  mState->crossing = false;
  if (Transform* t = transform()) t->set_position(p);
  mState->bound = false;
  return Bind();
}

void NavMeshAgent::CompleteOffMeshLink() {
  if (!mLink.valid) return;
  NavInstance* inst = mState->Instance();
  mLink = {};
  mState->crossing = false;
  // Step already moved the corridor to the link's far end when the agent entered it, so placing
  // the object at the corridor position finishes the crossing.
  if (inst) Place(V(mState->corridor.getPos()));
}

// Erasing before adding keeps the agent from being listed twice. mPending is left alone, so a
// destination set while not running is planned once Bind succeeds.
void NavMeshAgent::EngineRunningChanged(bool running) {
  auto& agents = NavSystem::Get().agents;
  std::erase(agents, this);
  mState->bound = false;
  mHasPath = false;
  mLink = {};
  mState->crossing = false;
  mVelocity = {};
  if (running) {
    agents.push_back(this);
    Bind();
  }
}

// Copies settings only: the path, destination, link and stopped flag start fresh, and the copy
// binds for itself when it runs.
std::shared_ptr<Component> NavMeshAgent::Clone() const {
  auto c = std::make_shared<NavMeshAgent>();
  c->agentTypeID = agentTypeID;
  c->speed = speed;
  c->stoppingDistance = stoppingDistance;
  c->radius = radius;
  c->height = height;
  c->areaMask = areaMask;
  c->obstacleAvoidanceType = obstacleAvoidanceType;
  c->autoTraverseOffMeshLink = autoTraverseOffMeshLink;
  c->mBaseOffset = mBaseOffset;
  c->set_enabled(enabled());
  return c;
}

bool NavMeshAgent::Bind() {
  Transform* t = transform();
  if (!t) return false;
  NavSystem& sys = NavSystem::Get();
  // The filter takes the area mask here, so a change of areaMask counts from the next bind.
  SetAreaMask(mState->filter, areaMask);
  const Vector3 feet = t->position() - Vector3::up() * mBaseOffset;
  const float reach = std::max(radius * 2.0f, 1.0f);
  dtPolyRef ref = 0;
  float nearest[3];
  NavInstance* inst = nullptr;
  // Only meshes built for this agent's type.
  float bestDist = Mathf::Infinity;
  // Half extents of the search box. The default radius 0.5 and height 2 search 1 unit sideways and
  // 2 units up and down.
  const float ext[3] = {reach, std::max(height, 1.0f), reach};
  for (auto& candidate : sys.instances) {
    if (!candidate->query || candidate->data->agentTypeID() != agentTypeID) continue;
    const Vector3 local = candidate->ToLocal(feet);
    const float c[3] = {local.x, local.y, local.z};
    dtPolyRef r = 0;
    float pt[3];
    if (dtStatusFailed(candidate->query->findNearestPoly(c, ext, &mState->filter, &r, pt)) || !r) continue;
    const float d = dtVdistSqr(c, pt);
    if (d < bestDist) {
      bestDist = d;
      inst = candidate.get();
      ref = r;
      dtVcopy(nearest, pt);
    }
  }
  if (!inst) {
    mState->bound = false;
    return false;
  }
  mState->bound = true;
  mState->instance = inst->id;
  mState->version = inst->version;
  mState->corridor.reset(ref, nearest);
  mLink = {};
  mState->crossing = false;
  Place(V(nearest));
  // A path held before the mesh changed is planned again from the new polygon, towards the point
  // first requested and not the snapped one.
  if (mHasPath || mPending) Plan();
  return true;
}

void NavMeshAgent::Plan() {
  NavInstance* inst = mState->Instance();
  mPending = false;
  if (!inst) return;
  const Vector3 local = inst->ToLocal(mState->requested);
  const float c[3] = {local.x, local.y, local.z};
  const float reach = std::max(radius * 2.0f, 1.0f);
  const float ext[3] = {reach, std::max(height, 1.0f) * 2.0f, reach};
  dtPolyRef endRef = 0;
  float end[3];
  if (dtStatusFailed(inst->query->findNearestPoly(c, ext, &mState->filter, &endRef, end)) || !endRef) {
    mHasPath = false;
    mState->remaining = Mathf::Infinity;
    return;
  }
  dtPolyRef polys[kMaxPath];
  int n = 0;
  const float* pos = mState->corridor.getPos();
  inst->query->findPath(mState->corridor.getFirstPoly(), endRef, pos, end, &mState->filter, polys, &n, kMaxPath);
  if (n == 0) {
    mHasPath = false;
    return;
  }
  float target[3];
  dtVcopy(target, end);
  // The path ends short of the goal polygon when the goal cannot be reached or the path is cut at
  // kMaxPath. The corridor then aims at the point of its last polygon closest to the goal.
  if (polys[n - 1] != endRef) inst->query->closestPointOnPoly(polys[n - 1], end, target, nullptr);
  mState->corridor.setCorridor(target, polys, n);
  mDestination = inst->ToWorld(V(end));
  mHasPath = true;
  mState->remaining = Mathf::Infinity;
}

void NavMeshAgent::Place(Vector3 local) {
  NavInstance* inst = mState->Instance();
  Transform* t = transform();
  if (!inst || !t) return;
  t->set_position(inst->ToWorld(local) + Vector3::up() * mBaseOffset);
  // Read back from the transform, so any rounding in it does not look like a move by hand in the
  // next Step.
  mState->placed = t->position();
}

void NavMeshAgent::Step(float dt) {
  State& s = *mState;
  if (!s.Instance() && !Bind()) {
    mVelocity = {};
    return;
  }
  NavInstance* inst = s.Instance();
  Transform* t = transform();
  if (!t) return;
  // Moved by hand (not while a link is being crossed by someone else): stand where it was put.
  if (!mLink.valid && (t->position() - s.placed).sqrMagnitude() > 1e-8f) {
    s.bound = false;
    if (!Bind()) return;
    inst = s.Instance();
  }
  if (mPending) Plan();
  mVelocity = {};
  // The negated test also stops on a NaN dt, and the divisions by dt below rely on it.
  if (!mHasPath || mStopped || !(dt > 0)) return;

  if (mLink.valid) {
    if (!s.crossing) return;  // waits for CompleteOffMeshLink
    const Vector3 here = t->position() - Vector3::up() * mBaseOffset;
    const Vector3 end = mLink.endPos;
    // Crosses in a straight line in world space, without asking the mesh.
    const Vector3 next = Vector3::MoveTowards(here, end, speed * dt);
    mVelocity = (next - here) / dt;
    t->set_position(next + Vector3::up() * mBaseOffset);
    s.placed = t->position();
    if ((next - end).sqrMagnitude() < 1e-8f) {
      mLink = {};
      s.crossing = false;
    }
    return;
  }

  const Vector3 start = V(s.corridor.getPos());
  float budget = speed * dt;
  float corners[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  // One pass reaches at most one corner. At speed 3.5 and dt 0.02 the budget is 0.07; a corner
  // 0.05 away uses 0.05 and leaves 0.02 for the next pass. Budget left after eight passes is
  // dropped.
  for (int pass = 0; pass < 8 && budget > 0; ++pass) {
    const int n = s.corridor.findCorners(corners, flags, refs, kMaxCorners, inst->query, &s.filter);
    if (n == 0) {
      s.remaining = 0;
      break;
    }
    const Vector3 pos = V(s.corridor.getPos());
    float length = 0;
    Vector3 prev = pos;
    for (int i = 0; i < n; ++i) {
      length += Vector3::Distance(prev, V(&corners[i * 3]));
      prev = V(&corners[i * 3]);
    }
    const bool endVisible = (flags[n - 1] & DT_STRAIGHTPATH_END) != 0;
    // The end is out of sight when it lies beyond kMaxCorners corners or behind an off-mesh link.
    // The remaining distance is then infinite and stoppingDistance does not apply yet.
    s.remaining = endVisible ? length : Mathf::Infinity;
    const float allowed = endVisible ? length - stoppingDistance : Mathf::Infinity;
    if (allowed <= 1e-5f) break;  // within stopping distance
    // With a straight 1.03 left and a stoppingDistance of 1, allowed is 0.03, so a budget of 0.07
    // is cut to 0.03 and 1.0 remains.
    const float step = std::min(budget, allowed);
    const Vector3 corner = V(corners);
    const float d = Vector3::Distance(pos, corner);
    if (d <= step) {
      budget -= d;
      if (flags[0] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) {
        dtPolyRef linkRefs[2];
        float linkStart[3], linkEnd[3];
        s.corridor.movePosition(corners, inst->query, &s.filter);
        // On success this takes the corridor past the link and sets its position to the far end,
        // while the object is put at the link's start.
        if (s.corridor.moveOverOffmeshConnection(refs[0], linkRefs, linkStart, linkEnd, inst->query)) {
          mLink.valid = true;
          mLink.activated = true;
          mLink.linkType = OffMeshLinkType::LinkTypeManual;
          mLink.startPos = inst->ToWorld(V(linkStart));
          mLink.endPos = inst->ToWorld(V(linkEnd));
          s.crossing = autoTraverseOffMeshLink;
          t->set_position(inst->ToWorld(V(linkStart)) + Vector3::up() * mBaseOffset);
          s.placed = t->position();
          mVelocity = (inst->ToWorld(V(linkStart)) - inst->ToWorld(start)) / dt;
          return;
        }
        continue;
      }
      s.corridor.movePosition(corners, inst->query, &s.filter);
    } else {
      const Vector3 to = pos + (corner - pos) * (step / d);
      const float p[3] = {to.x, to.y, to.z};
      budget -= step;
      // The corridor slides the wanted point along the mesh surface, so the position it ends at
      // can differ from p.
      s.corridor.movePosition(p, inst->query, &s.filter);
      if (endVisible) s.remaining = length - step;
    }
    if (step >= allowed) {
      if (endVisible) s.remaining = std::max(0.0f, length - allowed);
      break;
    }
  }
  const Vector3 now = V(s.corridor.getPos());
  // Both points are in the instance's space; a difference of points needs its rotation but not its
  // position.
  mVelocity = inst->rotation * (now - start) / dt;
  Place(now);
}

void NavMeshAgent::StepAll(float dt) {
  // A step calls out to nothing that adds or removes agents; index anyway, so a change could not
  // leave the loop on a freed element.
  auto& agents = NavSystem::Get().agents;
  for (size_t i = 0; i < agents.size(); ++i) agents[i]->Step(dt);
}

}  // namespace engine

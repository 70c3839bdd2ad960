#pragma once
// The navigation agent: a component that walks its object over the navigation mesh.
//
// A running agent binds to the nearest mesh polygon within reach of its object (retrying every
// navigation step until one is there). A destination, once the agent is bound, gets a path
// (Detour's corridor from the agent's polygon to the polygon nearest the destination; the
// destination then reads as that nearest point). Each navigation step the agent walks speed ×
// delta along the path's corners, never further than stoppingDistance short of the end, and
// places its object there, raised by baseOffset. A stopped agent keeps its path and stands.
// Moving the object by hand moves the agent to the mesh point nearest the new place. On an
// off-mesh link the agent either crosses it at its speed (autoTraverseOffMeshLink) or waits on
// the link's start until CompleteOffMeshLink. Agents do not steer around each other: the
// avoidance quality is a stored setting.

#include <memory>
#include <optional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Vector.h"

class dtPathCorridor;

namespace engine {

enum class ObstacleAvoidanceType {
  NoObstacleAvoidance = 0,
  LowQualityObstacleAvoidance = 1,
  MedQualityObstacleAvoidance = 2,
  GoodQualityObstacleAvoidance = 3,
  HighQualityObstacleAvoidance = 4,
};

enum class OffMeshLinkType { LinkTypeManual = 0, LinkTypeDropDown = 1, LinkTypeJumpAcross = 2 };

struct OffMeshLinkData {
  bool valid = false;
  bool activated = false;
  OffMeshLinkType linkType = OffMeshLinkType::LinkTypeManual;
  Vector3 startPos, endPos;
};

class NavMeshAgent : public Behaviour {
 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  int agentTypeID = 0;
  float speed = 3.5f;
  float stoppingDistance = 0;
  float radius = 0.5f;
  float height = 2.0f;
  int areaMask = -1;
  ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
  bool autoTraverseOffMeshLink = true;

  float baseOffset() const { return mBaseOffset; }
  void set_baseOffset(float offset);

  // The end of the current path (the requested point until the agent has planned one).
  Vector3 destination() const { return mDestination; }
  void set_destination(Vector3 target) { SetDestination(target); }
  // False when the point is not finite.
  bool SetDestination(Vector3 target);
  void ResetPath();
  bool hasPath() const { return mHasPath; }
  bool pathPending() const { return mPending; }
  // The length of the path still to walk (infinity without a path).
  float remainingDistance() const;

  bool isStopped() const { return mStopped; }
  void set_isStopped(bool stopped) { mStopped = stopped; }
  void Stop() { mStopped = true; }
  void Resume() { mStopped = false; }

  bool isOnNavMesh() const;
  // Moves the agent to the mesh point nearest p (dropping its path); false when none is near.
  bool Warp(Vector3 p);
  Vector3 nextPosition() const;
  Vector3 velocity() const { return mVelocity; }
  // The corners still ahead, the agent's own position first.
  std::vector<Vector3> pathCorners() const;

  bool isOnOffMeshLink() const { return mLink.valid; }
  OffMeshLinkData currentOffMeshLinkData() const { return mLink; }
  // Puts the agent at the end of the link it stands on and walks on.
  void CompleteOffMeshLink();

  // Every running agent's step (the navigation step).
  static void StepAll(float dt);

 protected:
  void EngineRunningChanged(bool running) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  struct State;
  void Step(float dt);
  bool Bind();
  void Plan();
  void Place(Vector3 local);
  std::unique_ptr<State> mState;
  Vector3 mDestination;
  Vector3 mVelocity;
  float mBaseOffset = 0;
  bool mHasPath = false;
  bool mPending = false;  // a destination set while not bound
  bool mStopped = false;
  OffMeshLinkData mLink;
};

}  // namespace engine

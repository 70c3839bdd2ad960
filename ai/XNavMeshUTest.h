#pragma once
// XNavMeshUTest: a scene component for trying the run-time navigation setup. By its mode it
// sends a group of agents to targets in turn, moves one agent to the clicked point and carries
// it over off-mesh links by a chosen motion, or swings a carving obstacle back and forth.
// Main thread only. Headless, the click is the injected primary mouse button and pointer
// position, and the editor's marker is a gizmo record.

#include <cstdint>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"

enum class XNavMeshUTestMode : int32_t { TestRoot = 0, TestAgent = 1, TestNavMeshObsolete = 2 };
enum class OffMeshLinkMoveMethod : int32_t { Teleport = 0, NormalSpeed = 1, Parabola = 2, Curve = 3 };

class XNavMeshUTest : public engine::MonoBehaviour {
 public:
  XNavMeshUTestMode testMode = XNavMeshUTestMode::TestRoot;
  float moveTime = 0;
  float moveSec = 8;
  std::vector<engine::Ref<engine::NavMeshAgent>> agents;
  std::vector<engine::Ref<engine::GameObject>> targets;
  int32_t targetCurIndex = -1;
  engine::Ref<engine::NavMeshAgent> navMeshAgent;
  engine::RaycastHit raycastHitInfo;
  OffMeshLinkMoveMethod m_Method = OffMeshLinkMoveMethod::Parabola;
  engine::AnimationCurve m_Curve;
  float randDistance = 20, randRange = 1, randSec = 2;
  engine::Vector3 randPos{engine::Mathf::Infinity, engine::Mathf::Infinity, engine::Mathf::Infinity};
  engine::Ref<engine::NavMeshObstacle> obstacle;
  float carveTime = 0;
  float carveSec = 3;
  float amplitude = 4;
  float period = 3;
  engine::Vector3 direction{0, 0, 1};
  engine::Vector3 startPosition;
  bool isInit = false;

  // The editor's scene view: a green wire cube of size 1 at randPos once it is finite.
  void OnDrawGizmos();

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override {}
  void OnDisable() override;

 private:
  engine::Task CrossLinks();
};

/*
 * Runs one of three navigation trials, picked by testMode. OnEnable gathers the component or lists
 * the mode works on, and Update then drives the mode from them. In the agent mode Start also
 * launches CrossLinks, a coroutine that looks for an off-mesh link under the agent: a click only
 * sets the destination, while the coroutine moves the transform across links.
 */
#include "ai/XNavMeshUTest.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/DebugDraw.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void XNavMeshUTest::OnEnable() {
  // The drawer captures this, so OnDisable has to remove it again under the same instance id.
  engine::Gizmos::AddSceneDrawer(GetInstanceID(), [this] { OnDrawGizmos(); });
  switch (testMode) {
    case XNavMeshUTestMode::TestNavMeshObsolete:
      obstacle = GetComponent<engine::NavMeshObstacle>();
      break;
    case XNavMeshUTestMode::TestAgent:
      navMeshAgent = GetComponent<engine::NavMeshAgent>();
      // With automatic crossing left on, the agent would move itself over a link while CrossLinks
      // is moving it too.
      if (navMeshAgent) navMeshAgent->autoTraverseOffMeshLink = false;
      break;
    case XNavMeshUTestMode::TestRoot: {
      // OnEnable can run again, and without the clear each agent would be listed twice.
      agents.clear();
      for (engine::NavMeshAgent* a : gameObject()->GetComponentsInChildren<engine::NavMeshAgent>(true))
        agents.push_back(a);
      // Targets already listed win; the children of "targets" are only a fallback.
      if (targets.empty()) {
        if (engine::Transform* root = transform()->Find("targets"))
          for (int i = 0; i < root->childCount(); ++i) targets.push_back(root->GetChild(i)->gameObject());
      }
      break;
    }
  }
}

void XNavMeshUTest::OnDisable() { engine::Gizmos::RemoveSceneDrawer(GetInstanceID()); }

void XNavMeshUTest::Start() {
  if (testMode == XNavMeshUTestMode::TestAgent) StartCoroutine(CrossLinks());
}

void XNavMeshUTest::Update() {
  const float now = engine::Time::time();
  if (testMode == XNavMeshUTestMode::TestNavMeshObsolete) {
    // The centre of the swing is taken once, so enabling the component again does not shift it.
    if (!isInit) {
      startPosition = transform()->position();
      isInit = true;
    }
    if (engine::NavMeshObstacle* o = obstacle.Get(); o && (carveTime <= 0 || now - carveTime >= carveSec)) {
      carveTime = now;
      o->carveOnlyStationary = false;
      o->carvingMoveThreshold = amplitude + 1;
      o->carvingTimeToStationary = carveSec;
      o->carving = true;
      o->set_enabled(false);
      o->set_enabled(true);
    }
    // Computed from the fixed centre, so no error adds up. With amplitude 4 and period 3 the
    // offset is +4 at 0.75 s, 0 at 1.5 s and -4 at 2.25 s.
    transform()->set_position(startPosition +
                              direction * amplitude * std::sin(now * 2 * engine::Mathf::PI / period));
  }
  if (testMode == XNavMeshUTestMode::TestAgent && engine::Input::GetMouseButtonDown(0) &&
      !engine::Input::GetKey(engine::KeyCode::LeftShift)) {
    if (engine::Camera* cam = engine::Camera::main()) {
      const engine::Ray ray = cam->ScreenPointToRay(engine::Input::mousePosition());
      if (engine::Physics::Raycast(ray, raycastHitInfo) && navMeshAgent)
        navMeshAgent->SetDestination(raycastHitInfo.point);
    }
  }
  if (moveTime <= 0 || now - moveTime >= moveSec) {
    moveTime = now;
    if (testMode == XNavMeshUTestMode::TestRoot && !targets.empty()) {
      const int count = static_cast<int>(targets.size());
      // Three targets give -1, 0, 1, 2, 0; an index left too high by a shortened list also returns
      // to 0.
      targetCurIndex = targetCurIndex == -1 || targetCurIndex >= count - 1 ? 0 : targetCurIndex + 1;
      engine::GameObject* target = targets[static_cast<size_t>(targetCurIndex)].Get();
      if (target)
        for (auto& ref : agents)
          if (engine::NavMeshAgent* a = ref.Get(); a && a->isOnNavMesh())
            a->SetDestination(target->transform()->position());
    }
  }
}

engine::Task XNavMeshUTest::CrossLinks() {
  for (;;) {
    engine::NavMeshAgent* agent = navMeshAgent.Get();
    if (agent && agent->isOnOffMeshLink()) {
      const engine::OffMeshLinkData link = agent->currentOffMeshLinkData();
      // The agent's transform sits baseOffset above the surface, so the link's end is raised by as
      // much.
      const engine::Vector3 end = link.endPos + engine::Vector3::up() * agent->baseOffset();
      const engine::Vector3 start = agent->transform()->position();
      if (m_Method == OffMeshLinkMoveMethod::NormalSpeed) {
        // MoveTowards does not overshoot and yields end itself on the last step, which ends the
        // loop. The agent is tested again after each wait.
        while (navMeshAgent && !(navMeshAgent->transform()->position() == end)) {
          engine::Transform* t = navMeshAgent->transform();
          t->set_position(engine::Vector3::MoveTowards(t->position(), end,
                                                       navMeshAgent->speed * engine::Time::deltaTime()));
          co_await engine::NextFrame{};
        }
      } else if (m_Method == OffMeshLinkMoveMethod::Parabola || m_Method == OffMeshLinkMoveMethod::Curve) {
        const float duration = 0.5f;
        float t = 0;
        while (t < 1 && navMeshAgent) {
          // The parabola is 8 * (t - t * t): 0 at the start, 1.5 at t = 0.25, and 2 at its top at
          // t = 0.5.
          const float lift = m_Method == OffMeshLinkMoveMethod::Parabola ? 2.0f * 4.0f * (t - t * t) : m_Curve.Evaluate(t);
          navMeshAgent->transform()->set_position(start + (end - start) * std::min(t, 1.0f) +
                                                  engine::Vector3::up() * lift);
          t += engine::Time::deltaTime() / duration;
          co_await engine::NextFrame{};
        }
      }
      // Teleport matches neither branch above and comes straight here. Until this call the agent
      // still counts as being on the link.
      if (navMeshAgent) navMeshAgent->CompleteOffMeshLink();
    }
    // Without this wait the endless loop would never give the frame back when there is no link.
    co_await engine::NextFrame{};
  }
}

void XNavMeshUTest::OnDrawGizmos() {
  if (std::isinf(randPos.x) && std::isinf(randPos.y) && std::isinf(randPos.z)) return;
  engine::Gizmos::set_color(engine::Color::green());
  engine::Gizmos::DrawWireCube(randPos, engine::Vector3::one());
}

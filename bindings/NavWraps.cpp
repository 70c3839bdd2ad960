/*
 * Exposes a navigation agent, its avoidance-quality enum and a model mover to scripts, each in a
 * single builder chain that ends with End. The members are bound by their own addresses, with no
 * adapter functions between. Plain fields go through Var and accessor functions through Prop,
 * which decides whether a script's write runs native code or just stores a value.
 */
#include "bindings/NavWraps.h"

#include "core/script/ScriptClass.h"
#include "engine/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "map/XModelAgent.h"

namespace bindings {

void Wrap_NavMeshAgent(script::Registrar& r) {
  using A = engine::NavMeshAgent;
  // A Prop with two functions sends writes through the setter, as destination does with
  // set_destination. Those with a getter alone, such as hasPath and velocity, give scripts no way
  // to assign them.
  r.BeginClass<A, engine::Behaviour>("NavMeshAgent")
      .Func<&A::SetDestination>("SetDestination")
      .Func<&A::ResetPath>("ResetPath")
      .Func<&A::Warp>("Warp")
      .Func<&A::CompleteOffMeshLink>("CompleteOffMeshLink")
      .Prop<&A::destination, &A::set_destination>("destination")
      .Prop<&A::isStopped, &A::set_isStopped>("isStopped")
      .Prop<&A::baseOffset, &A::set_baseOffset>("baseOffset")
      .Var<&A::speed>("speed")
      .Var<&A::stoppingDistance>("stoppingDistance")
      .Var<&A::radius>("radius")
      .Var<&A::height>("height")
      .Var<&A::agentTypeID>("agentTypeID")
      .Var<&A::areaMask>("areaMask")
      .Var<&A::obstacleAvoidanceType>("obstacleAvoidanceType")
      .Var<&A::autoTraverseOffMeshLink>("autoTraverseOffMeshLink")
      .Prop<&A::hasPath>("hasPath")
      .Prop<&A::pathPending>("pathPending")
      .Prop<&A::remainingDistance>("remainingDistance")
      .Prop<&A::isOnNavMesh>("isOnNavMesh")
      .Prop<&A::isOnOffMeshLink>("isOnOffMeshLink")
      .Prop<&A::velocity>("velocity")
      .Prop<&A::nextPosition>("nextPosition")
      .End();
}

void Wrap_ObstacleAvoidanceType(script::Registrar& r) {
  using E = engine::ObstacleAvoidanceType;
  r.BeginEnum<E>("ObstacleAvoidanceType")
      .Value("NoObstacleAvoidance", E::NoObstacleAvoidance)
      .Value("LowQualityObstacleAvoidance", E::LowQualityObstacleAvoidance)
      .Value("MedQualityObstacleAvoidance", E::MedQualityObstacleAvoidance)
      .Value("GoodQualityObstacleAvoidance", E::GoodQualityObstacleAvoidance)
      .Value("HighQualityObstacleAvoidance", E::HighQualityObstacleAvoidance)
      .End();
}

void Wrap_XModelAgent(script::Registrar& r) {
  using M = XModelAgent;
  // The targets and isMove are bound as bare fields, so a script that writes them bypasses
  // MoveToTrans, MoveToPosition and MoveStop.
  r.BeginClass<M, engine::MonoBehaviour>("XModelAgent")
      .Func<&M::MoveToTrans>("MoveToTrans")
      .Func<&M::MoveToPosition>("MoveToPosition")
      .Func<&M::MoveStop>("MoveStop")
      .Var<&M::navAgent>("navAgent")
      .Var<&M::targetTransform>("targetTransform")
      .Var<&M::targetPosition>("targetPosition")
      .Var<&M::isMove>("isMove")
      .End();
}

}  // namespace bindings

// The stored fields of the crowd components and their records (parameters, obstacles).
#include "ai/XAIComponentTypes.h"

#include "ai/XAIMoveAgent.h"
#include "ai/XAIMoveManager.h"
#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"

namespace {

using engine::SerializedFields;

// The stored number is cast straight to E, so enumerator values are part of the stored format:
// renumbering an enum changes what existing scenes load.
template <class E>
E ReadEnum(const SerializedFields& f, const char* name, E current) {
  return static_cast<E>(f[name].AsInt(static_cast<int32_t>(current)));
}

// Taking the current link as a parameter lets the caller assign the result unconditionally; an
// absent field just writes the old link back.
template <class T>
engine::Ref<T> ReadLink(const SerializedFields& f, const char* name, const engine::Ref<T>& current) {
  if (!f.Has(name)) return current;
  return engine::Ref<T>(f[name].AsObject<T>());
}

// Shared by the manager's agentParam and each agent's own rvo2DAgentParam. Present values serve as
// fallbacks, so a record holding only radius is meant to change radius and leave the rest. A new
// parameter needs a line here or its stored value is not loaded.
void ReadRvoAgent(const SerializedFields& f, XAIStyleRVO2DAgentParam& p) {
  p.neighborDist = f["neighborDist"].AsFloat(p.neighborDist);
  p.maxNeighbors = f["maxNeighbors"].AsInt(p.maxNeighbors);
  p.timeHorizon = f["timeHorizon"].AsFloat(p.timeHorizon);
  p.timeHorizonObst = f["timeHorizonObst"].AsFloat(p.timeHorizonObst);
  p.radius = f["radius"].AsFloat(p.radius);
  p.maxSpeed = f["maxSpeed"].AsFloat(p.maxSpeed);
  p.velocity = f["velocity"].AsVector2(p.velocity);
  p.printAgentLog = f["printAgentLog"].AsBool(p.printAgentLog);
  p.colliderLayer = ReadEnum(f, "colliderLayer", p.colliderLayer);
  p.colliderWith = ReadEnum(f, "colliderWith", p.colliderWith);
  p.colliderPriority = f["colliderPriority"].AsInt(p.colliderPriority);
  p.colliderMass = f["colliderMass"].AsFloat(p.colliderMass);
  p.trafficMaxNeighbors = f["trafficMaxNeighbors"].AsInt(p.trafficMaxNeighbors);
  p.trafficAttenVelocity = f["trafficAttenVelocity"].AsFloat(p.trafficAttenVelocity);
  p.trafficMinAtten = f["trafficMinAtten"].AsFloat(p.trafficMinAtten);
  p.autoFaceDir = f["autoFaceDir"].AsBool(p.autoFaceDir);
  p.stopRadius = f["stopRadius"].AsFloat(p.stopRadius);
  p.stopMass = f["stopMass"].AsFloat(p.stopMass);
  p.stopRadius_default = f["stopRadius_default"].AsFloat(p.stopRadius_default);
  p.freeze = f["freeze"].AsBool(p.freeze);
}

// Works over existing values like ReadRvoAgent, and likewise serves both the manager's agentParam
// and the single agent.
void ReadFlockAgent(const SerializedFields& f, XAIStyleFlockReynoldAgentParam& p) {
  p.moveStyle = ReadEnum(f, "moveStyle", p.moveStyle);
  p.moveSpeed = f["moveSpeed"].AsFloat(p.moveSpeed);
  p.rotateSpeed = f["rotateSpeed"].AsFloat(p.rotateSpeed);
  p.randomRangeMin = f["randomRangeMin"].AsFloat(p.randomRangeMin);
  p.randomRangeMax = f["randomRangeMax"].AsFloat(p.randomRangeMax);
  p.randomForce = f["randomForce"].AsFloat(p.randomForce);
  p.separateRange = f["separateRange"].AsFloat(p.separateRange);
  p.separateForce = f["separateForce"].AsFloat(p.separateForce);
  p.alignRange = f["alignRange"].AsFloat(p.alignRange);
  p.alignForce = f["alignForce"].AsFloat(p.alignForce);
  p.centerRange = f["centerRange"].AsFloat(p.centerRange);
  p.centerForce = f["centerForce"].AsFloat(p.centerForce);
  p.limitWorldPosMinY = f["limitWorldPosMinY"].AsFloat(p.limitWorldPosMinY);
  p.limitWorldPosMaxY = f["limitWorldPosMaxY"].AsFloat(p.limitWorldPosMaxY);
  p.limit2DWorldFlag = f["limit2DWorldFlag"].AsVector3(p.limit2DWorldFlag);
  // Each of these three ranges is stored as one two-component vector, while the Y limits above are
  // two separate floats.
  p.limit2DWorldPosX = f["limit2DWorldPosX"].AsVector2(p.limit2DWorldPosX);
  p.limit2DWorldPosY = f["limit2DWorldPosY"].AsVector2(p.limit2DWorldPosY);
  p.limit2DWorldPosZ = f["limit2DWorldPosZ"].AsVector2(p.limit2DWorldPosZ);
}

// Builds a fresh obstacle instead of updating one, as the list it goes into has just been cleared.
// Its fallbacks are therefore fixed, and an obstacle stored without obstacleWorking loads as not
// working.
XAIMoveObstacle ReadObstacle(const SerializedFields& f) {
  XAIMoveObstacle o;
  o.obstacleTag = f["obstacleTag"].AsString();
  o.obstacleCollider = ReadLink(f, "obstacleCollider", o.obstacleCollider);
  o.obstacleMeta = ReadLink(f, "obstacleMeta", o.obstacleMeta);
  o.obstacleBounding = f["obstacleBounding"].AsBool(false);
  o.obstacleWorking = f["obstacleWorking"].AsBool(false);
  return o;
}

}  // namespace

void XAIComponentTypes::RegisterCrowds() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XAIMoveManager>("XAIMoveManager", [](XAIMoveManager& m, const SerializedFields& f) {
    m.printLog = f["printLog"].AsBool(m.printLog);
    m.aiMgrTag = f["aiMgrTag"].AsText(m.aiMgrTag);
    // Two separate fields whose names differ by one underscore, both in the member and in the
    // stored string. They are written directly here, so each keeps its own stored value.
    m._aiMgrStyle = ReadEnum(f, "_aiMgrStyle", m._aiMgrStyle);
    m.__aiMgrStyle = ReadEnum(f, "__aiMgrStyle", m.__aiMgrStyle);
    // The record is opened only when stored. Inside it agentParam is tested again, so a record
    // with just updateStepCount leaves the agent parameters alone.
    if (f.Has("flockReynoldParam")) {
      const SerializedFields p = f["flockReynoldParam"].AsRecord();
      m.flockReynoldParam.updateStepCount = p["updateStepCount"].AsInt(m.flockReynoldParam.updateStepCount);
      if (p.Has("agentParam")) ReadFlockAgent(p["agentParam"].AsRecord(), m.flockReynoldParam.agentParam);
    }
    if (f.Has("rvo2DParam")) {
      const SerializedFields p = f["rvo2DParam"].AsRecord();
      // A reference, so the reads below write into the manager itself; a copy would lose them.
      XAIStyleRVO2DParam& r = m.rvo2DParam;
      r.runtimeStep = p["runtimeStep"].AsFloat(r.runtimeStep);
      r.moveStep = p["moveStep"].AsFloat(r.moveStep);
      r.stepRunCount = p["stepRunCount"].AsInt(r.stepRunCount);
      r.stepThreadCount = p["stepThreadCount"].AsInt(r.stepThreadCount);
      if (p.Has("agentParam")) ReadRvoAgent(p["agentParam"].AsRecord(), r.agentParam);
    }
    // A stored list replaces the obstacles, so an empty one removes them all; when the field is
    // absent the present list stays.
    if (f.Has("aiMoveObstacles")) {
      m.aiMoveObstacles.clear();
      for (const engine::SerializedValue& item : f["aiMoveObstacles"].AsArray())
        m.aiMoveObstacles.push_back(ReadObstacle(item.AsRecord()));
    }
    m.moveAgentMaxId = f["moveAgentMaxId"].AsInt(m.moveAgentMaxId);
    // Read as an int and narrowed to one byte, which keeps the low 8 bits: 255 stays 255, while
    // 256 would become 0.
    m._button1 = static_cast<uint8_t>(f["_button1"].AsInt(m._button1));
  });
  // moveAgentIndex and moveAgentId are not read: they describe a live registration, so a loaded
  // agent keeps -1 in both until its manager takes it in. Its event list is likewise made at run
  // time.
  ComponentTypes::Register<XAIMoveAgent>("XAIMoveAgent", [](XAIMoveAgent& a, const SerializedFields& f) {
    a.moveManager = ReadLink(f, "moveManager", a.moveManager);
    a.moveTo = ReadEnum(f, "moveTo", a.moveTo);
    a.moveTarget = ReadLink(f, "moveTarget", a.moveTarget);
    a.movePos = f["movePos"].AsVector3(a.movePos);
    // Both styles' parameters are read whichever one the crowd uses, since the style is a setting
    // of the manager and not of the agent.
    if (f.Has("flockReynoldAgentParam")) ReadFlockAgent(f["flockReynoldAgentParam"].AsRecord(), a.flockReynoldAgentParam);
    if (f.Has("rvo2DAgentParam")) ReadRvoAgent(f["rvo2DAgentParam"].AsRecord(), a.rvo2DAgentParam);
  });
  // An empty reader: the name is registered, with no stored fields to read.
  ComponentTypes::Register<XAIMoveTest>("XAIMoveTest", {});
}

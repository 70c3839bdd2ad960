/*
 * Exposes crowd movement to Lua by describing each class and enumeration to a script::Registrar
 * through a builder chain closed by End. Members whose types cross directly are bound by pointer;
 * the rest go through the small free functions ahead of the Wrap functions. Settings records
 * embedded in an owner are handed out by RecordGet as shared pointers that point into the owner
 * and keep it alive, while RecordSet copies values in. Movement records, event factories and
 * events cross as Opaque values, boxed in userdata by MoveOpaqueTraits, which scripts can store
 * and pass back.
 */
#include "bindings/AIMoveWraps.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "ai/XAIMoveAgent.h"
#include "ai/XAIMoveManager.h"
#include "ai/XAgentEvents.h"
#include "core/script/ScriptClass.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

using script::Ctor;
using script::Overload;

namespace {

// Objects the scripts may hold and hand back but not look into (movement records, event pools
// and events): a userdata owning a share of the object, with a metatable of its own kind that
// scripts cannot take.
template <class T>
struct Opaque {
  // Empty stands for nil in both directions.
  std::shared_ptr<T> ptr;
};
// Declared without a body, so a type lacking its own specialization fails at link time. Each
// string serves as the registry key of the metatable and, from its ninth character on, as the name
// scripts see; it must be unique and keep a prefix of eight characters.
template <class T>
const char* OpaqueKind();
template <>
const char* OpaqueKind<XAIMoveMeta>() {
  return "Zelmora.XAIMoveMeta";
}
template <>
const char* OpaqueKind<XAgentEvtFactory>() {
  return "Zelmora.XAgentEvtFactory";
}
template <>
const char* OpaqueKind<XAgentBaseEvent>() {
  return "Zelmora.XAgentBaseEvent";
}

}  // namespace

namespace script {

// Lives in a named namespace but uses this file's own unnamed-namespace Opaque and OpaqueKind. Its
// name therefore has to differ from OpaqueTraits in bindings/AIWraps.cpp: one template name with
// two meanings across source files breaks the one-definition rule.
template <class T>
struct MoveOpaqueTraits {
  // The exact content of the userdata block: Push constructs it, At checks its size and __gc
  // destroys it.
  struct Box {
    std::shared_ptr<T> ptr;
  };
  // Returns the box only if the value is a userdata of the right size whose metatable is the very
  // table registered for T; anything else gives null. Type and size are tested first, so the cast
  // is reached only for a matching block.
  static Box* At(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(Box) || !lua_getmetatable(L, idx))
      return nullptr;
    // Pushes nil when no T was pushed yet, and nil never equals the value's metatable. The pop of
    // two then restores the stack, so a relative idx is valid again for lua_touserdata.
    luaL_getmetatable(L, OpaqueKind<T>());
    const bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return ours ? static_cast<Box*>(lua_touserdata(L, idx)) : nullptr;
  }
  // Nil matches, in line with Check, which turns it into an empty pointer. A missing argument does
  // not match here, though Check accepts it.
  static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || At(L, idx); }
  // Returns a new share, so the object outlives the call even if Lua collects the userdata in the
  // meantime.
  static Opaque<T> Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    Box* box = At(L, idx);
    // Must not return, since the next line dereferences box. The + 8 skips the prefix, leaving for
    // example "XAIMoveMeta" in the message.
    if (!box) detail::ThrowType(L, idx, OpaqueKind<T>() + 8);
    return {box->ptr};
  }
  // Each push makes a new userdata, so two pushes of one object give Lua values that do not
  // compare equal, though both share the same C++ object.
  static void Push(lua_State* L, const Opaque<T>& v) {
    if (!v.ptr) {
      lua_pushnil(L);
      return;
    }
    void* mem = lua_newuserdata(L, sizeof(Box));
    // Lua supplies raw memory, so the shared pointer is constructed in place; a plain assignment
    // would treat garbage as an existing pointer.
    new (mem) Box{v.ptr};
    // True only the first time for a kind, when the new table still needs its fields. Either way
    // the metatable is left on the stack for lua_setmetatable below.
    if (luaL_newmetatable(L, OpaqueKind<T>())) {
      // Lua frees the block without running C++ destructors; without this handler the share would
      // never be released.
      lua_pushcfunction(L, [](lua_State* S) {
        static_cast<Box*>(lua_touserdata(S, 1))->~Box();
        return 0;
      });
      lua_setfield(L, -2, "__gc");
      // With this field set, getmetatable in a script returns the name instead of the table, and
      // setmetatable refuses to replace it. Scripts thus cannot reach __gc and run it twice.
      lua_pushstring(L, OpaqueKind<T>() + 8);
      lua_setfield(L, -2, "__metatable");
      lua_pushcfunction(L, [](lua_State* S) {
        lua_pushstring(S, OpaqueKind<T>() + 8);
        return 1;
      });
      lua_setfield(L, -2, "__tostring");
    }
    lua_setmetatable(L, -2);
  }
};
// These specializations must stay ahead of the first wrapper that uses the types, or the general
// Traits would be instantiated for them.
template <>
struct Traits<Opaque<XAIMoveMeta>> : MoveOpaqueTraits<XAIMoveMeta> {};
template <>
struct Traits<Opaque<XAgentEvtFactory>> : MoveOpaqueTraits<XAgentEvtFactory> {};
template <>
struct Traits<Opaque<XAgentBaseEvent>> : MoveOpaqueTraits<XAgentBaseEvent> {};

}  // namespace script

namespace bindings {

namespace {

// The settings records live inside their owners (a manager, an agent, a settings record); the
// scripts reach them by reference, so that `manager.rvo2DParam.agentParam.maxSpeed = 3` changes
// the crowd. The script's handle shares the owner's life. Assigning a record copies its values in.
template <class C>
std::shared_ptr<C> OwnerAt(lua_State* L) {
  // Engine objects arrive as a raw pointer, so the share comes from shared_from_this and is
  // narrowed to C by the aliasing constructor. Other classes are already held by shared pointer,
  // and the handle is simply copied. A nil self raises an error in both branches.
  if constexpr (script::kIsEngineClass<C>) {
    C* self = script::detail::VarSelf<C>(L);
    if (!self) script::detail::ThrowNilIndex(L);
    return std::shared_ptr<C>(self->shared_from_this(), self);
  } else {
    std::shared_ptr<C> self = script::Traits<std::shared_ptr<C>>::Check(L, 1);
    if (!self) script::detail::ThrowNilIndex(L);
    return self;
  }
}
template <class C, class V, V C::*M>
int RecordGet(lua_State* L) {
  std::shared_ptr<C> owner = OwnerAt<C>(L);
  // The aliasing constructor points at the member but counts on the owner. This chains: for
  // manager.rvo2DParam.agentParam the first handle is the owner of the second, so the innermost
  // one still keeps the manager alive.
  script::Traits<std::shared_ptr<V>>::Push(L, std::shared_ptr<V>(owner, &(owner.get()->*M)));
  return 1;
}
template <class C, class V, V C::*M>
void RecordSet(C* owner, std::shared_ptr<V> value) {
  // Nil is ignored, because an embedded record cannot be absent, and assigning a record to itself
  // does nothing. Handles that scripts already hold point at the same member and see the new
  // values.
  if (value && value.get() != &(owner->*M)) owner->*M = *value;
}

// Turns the manager's raw pointer into a share by finding the owner in the list. Wrapping the raw
// pointer in a new shared_ptr would create a second count and delete the record twice. A record
// that is not in the list comes back as nil.
std::shared_ptr<XAIMoveMeta> MetaShare(XAIMoveManager* m, const XAIMoveMeta* meta) {
  for (const auto& record : m->moveMetaList)
    if (record.get() == meta) return record;
  return nullptr;
}
Opaque<XAIMoveMeta> FindAIAgentMeta(XAIMoveManager* m, XAIMoveAgent* agent) {
  return {MetaShare(m, m->FindAIAgentMeta(agent))};
}
// The insertion runs first and its result is then searched for, so the script gets the record only
// if it is in moveMetaList by that time.
Opaque<XAIMoveMeta> OnAIAgentInsert(XAIMoveManager* m, XAIMoveAgent* agent) {
  return {MetaShare(m, m->OnAIAgentInsert(agent))};
}
// A nil record reaches the manager as a null pointer.
void OnAIAgentModify(XAIMoveManager* m, XAIMoveAgent* agent, Opaque<XAIMoveMeta> meta) {
  m->OnAIAgentModify(agent, meta.ptr.get());
}
// The script receives a new table holding shares of the records. Adding or removing entries there
// changes nothing in the manager until the table is assigned back.
std::vector<Opaque<XAIMoveMeta>> GetMetaList(XAIMoveManager* m) {
  std::vector<Opaque<XAIMoveMeta>> list;
  for (const auto& record : m->moveMetaList) list.push_back({record});
  return list;
}
// The parameter holds its own shares, so records found in both the old and the new list survive
// the clear. Nil entries are dropped, which keeps null pointers out of the list.
void SetMetaList(XAIMoveManager* m, std::vector<Opaque<XAIMoveMeta>> list) {
  m->moveMetaList.clear();
  for (auto& record : list)
    if (record.ptr) m->moveMetaList.push_back(std::move(record.ptr));
}
int32_t GetButton1(XAIMoveManager* m) { return m->_button1; }
// Stored in one byte, so the value wraps modulo 256: 256 becomes 0 and -1 reads back as 255.
void SetButton1(XAIMoveManager* m, int32_t v) { m->_button1 = static_cast<uint8_t>(v); }
XAIStyle GetStyle(XAIMoveManager* m) { return m->aiMgrStyle(); }
// Goes through the manager's setter rather than a field, so whatever the setter does on a change
// of style also happens for scripts.
void SetStyle(XAIMoveManager* m, XAIStyle v) { m->set_aiMgrStyle(v); }

// The accessor is called first and its result dropped; the owning member is read afterwards, so
// any set-up done by the accessor is already visible and the script gets a share, not a bare
// pointer.
std::shared_ptr<XAIMoveAgentEvtMgr> GetAgentEvent(XAIMoveAgent* a) {
  a->agentEvent();
  return a->_agentEvent;
}

// The optional keeps a tag that is absent distinct from one that is empty.
std::optional<std::string> GetObstacleTag(XAIMoveObstacle* o) { return o->obstacleTag; }
void SetObstacleTag(XAIMoveObstacle* o, std::optional<std::string> v) { o->obstacleTag = std::move(v); }

void SetEvtFactory(XAgentBaseEvtMgr* m, Opaque<XAgentEvtFactory> factory) { m->SetEvtFactory(factory.ptr); }
// Scripts pass only the event; the type key is taken from the object itself. For a class with
// virtual functions, typeid on a reference yields the concrete type, so events are filed under
// their own class and not under the base. Nil registers nothing and gives false.
bool RegistEvent(XAgentBaseEvtMgr* m, Opaque<XAgentBaseEvent> event) {
  if (!event.ptr) return false;
  const XAgentBaseEvent& e = *event.ptr;
  return m->RegistEvent(std::type_index(typeid(e)), event.ptr);
}
// The key has to be derived exactly as in RegistEvent, or the event would be looked for under
// another type. Nil is a no-op.
void RemoveEvent(XAgentBaseEvtMgr* m, Opaque<XAgentBaseEvent> event) {
  if (!event.ptr) return;
  const XAgentBaseEvent& e = *event.ptr;
  m->RemoveEvent(std::type_index(typeid(e)), event.ptr);
}

}  // namespace

// AIAgentStartMove has three forms, so each needs an explicit Overload cast to name one: three
// floats, a GameObject or a Transform. The two settings records are embedded in the agent and
// therefore use the RecordGet and RecordSet pair. agentEvent can be read but not replaced.
void Wrap_XAIMoveAgent(script::Registrar& r) {
  using A = XAIMoveAgent;
  r.BeginClass<A, engine::MonoBehaviour>("XAIMoveAgent")
      .Func<&A::IsAIAgentRegisted>("IsAIAgentRegisted")
      .Func<&A::AIAgentStopMove>("AIAgentStopMove")
      .Func<&A::AIAgentFreeze>("AIAgentFreeze")
      .Func<Overload<void (A::*)(float, float, float)>(&A::AIAgentStartMove),
            Overload<void (A::*)(engine::GameObject*)>(&A::AIAgentStartMove),
            Overload<void (A::*)(engine::Transform*)>(&A::AIAgentStartMove)>("AIAgentStartMove")
      .Func<&A::AIAgentModifyParam>("AIAgentModifyParam")
      .Func<&A::IsSameMoveTarget>("IsSameMoveTarget")
      .Func<&A::GetMoveTargetPosition>("GetMoveTargetPosition")
      .Var<&A::moveManager>("moveManager")
      .Var<&A::moveTo>("moveTo")
      .Var<&A::moveTarget>("moveTarget")
      .Var<&A::movePos>("movePos")
      .Var<&A::moveAgentIndex>("moveAgentIndex")
      .Var<&A::moveAgentId>("moveAgentId")
      .Var<&RecordGet<A, XAIStyleFlockReynoldAgentParam, &A::flockReynoldAgentParam>,
           &RecordSet<A, XAIStyleFlockReynoldAgentParam, &A::flockReynoldAgentParam>>("flockReynoldAgentParam")
      .Var<&RecordGet<A, XAIStyleRVO2DAgentParam, &A::rvo2DAgentParam>,
           &RecordSet<A, XAIStyleRVO2DAgentParam, &A::rvo2DAgentParam>>("rvo2DAgentParam")
      .ReadOnly<&GetAgentEvent>("agentEvent")
      .End();
}

void Wrap_XAIMoveTo(script::Registrar& r) {
  r.BeginEnum<XAIMoveTo>("XAIMoveTo")
      .Value("TargetObject", XAIMoveTo::TargetObject)
      .Value("TargetPosition", XAIMoveTo::TargetPosition)
      .End();
}

// The three functions that deal in raw XAIMoveMeta pointers are bound through the wrappers above;
// the others are bound directly. moveMetaList is copied on each read and write, while the two
// style records are reached by reference.
void Wrap_XAIMoveManager(script::Registrar& r) {
  using M = XAIMoveManager;
  r.BeginClass<M, engine::MonoBehaviour>("XAIMoveManager")
      .Func<&M::OnAiStyleDictCreate>("OnAiStyleDictCreate")
      .Func<&FindAIAgentMeta>("FindAIAgentMeta")
      .Func<&M::OnAIAgentRemove>("OnAIAgentRemove")
      .Func<&OnAIAgentInsert>("OnAIAgentInsert")
      .Func<&OnAIAgentModify>("OnAIAgentModify")
      .Func<&M::OnAIAgentFreeze>("OnAIAgentFreeze")
      .Func<&M::OnAIAgentMove>("OnAIAgentMove")
      .Func<&M::ApplyParamToAllAgents>("ApplyParamToAllAgents")
      .Func<&M::ApplyStyleParam>("ApplyStyleParam")
      .Func<&M::Test>("Test")
      .Func<&M::GetRVO2DSpeed>("GetRVO2DSpeed")
      .Func<&M::ObstaclesApply>("ObstaclesApply")
      .Func<&M::PrintLog>("PrintLog")
      .Var<&M::printLog>("printLog")
      .Var<&M::aiMgrTag>("aiMgrTag")
      .Var<&RecordGet<M, XAIStyleFlockReynoldParam, &M::flockReynoldParam>,
           &RecordSet<M, XAIStyleFlockReynoldParam, &M::flockReynoldParam>>("flockReynoldParam")
      .Var<&RecordGet<M, XAIStyleRVO2DParam, &M::rvo2DParam>, &RecordSet<M, XAIStyleRVO2DParam, &M::rvo2DParam>>(
          "rvo2DParam")
      .Var<&M::aiMoveObstacles>("aiMoveObstacles")
      .Var<&M::moveAgentMaxId>("moveAgentMaxId")
      .Var<&M::moveAgentList>("moveAgentList")
      .Var<&GetMetaList, &SetMetaList>("moveMetaList")
      .Var<&GetButton1, &SetButton1>("_button1")
      .Var<&GetStyle, &SetStyle>("aiMgrStyle")
      .End();
}

void Wrap_XAIStyle(script::Registrar& r) {
  r.BeginEnum<XAIStyle>("XAIStyle")
      .Value("None", XAIStyle::None)
      .Value("Empty", XAIStyle::Empty)
      .Value("FlockReynold", XAIStyle::FlockReynold)
      .Value("RVO2D", XAIStyle::RVO2D)
      .End();
}

// Scripts can also create such a record themselves. It is then independent: changing it affects a
// manager only once it is assigned to flockReynoldParam, which copies the values, and later
// changes to the script's own record are not carried over.
void Wrap_XAIStyleFlockReynoldParam(script::Registrar& r) {
  using P = XAIStyleFlockReynoldParam;
  r.BeginClass<P>("XAIStyleFlockReynoldParam")
      .New<Ctor<>>()
      .Var<&P::updateStepCount>("updateStepCount")
      .Var<&RecordGet<P, XAIStyleFlockReynoldAgentParam, &P::agentParam>,
           &RecordSet<P, XAIStyleFlockReynoldAgentParam, &P::agentParam>>("agentParam")
      .End();
}

void Wrap_XAIStyleFlockReynoldAgentParam(script::Registrar& r) {
  using P = XAIStyleFlockReynoldAgentParam;
  r.BeginClass<P>("XAIStyleFlockReynoldAgentParam")
      .New<Ctor<>>()
      .Func<&P::CopyAgentParam>("CopyAgentParam")
      .Var<&P::moveStyle>("moveStyle")
      .Var<&P::moveSpeed>("moveSpeed")
      .Var<&P::rotateSpeed>("rotateSpeed")
      .Var<&P::randomRangeMin>("randomRangeMin")
      .Var<&P::randomRangeMax>("randomRangeMax")
      .Var<&P::randomForce>("randomForce")
      .Var<&P::separateRange>("separateRange")
      .Var<&P::separateForce>("separateForce")
      .Var<&P::alignRange>("alignRange")
      .Var<&P::alignForce>("alignForce")
      .Var<&P::centerRange>("centerRange")
      .Var<&P::centerForce>("centerForce")
      .Var<&P::limitWorldPosMinY>("limitWorldPosMinY")
      .Var<&P::limitWorldPosMaxY>("limitWorldPosMaxY")
      .Var<&P::limit2DWorldFlag>("limit2DWorldFlag")
      .Var<&P::limit2DWorldPosX>("limit2DWorldPosX")
      .Var<&P::limit2DWorldPosY>("limit2DWorldPosY")
      .Var<&P::limit2DWorldPosZ>("limit2DWorldPosZ")
      .End();
}

void Wrap_XAIStyleFlockReynold(script::Registrar& r) {
  r.BeginEnum<XAIStyleFlockReynold>("XAIStyleFlockReynold")
      .Value("None", XAIStyleFlockReynold::None)
      .Value("Seek", XAIStyleFlockReynold::Seek)
      .Value("Flocking", XAIStyleFlockReynold::Flocking)
      .End();
}

// agentParam is a record inside a record, so it uses RecordGet again, this time with a plain class
// as owner; the handle keeps the outer record, or whatever owns that, alive.
void Wrap_XAIStyleRVO2DParam(script::Registrar& r) {
  using P = XAIStyleRVO2DParam;
  r.BeginClass<P>("XAIStyleRVO2DParam")
      .New<Ctor<>>()
      .Var<&P::runtimeStep>("runtimeStep")
      .Var<&P::moveStep>("moveStep")
      .Var<&P::stepRunCount>("stepRunCount")
      .Var<&P::stepThreadCount>("stepThreadCount")
      .Var<&RecordGet<P, XAIStyleRVO2DAgentParam, &P::agentParam>,
           &RecordSet<P, XAIStyleRVO2DAgentParam, &P::agentParam>>("agentParam")
      .End();
}

void Wrap_XAIStyleRVO2DAgentParam(script::Registrar& r) {
  using P = XAIStyleRVO2DAgentParam;
  r.BeginClass<P>("XAIStyleRVO2DAgentParam")
      .New<Ctor<>>()
      .Func<&P::CopyAgentParam>("CopyAgentParam")
      .Var<&P::neighborDist>("neighborDist")
      .Var<&P::maxNeighbors>("maxNeighbors")
      .Var<&P::timeHorizon>("timeHorizon")
      .Var<&P::timeHorizonObst>("timeHorizonObst")
      .Var<&P::radius>("radius")
      .Var<&P::maxSpeed>("maxSpeed")
      .Var<&P::velocity>("velocity")
      .Var<&P::printAgentLog>("printAgentLog")
      .Var<&P::colliderLayer>("colliderLayer")
      .Var<&P::colliderWith>("colliderWith")
      .Var<&P::colliderPriority>("colliderPriority")
      .Var<&P::colliderMass>("colliderMass")
      .Var<&P::trafficMaxNeighbors>("trafficMaxNeighbors")
      .Var<&P::trafficAttenVelocity>("trafficAttenVelocity")
      .Var<&P::trafficMinAtten>("trafficMinAtten")
      .Var<&P::autoFaceDir>("autoFaceDir")
      .Var<&P::stopRadius>("stopRadius")
      .Var<&P::stopMass>("stopMass")
      .Var<&P::stopRadius_default>("stopRadius_default")
      .Var<&P::freeze>("freeze")
      .End();
}

void Wrap_XAIStyleRVO2DLayer(script::Registrar& r) {
  using L = XAIStyleRVO2DLayer;
  // The builder is kept in a variable because the values are added partly by chain and partly in
  // the loop; End comes after the last one.
  auto e = r.BeginEnum<L>("XAIStyleRVO2DLayer");
  e.Value("Default", L::Default).Value("Obstacle", L::Obstacle);
  // Thirty names for bits 2 to 31, so a name's place is its bit minus 2: bit 5 uses kNames[3],
  // "Layer5", with value 32.
  static const char* const kNames[] = {"Layer2",  "Layer3",  "Layer4",  "Layer5",  "Layer6",  "Layer7",
                                       "Layer8",  "Layer9",  "Layer10", "Layer11", "Layer12", "Layer13",
                                       "Layer14", "Layer15", "Layer16", "Layer17", "Layer18", "Layer19",
                                       "Layer20", "Layer21", "Layer22", "Layer23", "Layer24", "Layer25",
                                       "Layer26", "Layer27", "Layer28", "Layer29", "Layer30", "Layer31"};
  // Shifts an unsigned one, since bit 31 does not fit a positive int32_t. It gives 2147483648
  // unsigned, which the cast turns into -2147483648, the value scripts see for "Layer31".
  for (int bit = 2; bit <= 31; ++bit)
    e.Value(kNames[bit - 2], static_cast<L>(static_cast<int32_t>(static_cast<uint32_t>(1) << bit)));
  e.Value("All", L::All).End();
}

// Names XAgentBaseEvtMgr as its base, which is described by Wrap_XAgentBaseEvtMgr; only the
// function added by the derived class is listed here.
void Wrap_XAIMoveAgentEvtMgr(script::Registrar& r) {
  using M = XAIMoveAgentEvtMgr;
  r.BeginClass<M, XAgentBaseEvtMgr>("XAIMoveAgentEvtMgr")
      .New<Ctor<>>()
      .Func<&M::EventReg_WayCurve>("EventReg_WayCurve")
      .End();
}

void Wrap_XAIMoveObstacle(script::Registrar& r) {
  using O = XAIMoveObstacle;
  r.BeginClass<O>("XAIMoveObstacle")
      .New<Ctor<>>()
      .Func<&O::IsValidObstacle>("IsValidObstacle")
      .Var<&GetObstacleTag, &SetObstacleTag>("obstacleTag")
      .Var<&O::obstacleCollider>("obstacleCollider")
      .Var<&O::obstacleMeta>("obstacleMeta")
      .Var<&O::obstacleBounding>("obstacleBounding")
      .Var<&O::obstacleWorking>("obstacleWorking")
      .End();
}

// RegistEvent and RemoveEvent use the wrappers because the C++ versions want a type_index, which a
// script has no way to supply.
void Wrap_XAgentBaseEvtMgr(script::Registrar& r) {
  using M = XAgentBaseEvtMgr;
  r.BeginClass<M>("XAgentBaseEvtMgr")
      .New<Ctor<>>()
      .Func<&M::Destroy>("Destroy")
      .Func<&SetEvtFactory>("SetEvtFactory")
      .Func<&M::OnUpdate>("OnUpdate")
      .Func<&RegistEvent>("RegistEvent")
      .Func<&RemoveEvent>("RemoveEvent")
      .End();
}

}  // namespace bindings

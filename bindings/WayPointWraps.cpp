/*
 * Exposes the waypoint worker, its graph, the move mode and the linear mover to scripts. Two
 * Traits specialisations do the conversion work: a node travels as a table with named fields, and
 * the key map as a table from node key to index. Both directions copy, so a script that edits a
 * table it was given must assign or pass it back before native code sees the change. The small
 * adapters before the Wrap functions route the graph's map and node arguments through these
 * conversions.
 */
#include "bindings/WayPointWraps.h"

#include <unordered_map>
#include <vector>

#include "ai/XMoveMeta.h"
#include "ai/XWayPointMeta.h"
#include "ai/XWayPointWorker.h"
#include "core/script/ScriptClass.h"

namespace {
// The key map as a script table of node key -> index.
struct KeyIndexTable {
  // Wrapping the map in a type of its own lets it have its own Traits below without defining a
  // conversion for that kind of map in general.
  std::unordered_map<int32_t, int32_t> map;
};
}  // namespace

namespace script {

// A node as a script table {nodeKey, nodePosition, nodeNeighbourIndexes}; missing fields of a
// script table keep their initial values.
template <>
struct Traits<XWayPointNode> {
  // Any table passes this test; the fields are looked at only when Check reads them.
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
  static void Push(lua_State* L, const XWayPointNode& v) {
    // Reserves room for the three named fields and no array part. After each value is pushed the
    // table sits one below the top, hence the -2 in the lua_setfield calls, which pop the value
    // again.
    lua_createtable(L, 0, 3);
    Traits<int32_t>::Push(L, v.nodeKey);
    lua_setfield(L, -2, "nodeKey");
    Traits<engine::Vector3>::Push(L, v.nodePosition);
    lua_setfield(L, -2, "nodePosition");
    Traits<std::vector<int32_t>>::Push(L, v.nodeNeighbourIndexes);
    lua_setfield(L, -2, "nodeNeighbourIndexes");
  }
  static XWayPointNode Check(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) detail::ThrowType(L, idx, "table");
    XWayPointNode v;
    // Reads one field, with the type of the target choosing the conversion. A nil field leaves the
    // target untouched, and the pop restores the stack, so idx means the same slot for the next
    // field.
    auto field = [&](const char* key, auto& out) {
      lua_getfield(L, idx, key);
      if (!lua_isnil(L, -1)) out = Traits<std::remove_reference_t<decltype(out)>>::Check(L, -1);
      lua_pop(L, 1);
    };
    field("nodeKey", v.nodeKey);
    field("nodePosition", v.nodePosition);
    field("nodeNeighbourIndexes", v.nodeNeighbourIndexes);
    return v;
  }
};

template <>
struct Traits<KeyIndexTable> {
  static void Push(lua_State* L, const KeyIndexTable& v) {
    // The size is only a hint that avoids rehashing while the pairs are added; the keys are node
    // keys and need not be consecutive.
    lua_createtable(L, 0, static_cast<int>(v.map.size()));
    for (const auto& [key, index] : v.map) {
      Traits<int32_t>::Push(L, key);
      Traits<int32_t>::Push(L, index);
      // The stack holds table, key, value, so the table is at -3. The call pops both key and
      // value, leaving the table on top for the next pair.
      lua_rawset(L, -3);
    }
  }
  static KeyIndexTable Check(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) detail::ThrowType(L, idx, "table");
    KeyIndexTable v;
    // A nil key starts the traversal. Because it is pushed on top, idx must be an absolute index;
    // a negative one would now point at a different slot.
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
      // The key lies at -2 and its value at -1. A table {[101] = 0, [205] = 1} becomes 101 to 0
      // and 205 to 1.
      v.map.emplace(Traits<int32_t>::Check(L, -2), Traits<int32_t>::Check(L, -1));
      // Only the value is popped; lua_next needs the key left on top to find the following pair.
      lua_pop(L, 1);
    }
    return v;
  }
};

}  // namespace script

namespace bindings {

namespace {
// Copies the map, so the table a script receives is a snapshot.
KeyIndexTable GetKeyIndexes(XWayPointMeta* m) { return {m->wayNodeIndexByKey}; }
// Replaces the whole map: keys absent from the script's table are gone afterwards. The parameter
// is already a private copy, so its map can be moved.
void SetKeyIndexes(XWayPointMeta* m, KeyIndexTable v) { m->wayNodeIndexByKey = std::move(v.map); }
int32_t NodeCount(XWayPointMeta* m) { return m->Count(); }
// The node is taken by value because it has just been built from a script table and has no native
// original to refer to.
engine::Vector3 NodePosition(XWayPointMeta* m, XWayPointNode node) { return m->GetNodePosition(node); }
}  // namespace

// Only moveSpeed goes through a getter and setter. The remaining state, including the path indexes
// and the moving flags, is bound in place, so scripts that change it must keep the values
// consistent themselves.
void Wrap_XWayPointWorker(script::Registrar& r) {
  using W = XWayPointWorker;
  r.BeginClass<W, engine::MonoBehaviour>("XWayPointWorker")
      .Func<&W::ClearNodePathMove>("ClearNodePathMove")
      .Func<&W::PauseWayPointWork>("PauseWayPointWork")
      .Func<&W::SetWayPointWork>("SetWayPointWork")
      .Var<&W::onCityViewVisible>("onCityViewVisible")
      .Var<&W::onCityWayMoveStatus>("onCityWayMoveStatus")
      .Var<&W::onWorkerTurn>("onWorkerTurn")
      .Var<&W::wayPointMeta>("wayPointMeta")
      .Var<&W::runCountPerFrame>("runCountPerFrame")
      .Var<&W::isWorkActive>("isWorkActive")
      .Var<&W::nodeBeginKey>("nodeBeginKey")
      .Var<&W::nodeEndKey>("nodeEndKey")
      .Var<&W::nodeBeginIndex>("nodeBeginIndex")
      .Var<&W::nodeEndIndex>("nodeEndIndex")
      .Var<&W::nodePathDistance>("nodePathDistance")
      .Var<&W::nodePathIndex>("nodePathIndex")
      .Var<&W::nodePathIsMoveBack>("nodePathIsMoveBack")
      .Var<&W::nodePaths>("nodePaths")
      .Var<&W::moveMode>("moveMode")
      .Var<&W::moveLeftTime>("moveLeftTime")
      .Var<&W::moveTotalLength>("moveTotalLength")
      .Var<&W::moveTotalTime>("moveTotalTime")
      .Var<&W::moveBeginPos>("moveBeginPos")
      .Var<&W::moveEndPos>("moveEndPos")
      .Var<&W::movePastTime>("movePastTime")
      .Var<&W::isInit>("isInit")
      .Var<&W::isVisible>("isVisible")
      .Var<&W::isMoving>("isMoving")
      .Var<&W::isPathFinding>("isPathFinding")
      .Prop<&W::GetMoveSpeed, &W::SetMoveSpeed>("moveSpeed")
      .End();
}

// Count is a native function shown to scripts as a read-only value, written without parentheses.
// The key map is read and written as a whole table through the two adapters above.
void Wrap_XWayPointMeta(script::Registrar& r) {
  using M = XWayPointMeta;
  r.BeginClass<M, engine::MonoBehaviour>("XWayPointMeta")
      .Func<&M::InitWayNodeKeyIndexDict>("InitWayNodeKeyIndexDict")
      .Func<&M::FindWayNodeIndex>("FindWayNodeIndex")
      .Func<&M::FindNodePosByKey>("FindNodePosByKey")
      .Func<&NodePosition>("GetNodePosition")
      .Var<&M::wayNodes>("wayNodes")
      .Var<&M::wayNodePosOffset>("wayNodePosOffset")
      .Var<&GetKeyIndexes, &SetKeyIndexes>("wayNodeIndexByKey")
      .ReadOnly<&NodeCount>("Count")
      .End();
}

// Scripts name the modes through this table; the values are taken from the native enum, so
// renumbering it there needs no change here.
void Wrap_XWayPointMoveMode(script::Registrar& r) {
  using E = XWayPointMoveMode;
  r.BeginEnum<E>("XWayPointMoveMode")
      .Value("wayPointMoveOnce", E::wayPointMoveOnce)
      .Value("wayPointMovePingPong", E::wayPointMovePingPong)
      .End();
}

// Speed and target position run native functions when assigned, unlike the other entries, which
// are bound in place.
void Wrap_XMoveMeta(script::Registrar& r) {
  using M = XMoveMeta;
  r.BeginClass<M, engine::MonoBehaviour>("XMoveMeta")
      .Var<&M::onMoveEnd>("onMoveEnd")
      .Var<&M::moveLeftTime>("moveLeftTime")
      .Var<&M::moveTotalLength>("moveTotalLength")
      .Var<&M::moveTotalTime>("moveTotalTime")
      .Var<&M::moveBeginPos>("moveBeginPos")
      .Var<&M::movePastTime>("movePastTime")
      .Var<&M::isMoving>("isMoving")
      .Var<&M::isVisible>("isVisible")
      .Prop<&M::GetMoveSpeed, &M::SetMoveSpeed>("moveSpeed")
      .Prop<&M::GetMoveTarPos, &M::SetMoveTarPos>("moveTarPos")
      .End();
}

}  // namespace bindings

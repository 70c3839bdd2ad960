/*
 * Exposes behaviour trees and path grids to Lua, one Wrap function per class or enumeration.
 * Constant lists and maps are wrapped in small structs such as StatusRows or CellIndexTable, whose
 * only job is to select a script::Traits specialization that copies the data to or from a plain
 * table. Reading such a member therefore gives a snapshot, and a script changes the C++ side by
 * assigning a whole table back. Trees and their Lua adapters cross as Opaque handles that share
 * ownership, and static getters and setters join these conversions to the fields named in the Wrap
 * functions.
 */
#include "bindings/AIWraps.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "ai/XBehavTree.h"
#include "ai/XBehavTreeAgent.h"
#include "ai/XBehavTreeComposite.h"
#include "ai/XBehavTreeCondition.h"
#include "ai/XBehavTreeConfig.h"
#include "ai/XBehavTreeConst.h"
#include "ai/XBehavTreeLuaTable.h"
#include "ai/XBehavTreeManager.h"
#include "ai/XBehavTreeMeta.h"
#include "ai/XBehavTreeTask.h"
#include "ai/XPathGridAgent.h"
#include "ai/XPathGridConst.h"
#include "ai/XPathGridManager.h"
#include "ai/XPathGridMeta.h"
#include "ai/XPathGridResult.h"
#include "ai/XPathGridSafeData.h"
#include "ai/XPathGridThread.h"
#include "core/script/ScriptClass.h"
#include "engine/GameObject.h"

using script::Ctor;

namespace {

// Objects the scripts may hold and hand back but not look into (a meta's tree and Lua adapter):
// a userdata owning a share of the object, with a metatable of its own kind that scripts cannot
// take.
template <class T>
struct Opaque {
  // Holding a share here keeps the tree or adapter alive while a script stores the handle, even
  // after the meta has dropped its own.
  std::shared_ptr<T> ptr;
};
// No general definition exists, so each wrapped type has to add its own string. OpaqueTraits cuts
// off the first eight characters for display, so a new string needs a prefix of that length.
template <class T>
const char* OpaqueKind();
template <>
const char* OpaqueKind<XBehavTree>() {
  return "Zelmora.XBehavTree";
}
template <>
const char* OpaqueKind<XBehavTreeLuaTable>() {
  return "Zelmora.XBehavTreeLuaTable";
}

// Constant tables and maps as plain script tables.
struct StatusRows {
  // Uses only the id and name of each pair. It is a separate type from BaseRows, which holds the
  // same vector, because the two need different table layouts.
  std::vector<XKVPair> rows;  // {id =, name =}
};
struct IdNames {
  std::map<int32_t, std::string> map;
};
struct BaseRows {
  std::vector<XKVPair> rows;  // {name =, type = class name}
};
struct NameTypes {
  // Points to type_info objects, which live for the whole program, so nothing is owned or freed.
  // Null marks a name that is not one of the node bases.
  std::map<std::string, const std::type_info*> map;
};
struct AgentTable {
  std::map<int32_t, engine::Ref<XBehavTreeAgent>> map;
};
struct CellIndexTable {
  std::unordered_map<uint64_t, int32_t> map;
};

// The node bases, which class names in the base tables stand for.
const std::pair<const char*, const std::type_info*> kNodeBases[] = {
    {"XBehavTreeComposite", &typeid(XBehavTreeComposite)},
    {"XBehavTreeDecorator", &typeid(XBehavTreeDecorator)},
    {"XBehavTreeTask", &typeid(XBehavTreeTask)},
    {"XBehavTreeCondition", &typeid(XBehavTreeCondition)},
};
// The match is exact and case-sensitive. An unknown name gives null instead of an error, so a
// misspelt type in a script table is stored as no type.
const std::type_info* BaseType(const std::string& name) {
  for (const auto& [baseName, type] : kNodeBases)
    if (name == baseName) return type;
  return nullptr;
}
// Compares the type_info objects by value, because one type may have several such objects when
// shared libraries are involved. A null or unlisted type becomes an empty name, which BaseType
// turns back into null.
std::string BaseName(const std::type_info* type) {
  for (const auto& [baseName, baseType] : kNodeBases)
    if (type && *type == *baseType) return baseName;
  return {};
}

// Raises a script error for anything but a table, so the readers below can index idx without
// further tests.
void CheckTable(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) script::detail::ThrowType(L, idx, "table");
}
// The value is converted to a std::string before the pop, since Lua may free its own string once
// it is off the stack. Leaves the stack as it found it.
std::string FieldString(lua_State* L, int idx, const char* key) {
  lua_getfield(L, idx, key);
  std::string v = script::Traits<std::string>::Check(L, -1);
  lua_pop(L, 1);
  return v;
}

}  // namespace

namespace script {

// Sits in the shared script namespace while relying on this file's private Opaque, so the template
// must keep a name not used by its counterpart in bindings/AIMoveWraps.cpp.
template <class T>
struct OpaqueTraits {
  struct Box {
    std::shared_ptr<T> ptr;
  };
  // Identity of the metatable decides: a userdata from another library may have the same size, but
  // not this registered table. When the value has no metatable nothing was pushed, so the early
  // return leaves the stack balanced.
  static Box* At(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(Box) || !lua_getmetatable(L, idx))
      return nullptr;
    luaL_getmetatable(L, OpaqueKind<T>());
    const bool ours = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return ours ? static_cast<Box*>(lua_touserdata(L, idx)) : nullptr;
  }
  // An absent argument fails here, while an explicit nil passes.
  static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || At(L, idx); }
  static Opaque<T> Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    Box* box = At(L, idx);
    if (!box) detail::ThrowType(L, idx, OpaqueKind<T>() + 8);
    // Copies the pointer, so the caller's share does not depend on the userdata staying reachable.
    return {box->ptr};
  }
  static void Push(lua_State* L, const Opaque<T>& v) {
    if (!v.ptr) {
      lua_pushnil(L);
      return;
    }
    void* mem = lua_newuserdata(L, sizeof(Box));
    // Constructed in place in Lua's memory; the matching destructor call is the __gc handler
    // below, as Lua itself only releases the bytes.
    new (mem) Box{v.ptr};
    // Only the first push of a kind fills the table. Later pushes find it in the registry and skip
    // to setting it on the new userdata.
    if (luaL_newmetatable(L, OpaqueKind<T>())) {
      lua_pushcfunction(L, [](lua_State* S) {
        static_cast<Box*>(lua_touserdata(S, 1))->~Box();
        return 0;
      });
      lua_setfield(L, -2, "__gc");
      lua_pushstring(L, OpaqueKind<T>() + 8);
      // Hides the metatable from scripts, which see this string instead, and blocks its
      // replacement; a script could otherwise call __gc by hand and release the share a second
      // time.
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
template <>
struct Traits<Opaque<XBehavTree>> : OpaqueTraits<XBehavTree> {};
template <>
struct Traits<Opaque<XBehavTreeLuaTable>> : OpaqueTraits<XBehavTreeLuaTable> {};

template <>
struct Traits<StatusRows> {
  // Builds an array of row tables, so rows {7, "a"} and {9, "b"} arrive as {{id = 7, name = "a"},
  // {id = 9, name = "b"}}.
  static void Push(lua_State* L, const StatusRows& v) {
    lua_createtable(L, static_cast<int>(v.rows.size()), 0);
    for (size_t i = 0; i < v.rows.size(); ++i) {
      lua_createtable(L, 0, 2);
      lua_pushnumber(L, v.rows[i].id);
      lua_setfield(L, -2, "id");
      Traits<std::string>::Push(L, v.rows[i].name);
      lua_setfield(L, -2, "name");
      // Lua arrays start at 1, hence i + 1. The call also pops the row, leaving the outer table on
      // top for the next round.
      lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
  }
  static StatusRows Check(lua_State* L, int idx) {
    CheckTable(L, idx);
    StatusRows v;
    // Reads entries 1 up to the table's length; entries under other keys are ignored.
    for (size_t i = 1, n = lua_objlen(L, idx); i <= n; ++i) {
      lua_rawgeti(L, idx, static_cast<int>(i));
      // An absolute index, because the field reads below push values and would shift a relative
      // one.
      const int row = lua_gettop(L);
      CheckTable(L, row);
      lua_getfield(L, row, "id");
      const int32_t id = Traits<int32_t>::Check(L, -1);
      lua_pop(L, 1);
      v.rows.emplace_back(id, FieldString(L, row, "name"));
      lua_pop(L, 1);
    }
    return v;
  }
};

template <>
struct Traits<BaseRows> {
  // The type goes out as its class name, since a type_info pointer means nothing to a script; a
  // type outside the node bases goes out as an empty name.
  static void Push(lua_State* L, const BaseRows& v) {
    lua_createtable(L, static_cast<int>(v.rows.size()), 0);
    for (size_t i = 0; i < v.rows.size(); ++i) {
      lua_createtable(L, 0, 2);
      Traits<std::string>::Push(L, v.rows[i].name);
      lua_setfield(L, -2, "name");
      Traits<std::string>::Push(L, BaseName(v.rows[i].type));
      lua_setfield(L, -2, "type");
      lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
  }
  static BaseRows Check(lua_State* L, int idx) {
    CheckTable(L, idx);
    BaseRows v;
    for (size_t i = 1, n = lua_objlen(L, idx); i <= n; ++i) {
      lua_rawgeti(L, idx, static_cast<int>(i));
      const int row = lua_gettop(L);
      CheckTable(L, row);
      XKVPair pair;
      pair.name = FieldString(L, row, "name");
      // The class name is turned back into its type_info. A name outside kNodeBases leaves the
      // type null, and the row is still added.
      pair.type = BaseType(FieldString(L, row, "type"));
      v.rows.push_back(std::move(pair));
      lua_pop(L, 1);
    }
    return v;
  }
};

// A map as a script table of key -> value; a script table fills one.
template <class Map, class Key, class Value, class ToScript, class FromScript>
struct MapTraits {
  // ToScript is the type in which a value crosses into Lua; Traits of Key and ToScript do the
  // actual pushing.
  static void Push(lua_State* L, const Map& map) {
    lua_createtable(L, 0, static_cast<int>(map.size()));
    for (const auto& [key, value] : map) {
      Traits<Key>::Push(L, key);
      Traits<ToScript>::Push(L, ToScript(value));
      // Takes the key and value off the stack, so the table is at -3 here and on top again for the
      // next pair.
      lua_rawset(L, -3);
    }
  }
  // idx must be an absolute position, because the key and value pushed by the walk would shift a
  // relative one.
  static Map Check(lua_State* L, int idx) {
    CheckTable(L, idx);
    Map map;
    // A nil key tells lua_next to start with the first pair.
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
      // The key sits below the value, at -2. emplace keeps the first value should two script keys
      // convert to the same C++ key.
      map.emplace(Traits<Key>::Check(L, -2), FromScript()(Traits<ToScript>::Check(L, -1)));
      // Pops only the value; lua_next needs the key to find the following pair.
      lua_pop(L, 1);
    }
    return map;
  }
};

// The FromScript step for maps whose values cross unchanged.
struct SameValue {
  template <class V>
  V operator()(V v) const {
    return v;
  }
};
struct TypeFromName {
  const std::type_info* operator()(const std::string& name) const { return BaseType(name); }
};

template <>
struct Traits<IdNames> {
  using M = MapTraits<std::map<int32_t, std::string>, int32_t, std::string, std::string, SameValue>;
  static void Push(lua_State* L, const IdNames& v) { M::Push(L, v.map); }
  static IdNames Check(lua_State* L, int idx) { return {M::Check(L, idx)}; }
};

template <>
struct Traits<NameTypes> {
  // Written out by hand because the value changes form on the way: a type_info pointer becomes a
  // class name, as in BaseRows.
  static void Push(lua_State* L, const NameTypes& v) {
    lua_createtable(L, 0, static_cast<int>(v.map.size()));
    for (const auto& [name, type] : v.map) {
      Traits<std::string>::Push(L, name);
      Traits<std::string>::Push(L, BaseName(type));
      lua_rawset(L, -3);
    }
  }
  static NameTypes Check(lua_State* L, int idx) {
    CheckTable(L, idx);
    NameTypes v;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
      // Entries whose class name is unknown are kept, with a null type, so the map holds as many
      // names as the script gave.
      v.map.emplace(Traits<std::string>::Check(L, -2), BaseType(Traits<std::string>::Check(L, -1)));
      lua_pop(L, 1);
    }
    return v;
  }
};

template <>
struct Traits<AgentTable> {
  using M = MapTraits<std::map<int32_t, engine::Ref<XBehavTreeAgent>>, int32_t, engine::Ref<XBehavTreeAgent>,
                      engine::Ref<XBehavTreeAgent>, SameValue>;
  // The agents cross as engine references rather than copies, so only the table itself is a
  // snapshot.
  static void Push(lua_State* L, const AgentTable& v) { M::Push(L, v.map); }
  static AgentTable Check(lua_State* L, int idx) { return {M::Check(L, idx)}; }
};

// Keys are cell positions (x shifted up by 32 bits, joined with y) and travel as numbers.
template <>
struct Traits<CellIndexTable> {
  using M = MapTraits<std::unordered_map<uint64_t, int32_t>, double, int32_t, int32_t, SameValue>;
  // Cell (3, 5) has the key 3 * 4294967296 + 5 = 12884901893, and that is the number the script
  // sees as the table key.
  static void Push(lua_State* L, const CellIndexTable& v) {
    lua_createtable(L, 0, static_cast<int>(v.map.size()));
    for (const auto& [key, index] : v.map) {
      lua_pushnumber(L, static_cast<lua_Number>(key));
      lua_pushnumber(L, index);
      lua_rawset(L, -3);
    }
  }
  static CellIndexTable Check(lua_State* L, int idx) {
    CheckTable(L, idx);
    CellIndexTable v;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
      // The number is read back as a 64-bit unsigned key, reversing the cast in Push.
      v.map.emplace(Traits<uint64_t>::Check(L, -2), Traits<int32_t>::Check(L, -1));
      lua_pop(L, 1);
    }
    return v;
  }
};

// An authored cell as a script table {cellKey, cellX, cellY, cellCost, cellLayer}.
template <>
struct Traits<XPathGridCellMeta> {
  // Any table matches; the fields are looked at only in Check.
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
  static void Push(lua_State* L, const XPathGridCellMeta& v) {
    lua_createtable(L, 0, 5);
    lua_pushnumber(L, static_cast<lua_Number>(v.cellKey));
    lua_setfield(L, -2, "cellKey");
    lua_pushnumber(L, v.cellX);
    lua_setfield(L, -2, "cellX");
    lua_pushnumber(L, v.cellY);
    lua_setfield(L, -2, "cellY");
    lua_pushnumber(L, v.cellCost);
    lua_setfield(L, -2, "cellCost");
    lua_pushnumber(L, v.cellLayer);
    lua_setfield(L, -2, "cellLayer");
  }
  // Fields the script leaves out keep the defaults of a new XPathGridCellMeta.
  static XPathGridCellMeta Check(lua_State* L, int idx) {
    CheckTable(L, idx);
    XPathGridCellMeta v;
    // The type of the target member picks the conversion, so one lambda serves all fields. It pops
    // what it pushes, which also keeps a relative idx valid from one call to the next.
    auto field = [&](const char* key, auto& out) {
      lua_getfield(L, idx, key);
      if (!lua_isnil(L, -1)) out = Traits<std::remove_reference_t<decltype(out)>>::Check(L, -1);
      lua_pop(L, 1);
    };
    field("cellX", v.cellX);
    field("cellY", v.cellY);
    field("cellCost", v.cellCost);
    field("cellLayer", v.cellLayer);
    // Has to follow cellX and cellY and come before the cellKey field: the key is first derived
    // from the position, then replaced only if the table names one. {cellX = 3, cellY = 5} thus
    // gets the key of cell (3, 5) without the script computing it.
    v.cellKey = XPathGridCellMeta::MakeCellKey(v.cellX, v.cellY);
    field("cellKey", v.cellKey);
    return v;
  }
};

}  // namespace script

namespace bindings {

namespace {

// The status and base tables are static, so a setter changes them for the whole program. Getters
// copy, which means that editing the returned table has no effect until it is assigned back.
StatusRows GetRunStatusList() { return {XBehavTreeConst::BTRunStatusList}; }
void SetRunStatusList(StatusRows v) { XBehavTreeConst::BTRunStatusList = std::move(v.rows); }
// Held apart from BTRunStatusList: assigning one does not update the other, so a script that adds
// a status has to set both.
IdNames GetRunStatusIdNames() { return {XBehavTreeConst::BTRunStatusIdNameDict}; }
void SetRunStatusIdNames(IdNames v) { XBehavTreeConst::BTRunStatusIdNameDict = std::move(v.map); }
BaseRows GetNodeBaseList() { return {XBehavTreeConst::BTNodeBaseList}; }
void SetNodeBaseList(BaseRows v) { XBehavTreeConst::BTNodeBaseList = std::move(v.rows); }
// Likewise separate from BTNodeBaseList, with the same need to change both together.
NameTypes GetNodeBaseNameTypes() { return {XBehavTreeConst::BTNodeBaseNameTypeDict}; }
void SetNodeBaseNameTypes(NameTypes v) { XBehavTreeConst::BTNodeBaseNameTypeDict = std::move(v.map); }

AgentTable GetAgentDict(XBehavTreeManager* m) { return {m->btAgentDict}; }
// Replaces the whole map and nothing else; btAgentMaxId and the ids stored in the agents are left
// as they are.
void SetAgentDict(XBehavTreeManager* m, AgentTable v) { m->btAgentDict = std::move(v.map); }
std::shared_ptr<XBehavTreeConfig> GetTreeConfig(XBehavTreeManager* m) { return m->GetBTTreeConfig(); }

Opaque<XBehavTree> GetTreeClass(XBehavTreeMeta* m) { return {m->btTreeClass}; }
// Assigning nil drops the meta's share; the tree lives on only while something else, such as a
// script handle, still holds one.
void SetTreeClass(XBehavTreeMeta* m, Opaque<XBehavTree> v) { m->btTreeClass = std::move(v.ptr); }
Opaque<XBehavTreeLuaTable> GetLua(XBehavTreeMeta* m) { return {m->btLua}; }
void SetLua(XBehavTreeMeta* m, Opaque<XBehavTreeLuaTable> v) { m->btLua = std::move(v.ptr); }

// Both accessors return shared pointers, so a script may keep the object after the manager lets go
// of it.
std::shared_ptr<XPathGridSafeData> GetSafeData(XPathGridManager* m) { return m->GetPathGridSafeData(); }
std::shared_ptr<XPathGridThreadMgr> GetThreadMgr(XPathGridManager* m) { return m->GetPathGridThreadMgr(); }

// Copies the cell out of the grid, so the script's table stays valid when the cells change later,
// and editing it does not alter the grid. An unknown key gives an empty optional instead of a null
// pointer.
std::optional<XPathGridCellMeta> FindCellMetaByKey(XPathGridMeta* m, uint64_t key) {
  const XPathGridCellMeta* cell = m->FindCellMeta(key);
  return cell ? std::optional<XPathGridCellMeta>(*cell) : std::nullopt;
}
std::optional<XPathGridCellMeta> FindCellMetaAt(XPathGridMeta* m, int32_t x, int32_t y) {
  const XPathGridCellMeta* cell = m->FindCellMeta(x, y);
  return cell ? std::optional<XPathGridCellMeta>(*cell) : std::nullopt;
}
// The one-argument and two-argument forms have separate names here so that each can be passed to
// Func as an unambiguous function pointer.
int32_t FindCellMetaIndexByKey(XPathGridMeta* m, uint64_t key) { return m->FindCellMetaIndex(key); }
int32_t FindCellMetaIndexAt(XPathGridMeta* m, int32_t x, int32_t y) { return m->FindCellMetaIndex(x, y); }
CellIndexTable GetCellIndexDict(XPathGridMeta* m) { return {m->cellMetaIndexDict}; }
// Overwrites only the index. The cells in cellMetas are not touched, so the caller must supply
// positions that fit them.
void SetCellIndexDict(XPathGridMeta* m, CellIndexTable v) { m->cellMetaIndexDict = std::move(v.map); }

}  // namespace

// The four accessors take no object, because the data behind them is static; every instance a
// script creates shows the same tables.
void Wrap_XBehavTreeConst(script::Registrar& r) {
  r.BeginClass<XBehavTreeConst>("XBehavTreeConst")
      .New<Ctor<>>()
      .Var<&GetRunStatusList, &SetRunStatusList>("BTRunStatusList")
      .Var<&GetRunStatusIdNames, &SetRunStatusIdNames>("BTRunStatusIdNameDict")
      .Var<&GetNodeBaseList, &SetNodeBaseList>("BTNodeBaseList")
      .Var<&GetNodeBaseNameTypes, &SetNodeBaseNameTypes>("BTNodeBaseNameTypeDict")
      .End();
}

// btAgentDict goes through the AgentTable copy on every read, so a script that loops over it
// should fetch it once. btTreeConfig has no setter.
void Wrap_XBehavTreeManager(script::Registrar& r) {
  using M = XBehavTreeManager;
  r.BeginClass<M, engine::MonoBehaviour>("XBehavTreeManager")
      .Func<&M::PrintMgrLog>("PrintMgrLog")
      .Func<&M::ClearBehavTreePool>("ClearBehavTreePool")
      .Func<&M::OnBTAgentRemove>("OnBTAgentRemove")
      .Func<&M::OnBTAgentInsert>("OnBTAgentInsert")
      .Func<&M::OnBTAgentModify>("OnBTAgentModify")
      .Func<&M::OnBTAgentRun>("OnBTAgentRun")
      .Var<&M::btPrintMgrLog>("btPrintMgrLog")
      .Var<&M::btAgentMaxId>("btAgentMaxId")
      .Var<&GetAgentDict, &SetAgentDict>("btAgentDict")
      .ReadOnly<&GetTreeConfig>("btTreeConfig")
      .End();
}

// btLogLevel is bound to the agent's own getter and setter methods, so an assignment runs the
// method instead of writing a field directly.
void Wrap_XBehavTreeAgent(script::Registrar& r) {
  using A = XBehavTreeAgent;
  r.BeginClass<A, engine::MonoBehaviour>("XBehavTreeAgent")
      .Func<&A::BTAgentDestroy>("BTAgentDestroy")
      .Func<&A::BTAgentRemove>("BTAgentRemove")
      .Func<&A::BTAgentInsert>("BTAgentInsert")
      .Func<&A::SetBTAgentId>("SetBTAgentId")
      .Func<&A::IsBTAgentRegisted>("IsBTAgentRegisted")
      .Func<&A::BTAgentModifyParam>("BTAgentModifyParam")
      .Var<&A::btManager>("btManager")
      .Var<&A::btBundlePath>("btBundlePath")
      .Var<&A::btFileName>("btFileName")
      .Var<&A::btStepTime>("btStepTime")
      .Var<&A::btAgentId>("btAgentId")
      .Var<&A::btAgentMeta>("btAgentMeta")
      .Prop<&A::GetBTLogLevel, &A::SetBTLogLevel>("btLogLevel")
      .End();
}

// btTreeClass and btLua are opaque to scripts: they can be tested for nil, moved from one meta to
// another or cleared, but not inspected.
void Wrap_XBehavTreeMeta(script::Registrar& r) {
  using M = XBehavTreeMeta;
  r.BeginClass<M>("XBehavTreeMeta")
      .New<Ctor<>>()
      .Func<&M::TryCreate>("TryCreate")
      .Func<&M::ClearBTMeta>("ClearBTMeta")
      .Func<&M::DestroyBTTreeClass>("DestroyBTTreeClass")
      .Func<&M::DestroyBTLuaTable>("DestroyBTLuaTable")
      .Func<&M::InitBTLuaTable>("InitBTLuaTable")
      .Func<&M::HasAITarget>("HasAITarget")
      .Func<&M::HasAtkTarget>("HasAtkTarget")
      .Func<&M::IsAtkInRange>("IsAtkInRange")
      .Var<&M::btLogLevel>("btLogLevel")
      .Var<&GetTreeClass, &SetTreeClass>("btTreeClass")
      .Var<&GetLua, &SetLua>("btLua")
      .Var<&M::btMetaIndex>("btMetaIndex")
      .Var<&M::btMetaId>("btMetaId")
      .Var<&M::btMetaPosition>("btMetaPosition")
      .Var<&M::btAITarget>("btAITarget")
      .Var<&M::btAtkTarget>("btAtkTarget")
      .End();
}

void Wrap_XBehavTreeLogLevel(script::Registrar& r) {
  using L = XBehavTreeLogLevel;
  r.BeginEnum<L>("XBehavTreeLogLevel")
      .Value("LogNone", L::LogNone)
      .Value("LogTreeBegin", L::LogTreeBegin)
      .Value("LogEvaluate", L::LogEvaluate)
      .Value("LogPass", L::LogPass)
      .Value("LogCond", L::LogCond)
      .Value("LogRun", L::LogRun)
      .Value("LogRunEnd", L::LogRunEnd)
      .Value("LogEnter", L::LogEnter)
      .Value("LogExecute", L::LogExecute)
      .Value("LogExit", L::LogExit)
      .Value("LogSelector", L::LogSelector)
      .Value("LogSequence", L::LogSequence)
      .Value("LogParallelOr", L::LogParallelOr)
      .Value("LogParallelAnd", L::LogParallelAnd)
      .Value("LogIfElse", L::LogIfElse)
      .Value("LogTaskDebug", L::LogTaskDebug)
      .Value("LogAll", L::LogAll)
      .End();
}

// The four PathResult values are registered as constants, by value, while the cell value and the
// two layers are bound as variables through their addresses.
void Wrap_XPathGridConst(script::Registrar& r) {
  using C = XPathGridConst;
  r.BeginClass<C>("XPathGridConst")
      .New<Ctor<>>()
      .Func<&C::IsCellObstacle>("IsCellObstacle")
      .Var<&C::PathCellClosedVal>("PathCellClosedVal")
      .Var<&C::PathCellLayerNone>("PathCellLayerNone")
      .Var<&C::PathCellLayerObstacle>("PathCellLayerObstacle")
      .Const("PathResultError", C::PathResultError)
      .Const("PathResultNone", C::PathResultNone)
      .Const("PathResultWorking", C::PathResultWorking)
      .Const("PathResultOk", C::PathResultOk)
      .End();
}

void Wrap_XPathGridAgent(script::Registrar& r) {
  using A = XPathGridAgent;
  r.BeginClass<A, engine::MonoBehaviour>("XPathGridAgent")
      .Func<&A::IsPathGridAgentRegisted>("IsPathGridAgentRegisted")
      .Func<&A::PathGridAgentRemove>("PathGridAgentRemove")
      .Func<&A::PathGridRequest>("PathGridRequest")
      .Func<&A::ClearPathCell>("ClearPathCell")
      .Func<&A::OnPathGridAgentDone>("OnPathGridAgentDone")
      .Var<&A::onPathGridAgentStatus>("onPathGridAgentStatus")
      .Var<&A::pathGridMgr>("pathGridMgr")
      .Var<&A::cellBeginX>("cellBeginX")
      .Var<&A::cellBeginY>("cellBeginY")
      .Var<&A::cellEndX>("cellEndX")
      .Var<&A::cellEndY>("cellEndY")
      .Var<&A::pathGridAgentId>("pathGridAgentId")
      .Var<&A::cellPathIndex>("cellPathIndex")
      .Var<&A::cellPathIsMoveBack>("cellPathIsMoveBack")
      .Var<&A::pathResultRet>("pathResultRet")
      .Var<&A::pathResultDistance>("pathResultDistance")
      .Var<&A::pathResultPoints>("pathResultPoints")
      .End();
}

// The safe data and thread manager are read-only, so scripts can use them but not swap them out
// under a running manager.
void Wrap_XPathGridManager(script::Registrar& r) {
  using M = XPathGridManager;
  r.BeginClass<M, engine::MonoBehaviour>("XPathGridManager")
      .Func<&M::IsPathGridValid>("IsPathGridValid")
      .Func<&M::OnPathGridAgentRemove>("OnPathGridAgentRemove")
      .Func<&M::OnPathGridAgentInsert>("OnPathGridAgentInsert")
      .Func<&M::OnPathGridAgentUpdate>("OnPathGridAgentUpdate")
      .Func<&M::GetRandCellCoord>("GetRandCellCoord")
      .Var<&M::pathGridMgrTag>("pathGridMgrTag")
      .Var<&M::pathGridMeta>("pathGridMeta")
      .Var<&M::threadCount>("threadCount")
      .Var<&M::runtimeStep>("runtimeStep")
      .Var<&M::stepCalcMax>("stepCalcMax")
      .Var<&M::isInitStarted>("isInitStarted")
      .ReadOnly<&GetSafeData>("pathGridSafeData")
      .ReadOnly<&GetThreadMgr>("pathGridThreadMgr")
      .End();
}

// Each lookup name covers two functions, told apart by their arguments: FindCellMeta(key) takes
// the joined key, FindCellMeta(3, 5) the x and y of the cell. cellMetaIndexDict crosses as a copy,
// so changes to it need an assignment.
void Wrap_XPathGridMeta(script::Registrar& r) {
  using M = XPathGridMeta;
  r.BeginClass<M, engine::MonoBehaviour>("XPathGridMeta")
      .Func<&M::InitGridCellIndexDict>("InitGridCellIndexDict")
      .Func<&FindCellMetaByKey, &FindCellMetaAt>("FindCellMeta")
      .Func<&FindCellMetaIndexByKey, &FindCellMetaIndexAt>("FindCellMetaIndex")
      .Var<&M::gridRow>("gridRow")
      .Var<&M::gridCol>("gridCol")
      .Var<&M::cellSize>("cellSize")
      .Var<&M::cellMetas>("cellMetas")
      .Var<&GetCellIndexDict, &SetCellIndexDict>("cellMetaIndexDict")
      .End();
}

// Unlike the components above, this is a plain class with a constructor, so scripts can create
// results of their own.
void Wrap_XPathGridResult(script::Registrar& r) {
  using R = XPathGridResult;
  r.BeginClass<R>("XPathGridResult")
      .New<Ctor<>>()
      .Func<&R::SetPathGridRet>("SetPathGridRet")
      .Func<&R::IsPathGridResultDone>("IsPathGridResultDone")
      .Func<&R::IsPathGridResultOk>("IsPathGridResultOk")
      .Var<&R::ret>("ret")
      .Var<&R::pathDistance>("pathDistance")
      .Var<&R::pathPoints>("pathPoints")
      .End();
}

void Wrap_XPathGridPos(script::Registrar& r) {
  using P = XPathGridPos;
  r.BeginClass<P>("XPathGridPos")
      .New<Ctor<>>()
      .Var<&P::cellX>("cellX")
      .Var<&P::cellY>("cellY")
      .Var<&P::cellPosition>("cellPosition")
      .End();
}

}  // namespace bindings

#pragma once
// The per-agent record that every node operation receives: the agent's tree, the adapter to its
// Lua table, its targets and free slots for the scripts. Created by the agent or by the scripts;
// shared by whoever holds it, so a meta stays alive for a step that uses it.

#include <cstdint>
#include <memory>

#include "ai/XBehavTreeConst.h"
#include "core/script/ScriptState.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Vector.h"

class XBehavTree;
class XBehavTreeLuaTable;

class XBehavTreeMeta {
 public:
  XBehavTreeMeta();
  ~XBehavTreeMeta();
  XBehavTreeMeta(const XBehavTreeMeta&) = delete;
  XBehavTreeMeta& operator=(const XBehavTreeMeta&) = delete;

  XBehavTreeLogLevel btLogLevel = XBehavTreeLogLevel::LogNone;
  std::shared_ptr<XBehavTree> btTreeClass;
  std::shared_ptr<XBehavTreeLuaTable> btLua;
  int32_t btMetaIndex = -1;
  int64_t btMetaId = -1;
  engine::Vector3 btMetaPosition;
  engine::Ref<engine::GameObject> btAITarget;
  engine::Ref<engine::GameObject> btAtkTarget;

  // Releases the current adapter, then binds a new one to the table.
  void InitBTLuaTable(script::LuaTablePtr luaTab);
  void DestroyBTLuaTable();
  // Destroys the tree (whoever else holds it sees a destroyed tree) and forgets it.
  void DestroyBTTreeClass();
  bool HasAITarget() const { return static_cast<bool>(btAITarget); }
  bool HasAtkTarget() const { return static_cast<bool>(btAtkTarget); }
  bool IsAtkInRange() const { return false; }
  void TryCreate() {}
  void ClearBTMeta() {}
};

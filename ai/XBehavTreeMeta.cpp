/*
 * Replaces and tears down an agent's Lua adapter and tree.
 */
#include "ai/XBehavTreeMeta.h"

#include "ai/XBehavTree.h"
#include "ai/XBehavTreeLuaTable.h"

XBehavTreeMeta::XBehavTreeMeta() = default;
XBehavTreeMeta::~XBehavTreeMeta() = default;

void XBehavTreeMeta::InitBTLuaTable(script::LuaTablePtr luaTab) {
  DestroyBTLuaTable();
  auto lua = std::make_shared<XBehavTreeLuaTable>();
  lua->InitBtLuaClass(std::move(luaTab));
  btLua = std::move(lua);
}

void XBehavTreeMeta::DestroyBTLuaTable() {
  // Moving the pointer out leaves the member null before Destroy runs, so code reached from there
  // sees no adapter, and a repeated call does nothing.
  if (std::shared_ptr<XBehavTreeLuaTable> lua = std::move(btLua)) lua->Destroy();
}

void XBehavTreeMeta::DestroyBTTreeClass() {
  if (std::shared_ptr<XBehavTree> tree = std::move(btTreeClass)) tree->Destroy();
}

#pragma once
// Shared ground of the behaviour-tree tests: a world on a manual clock, a script state with an
// agent table whose functions record their calls, configurations written as JSON text assets
// of the behaviour-tree bundle that the resource manager loads (the Res mode, from a folder of
// bundle files), and trees built straight from configuration text.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/XBehavTree.h"
#include "ai/XBehavTreeComposite.h"
#include "ai/XBehavTreeConfigJson.h"
#include "ai/XBehavTreeLuaTable.h"
#include "ai/XBehavTreeMeta.h"
#include "core/XEngineVarient.h"
#include "core/script/ScriptState.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/bundle/JetWriter.h"
#include "foundation/XEngineConst.h"
#include "foundation/XJsonUtil.h"
#include "res/XResClearMode.h"
#include "res/XResource.h"
#include "res/XResourceInterface.h"
#include "res/XResourceManager.h"

namespace bt_test {

using Json = nlohmann::ordered_json;

inline std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find(' ', begin);
    if (end == std::string::npos) end = text.size();
    if (end > begin) words.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return words;
}

// One node record.
inline Json Node(int32_t id, const std::string& type, std::vector<std::string> args = {},
                 std::vector<int32_t> childs = {}, std::vector<int32_t> conds = {}) {
  return Json{{"id", id}, {"typeName", type}, {"typeArgs", args}, {"childs", childs}, {"conds", conds}};
}

// A configuration: the root's children and the node records.
inline std::string Config(const std::string& name, std::vector<int32_t> rootChilds, std::vector<Json> nodes) {
  Json tree{{"treeVersion", 1}, {"treeName", name}, {"treeChilds", rootChilds}, {"treeNodes", nodes}};
  return Json{{"tree", tree}}.dump();
}

class BehavTreeWorld : public ::testing::Test {
 protected:
  BehavTreeWorld()
      : assets(std::filesystem::temp_directory_path() / ("bt_assets_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(assets);
    savedMode = XEngineVarient::GetResMode();
    savedPakPath = XEngineVarient::AppPakPath();
    XEngineVarient::SetResMode(XResMode::Res);
    XEngineVarient::SetAppPakPath(assets.string() + "/");
    resRoot = engine::GameObject::Create("Zelmora");
    resources = resRoot->AddComponent<XResourceManager>();
    // The agent table: `calls` journals every call; `results[name]` is what a function answers.
    state.DoString(R"lua(
      calls = {}
      lookups = 0
      agent = { results = {} }
      local function note(text) calls[#calls + 1] = text end
      setmetatable(agent, { __index = function(t, name)
        lookups = lookups + 1
        if rawget(t.results, name) == nil then return nil end
        return function(self, ...)
          local args = table.concat({...}, ",")
          note(args == "" and name or (name .. "(" .. args .. ")"))
          local r = self.results[name]
          if type(r) == "function" then return r(self, ...) end
          return r
        end
      end })
    )lua");
    meta = std::make_shared<XBehavTreeMeta>();
    meta->InitBTLuaTable(Table("agent"));
  }
  ~BehavTreeWorld() override {
    engine::DestroyImmediate(resRoot);
    XEngineVarient::SetResMode(savedMode);
    XEngineVarient::SetAppPakPath(savedPakPath);
    std::filesystem::remove_all(assets);
  }

  script::LuaTablePtr Table(const char* global) {
    lua_getglobal(state.L(), global);
    script::LuaTablePtr table = state.ToTable(state.L(), -1);
    lua_pop(state.L(), 1);
    return table;
  }
  // Sets what a function of the agent table answers (Lua source of the value).
  void Answer(const std::string& name, const std::string& value) {
    state.DoString("agent.results['" + name + "'] = " + value);
  }
  // The journal of calls since the last look, joined by " ".
  std::string Calls() {
    script::StackGuard guard(state.L());
    state.DoString("joined = table.concat(calls, ' ') calls = {}");
    lua_getglobal(state.L(), "joined");
    return lua_tostring(state.L(), -1);
  }

  // A tree built from configuration text (null when it cannot be built).
  std::shared_ptr<XBehavTree> Build(const std::string& text) {
    auto parsed = XJsonUtil::DoJsonDecode<XBehavTreeConfig_Json>(text);
    if (!parsed) return nullptr;
    auto tree = std::make_shared<XBehavTree>();
    if (!tree->CreateBehavTreeFromConfig(*parsed)) return nullptr;
    return tree;
  }
  template <class T>
  T* NodeOf(const std::shared_ptr<XBehavTree>& tree, int32_t id) {
    return dynamic_cast<T*>(tree->FindBehavTreeNode(id));
  }
  // Adds (or replaces) a text asset of the behaviour-tree bundle and writes the bundle again; a
  // loaded copy is cleared so the next find reads the new one.
  void WriteAsset(const std::string& file, const std::string& text) {
    written[file] = text;
    const std::string bundle = XEngineConst::BundleName_XBehavTree + XEngineConst::XBundleExt;
    engine::jet::Writer writer(bundle);
    for (const auto& [name, body] : written)
      writer.AddText("assets/res/behavtree/" + name, {body.begin(), body.end()});
    const auto bytes = writer.Finish();
    std::ofstream(assets / bundle, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (auto loaded = resources->FindBundleLoaded(bundle))
      loaded->ClearCheckResource(static_cast<int32_t>(XResClearMode::ForceClear), true);
  }

  engine::World world;
  script::State state;
  std::filesystem::path assets;
  std::shared_ptr<XBehavTreeMeta> meta;
  std::map<std::string, std::string> written;
  engine::GameObject* resRoot = nullptr;
  XResourceManager* resources = nullptr;
  XResMode savedMode = XResMode::Undefined;
  XPathText savedPakPath;
};

}  // namespace bt_test

#pragma once
// XLuaLoader: the only source of script chunks. In the editor (outside the Pak resource mode)
// it reads plain files found through the runtime's search folders; everywhere else each chunk is
// a text asset of a Lua bundle, asked of the resource facade with the fixed bundle and asset
// naming rules below. Creating a loader installs it as the runtime's single chunk reader:
// `require`, `dofile` and the manager's DoFile all read through it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/script/Lua.h"
#include "engine/TextAsset.h"

class XLuaLoader {
 public:
  static inline const std::vector<std::string> EmptyStringArray{};
  static const std::string KeyLuaDir;  // "/lua/"

  // XResourceInterface.FindTextAsset(bundleName, bundlePath, assetPath, resourceTag): the
  // resource layer installs it (it lives above the core layer); without it no chunk is found.
  using TextAssetFinder = std::function<std::shared_ptr<engine::TextAsset>(
      const std::string& bundleName, const std::string& bundlePath, const std::string& assetPath,
      const std::string& resourceTag)>;
  static void SetTextAssetFinder(TextAssetFinder finder);

  XLuaLoader();
  ~XLuaLoader();
  XLuaLoader(const XLuaLoader&) = delete;
  XLuaLoader& operator=(const XLuaLoader&) = delete;

  // The runtime's single reader, or null.
  static XLuaLoader* Current();

  void Dispose() {}
  // Reads with ReadLuaFile, then completion(0, bytes), or completion(-1, null) when nothing was read.
  void ReadLuaFileAsync(
      const std::string& fileName,
      const std::function<void(int, const std::optional<std::vector<uint8_t>>&)>& completion);
  std::optional<std::vector<uint8_t>> ReadLuaFile(const std::string& fileName);

  static std::string GetLuaBundleResName(const std::string& fileName);
  static std::string GetLuaBundleTitle(std::string& fileName);
  // The bundle name of a chunk in the current resource mode (lower case, with ".jet").
  static std::string GetLuaBundleName(const std::string& fileName);
  static std::string FormatAssetPathToCodePath(const std::string& assetPath);

  // The editor's search folders (the runtime's file search); absolute paths only.
  static void AddSearchPath(const std::string& folder);
  static const std::vector<std::string>& SearchPaths();

  // Installs the reader into a state: a searcher in front of package.loaders (the file-system
  // and native searchers are removed: code comes only through the reader), dofile and loadfile.
  static void InstallInto(lua_State* L);
  // Reads and compiles a chunk through the current reader, leaving it on the stack; false with
  // the error text when nothing could be read or compiled. Chunks are text: a compiled one is
  // refused, unless compiled chunks are allowed and it came from a bundle.
  static bool LoadChunk(lua_State* L, const std::string& name, std::string& error);

  // Whether compiled (bytecode) chunks of the game's own bundles load; off unless the player's
  // start-up option turns it on. LuaJIT does not verify bytecode, so only trusted bundles may
  // carry it; plain files and every script-given text stay text only.
  static void SetCompiledChunksAllowed(bool allowed);
  static bool CompiledChunksAllowed();
  // Whether chunks come from bundles in the current mode (plain files in the editor otherwise).
  static bool ReadsFromBundles();

 private:
  std::optional<std::vector<uint8_t>> ReadEditorFile(const std::string& fileName);
};

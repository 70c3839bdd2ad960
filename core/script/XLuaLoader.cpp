/*
 * Turns a script name into chunk bytes and compiles them inside a Lua state. InstallInto puts
 * Searcher, DoFile and LoadFile into the state; all three go through LoadChunk, which asks the
 * current loader's ReadLuaFile for the bytes. That method either walks the editor folders or works
 * out a bundle and asset name and asks the installed finder. The current loader, the finder, the
 * search paths and the compiled-chunk switch are shared by the whole process, so a finder must be
 * set before bundle reads can succeed.
 */
#include "core/script/XLuaLoader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/XEngineVarient.h"
#include "core/script/LuaConst.h"
#include "core/script/ScriptSandbox.h"
#include "engine/Application.h"
#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"

const std::string XLuaLoader::KeyLuaDir = "/" + XEngineConst::ResDirLuaName + "/";

namespace {
// Not owned: it points at the loader constructed last, and whoever created that loader keeps it
// alive.
XLuaLoader* gCurrent = nullptr;
XLuaLoader::TextAssetFinder gFinder;
bool gCompiledAllowed = false;
std::vector<std::string> gSearchPaths;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, as an empty one matches at every position.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// The whole file within the read limit, or none.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  auto size = std::filesystem::file_size(path, ec);
  int32_t limit = XFileUtil::XFILE_READ_BYTES_LIMIT.load();
  // The error code is tested before the size counts, because file_size returns the largest value
  // on failure. A limit of zero or less means no limit.
  if (ec || (limit > 0 && size > static_cast<uintmax_t>(limit))) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

void XLuaLoader::SetTextAssetFinder(TextAssetFinder finder) { gFinder = std::move(finder); }

XLuaLoader::XLuaLoader() { gCurrent = this; }
XLuaLoader::~XLuaLoader() {
  // Destroying an older loader must not remove a newer one that has already taken its place.
  if (gCurrent == this) gCurrent = nullptr;
}
XLuaLoader* XLuaLoader::Current() { return gCurrent; }

void XLuaLoader::AddSearchPath(const std::string& folder) {
  if (!std::filesystem::path(folder).is_absolute())
    throw std::runtime_error("search path must be an absolute path: " + folder);
  // Known folders are compared in this form, with the separator added. A folder already listed
  // keeps its place, which matters because the order of the list is the search order.
  std::string f = XFileUtil::PathAddDirSeparator(folder);
  for (const auto& known : gSearchPaths)
    if (known == f) return;
  gSearchPaths.push_back(f);
}
const std::vector<std::string>& XLuaLoader::SearchPaths() { return gSearchPaths; }

// The read and the completion both run before this returns, on the calling thread. The read takes
// place even without a completion, and an exception from it reaches the caller with no completion
// call.
void XLuaLoader::ReadLuaFileAsync(
    const std::string& fileName,
    const std::function<void(int, const std::optional<std::vector<uint8_t>>&)>& completion) {
  auto bytes = ReadLuaFile(fileName);
  if (!completion) return;
  if (bytes)
    completion(0, bytes);
  else
    completion(-1, std::nullopt);
}

// Drops the folders and completes the extension: "ui/main" and "ui/main.lua" both give
// "main.lua.bytes", "net/a.pb" gives "a.pb.bytes", and a name ending in ".bytes" stays as it is.
// The suffix tests are case-sensitive.
std::string XLuaLoader::GetLuaBundleResName(const std::string& fileName) {
  size_t sep = fileName.find_last_of("/\\");
  std::string name = sep == std::string::npos ? fileName : fileName.substr(sep + 1);
  if (EndsWith(name, ".bytes")) return name;
  if (EndsWith(name, ".lua") || EndsWith(name, ".pb")) return name + ".bytes";
  return name + ".lua.bytes";
}

// Splits a name in two: the folders go into the returned title, and fileName is overwritten with
// the lower-case short name. "UI/Shop/Main.lua" returns "lua_ui_shop" and leaves "main". A slash
// or dot at position 0 does not split, so the part before it is never empty. Callers that still
// need the full name must pass a copy.
std::string XLuaLoader::GetLuaBundleTitle(std::string& fileName) {
  fileName = XString::ToLowerAscii(fileName);
  std::string title = XEngineConst::ResDirLuaName;
  size_t slash = fileName.rfind('/');
  if (slash != std::string::npos && slash >= 1) {
    title += "_" + fileName.substr(0, slash);
    for (char& c : title)
      if (c == '\\' || c == '/') c = '_';
    fileName = fileName.substr(slash + 1);
  }
  size_t dot = fileName.rfind('.');
  if (dot != std::string::npos && dot >= 1) fileName = fileName.substr(0, dot);
  return title;
}

std::string XLuaLoader::GetLuaBundleName(const std::string& fileName) {
  std::string shortName = fileName;
  std::string title = GetLuaBundleTitle(shortName);
  // No value, an empty value and a name are three different answers. In WebGL mode they select the
  // common Lua bundle, a bundle per chunk and the named bundle. In the other modes only the
  // presence of a value counts: for "ui/Main", a value gives "lua_ui_main.lua.jet" and none gives
  // "lua_ui.jet".
  std::optional<std::string> single = XEngineConst::IsLuaSingleBundle(title);
  std::string bundle;
  const std::string perChunk = title + "_" + shortName + ".lua" + XEngineConst::XBundleExt;
  if (XEngineVarient::GetResMode() == XResMode::ResWebGL) {
    if (!single)
      bundle = XEngineConst::BundleName_Lua + XEngineConst::XBundleExt;
    else if (!single->empty())
      bundle = *single + XEngineConst::XBundleExt;
    else
      bundle = perChunk;
  } else {
    bundle = single ? perChunk : title + XEngineConst::XBundleExt;
  }
  return XString::ToLowerAscii(bundle);
}

// Cuts after the last "/lua/", so "Assets/lua/ui/main.lua.bytes" becomes "ui.main". A path without
// that folder gives an empty string.
std::string XLuaLoader::FormatAssetPathToCodePath(const std::string& assetPath) {
  size_t at = assetPath.rfind(KeyLuaDir);
  if (at == std::string::npos) return "";
  std::string code = assetPath.substr(at + KeyLuaDir.size());
  ReplaceAll(code, ".lua.bytes", "");
  for (char& c : code)
    if (c == '/') c = '.';
  return code;
}

std::optional<std::vector<uint8_t>> XLuaLoader::ReadEditorFile(const std::string& fileName) {
  std::string name =
      EndsWith(fileName, ".lua") || EndsWith(fileName, ".bytes") ? fileName : fileName + ".lua";
  // The first folder that holds a readable file wins, so the two fixed folders take precedence
  // over added search paths.
  std::vector<std::string> folders = {LuaConst::luaDir(), LuaConst::toluaDir()};
  folders.insert(folders.end(), gSearchPaths.begin(), gSearchPaths.end());
  for (const auto& folder : folders) {
    if (folder.empty()) continue;
    // A rooted name would replace the folder when joined with it; relative_path removes the root
    // so that "/ui/main.lua" is still looked up below the folder.
    auto bytes = ReadWholeFile(std::filesystem::path(folder) / std::filesystem::path(name).relative_path());
    if (bytes) return bytes;
  }
  return std::nullopt;
}

void XLuaLoader::SetCompiledChunksAllowed(bool allowed) { gCompiledAllowed = allowed; }
bool XLuaLoader::CompiledChunksAllowed() { return gCompiledAllowed; }

bool XLuaLoader::ReadsFromBundles() {
  return XEngineVarient::GetResMode() == XResMode::Pak || !engine::Application::isEditor();
}

std::optional<std::vector<uint8_t>> XLuaLoader::ReadLuaFile(const std::string& fileName) {
  if (!ReadsFromBundles()) return ReadEditorFile(fileName);
  const std::string assetName = GetLuaBundleResName(fileName);
  const std::string bundleName = GetLuaBundleName(fileName);
  std::shared_ptr<engine::TextAsset> asset =
      gFinder ? gFinder(bundleName, fileName, assetName, "lua") : nullptr;
  if (!asset) {
    XLog::LogError("lua bundle load error ", bundleName, " | ", assetName);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes = asset->bytes();
  // The asset object goes at once; its bundle stays loaded in its group.
  asset.reset();
  return bytes;
}

// ---- the reader inside a state ----------------------------------------------------------------
namespace {

int RaiseText(lua_State* L, const std::string& text);

}  // namespace

bool XLuaLoader::LoadChunk(lua_State* L, const std::string& name, std::string& error) {
  XLuaLoader* loader = XLuaLoader::Current();
  std::optional<std::vector<uint8_t>> bytes;
  // A C++ exception must not travel through the Lua frames above this call, so a failed read
  // becomes error text.
  try {
    if (loader) bytes = loader->ReadLuaFile(name);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (!bytes) {
    error = "cannot open " + name;
    return false;
  }
  // A leading UTF-8 byte order mark is left out of the chunk: 10 bytes that start with it compile
  // as 7.
  size_t skip =
      bytes->size() >= 3 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB && (*bytes)[2] == 0xBF ? 3 : 0;
  // The "@" tells Lua that the chunk name is a file name, so messages read like "ui/main:3:".
  const std::string chunkName = "@" + name;
  const std::string_view chunk(reinterpret_cast<const char*>(bytes->data()) + skip, bytes->size() - skip);
  const bool compiledOk = gCompiledAllowed && ReadsFromBundles();
  const int status = compiledOk ? luaL_loadbufferx(L, chunk.data(), chunk.size(), chunkName.c_str(), "bt")
                                : script::LoadTextChunk(L, chunk, chunkName.c_str());
  if (status != 0) {
    // The text is copied before the pop, since Lua may collect the string once it is off the
    // stack.
    error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load " + name;
    lua_pop(L, 1);
    return false;
  }
  return true;
}

namespace {

int RaiseText(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
  return lua_error(L);
}

// package.loaders entry: "a.b" is the chunk "a/b".
int Searcher(lua_State* L) {
  std::string name = luaL_checkstring(L, 1);
  for (char& c : name)
    if (c == '.') c = '/';
  std::string error;
  if (XLuaLoader::LoadChunk(L, name, error)) return 1;
  // Returning a string instead of a function makes require go on to the next searcher and add the
  // text to its final error. A chunk that fails to compile is reported in this way too.
  lua_pushstring(L, ("\n\tno chunk '" + name + "' through the Lua loader (" + error + ")").c_str());
  return 1;
}

int DoFile(lua_State* L) {
  std::string name = luaL_checkstring(L, 1);
  std::string error;
  bool ok = XLuaLoader::LoadChunk(L, name, error);
  if (!ok) return RaiseText(L, error);
  // The chunk lies on top, so base is the height below it, and whatever lies above base after the
  // call is a result. With one argument base is 1; three results raise the top to 4, and 3 is
  // returned.
  int base = lua_gettop(L) - 1;
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - base;
}

int LoadFile(lua_State* L) {
  std::string name = luaL_checkstring(L, 1);
  std::string error;
  if (XLuaLoader::LoadChunk(L, name, error)) return 1;
  // Failure is returned as nil and a message, not raised, so the script can test for it.
  lua_pushnil(L);
  lua_pushlstring(L, error.data(), error.size());
  return 2;
}

}  // namespace

void XLuaLoader::InstallInto(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  // keep the preload searcher (native modules and classes registered on first use), then ours
  lua_rawgeti(L, -1, 1);
  // A fresh table takes the place of the old list: slot 1 receives the preload searcher, slot 2
  // ours, and the other old entries are left behind.
  lua_newtable(L);
  lua_insert(L, -2);
  lua_rawseti(L, -2, 1);
  lua_pushcfunction(L, Searcher);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -3, "loaders");
  lua_pop(L, 1);
  lua_pushstring(L, "");
  lua_setfield(L, -2, "path");
  lua_pushstring(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pop(L, 1);
  lua_register(L, "dofile", DoFile);
  lua_register(L, "loadfile", LoadFile);
}

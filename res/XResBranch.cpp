/*
 * Holds the active resource branch and rewrites branch asset paths and bundle names to the default
 * layout. The folder name is derived from the branch id and the folder path from that name; both
 * are cached at their first read, so the branch has to be chosen before that. Name and id lookups
 * use two dictionaries filled from one table, and fall back to the default branch. The sprite
 * component reports its picture to a script handler at Awake.
 */
#include "res/XResBranch.h"

#include "core/XDebugManager.h"
#include "engine/Application.h"
#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"

namespace {

// Every occurrence of `what` in `s` removed (ordinal).
std::string RemoveAll(std::string s, std::string_view what) {
  // An empty text is found at every position and erases nothing, so the loop would not end.
  if (what.empty()) return s;
  // The search resumes at the cut and does not look back: removing "ab" from "aabb" leaves "ab".
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
  return s;
}

// The bundle-name prefix of a file path: the path up to the end of the marker, without the
// resource head path, with '\' and '/' turned into '_'.
std::string BundleNameCut(const std::string& filePath, size_t markerEnd, const std::string& resHeadPath) {
  // Only the head path is lower-cased here, so the file path has to arrive in lower case. With
  // head "Assets/", the path "assets/res_enus/texxatlasrp/a.spriteatlas" cut after the marker
  // gives "res_enus_texxatlasrp_".
  std::string cut = RemoveAll(filePath.substr(0, markerEnd), XString::ToLowerAscii(resHeadPath));
  for (char& c : cut)
    if (c == '\\' || c == '/') c = '_';
  return cut;
}

}  // namespace

const std::vector<XKVPair>& XResBranch::resBranches() {
  static const std::vector<XKVPair> table = {{defaultUndefined, defaultUndefinedName},
                                             {enus, enusName},
                                             {zhcn, zhcnName}};
  return table;
}

std::map<std::string, int32_t>& XResBranch::resBranchNameDict() {
  static std::map<std::string, int32_t> dict = [] {
    std::map<std::string, int32_t> d;
    for (const auto& row : resBranches()) d.emplace(row.name, row.id);
    return d;
  }();
  return dict;
}

std::map<int32_t, std::string>& XResBranch::resBranchIdDict() {
  static std::map<int32_t, std::string> dict = [] {
    std::map<int32_t, std::string> d;
    for (const auto& row : resBranches()) d.emplace(row.id, row.name);
    return d;
  }();
  return dict;
}

int32_t XResBranch::ResBranchId() {
  // The debug value overwrites the stored id at each read, so it wins over an earlier
  // SetResBranchId; an unknown name there selects the default branch.
  if (XDebugManager::DebugPfRes) gResBranchId = GetResBranchId(*XDebugManager::DebugPfRes);
  return gResBranchId;
}

void XResBranch::SetResBranchId(int32_t id) {
  gResBranchId = id;
  XLog::LogWarning("set ResBranch = ", GetResBranchName(id));
}

std::string XResBranch::ResBranchDirName() {
  if (!gResBranchDirName) {
    gResBranchDirName = XEngineConst::LocalAssetResDirName;
    if (IsResBranchMode()) *gResBranchDirName += "_" + XString::ToLowerAscii(ResBranchName());
  }
  return *gResBranchDirName;
}

void XResBranch::SetResBranchDirName(const std::string& v) {
  gResBranchDirName = v;
  XLog::LogWarning("set ResBranch DirName = ", v);
}

std::string XResBranch::ResBranchDirPath() {
  // Reading the path also fixes the folder name. A name set afterwards no longer changes the path,
  // which then needs its own setter.
  if (!gResBranchDirPath) gResBranchDirPath = XEngineConst::LocalAssetDirName + "/" + ResBranchDirName() + "/";
  return *gResBranchDirPath;
}

void XResBranch::SetResBranchDirPath(const std::string& v) {
  gResBranchDirPath = v;
  XLog::LogWarning("set ResBranch DirPath = ", v);
}

int32_t XResBranch::GetResBranchId(const std::string& name) {
  if (name.empty()) return defaultUndefined;
  const auto& dict = resBranchNameDict();
  // The match is exact, letter case included. An unknown name gives 0, the same answer as
  // "default".
  auto it = dict.find(name);
  return it == dict.end() ? defaultUndefined : it->second;
}

std::string XResBranch::GetResBranchName(int32_t id) {
  const auto& dict = resBranchIdDict();
  auto it = dict.find(id);
  return it == dict.end() ? defaultUndefinedName : it->second;
}

std::string XResBranch::GetResBranchNameFromPfRes(const std::string& pfRes) {
  return GetResBranchId(pfRes) != defaultUndefined ? pfRes : defaultUndefinedName;
}

bool XResBranch::IsResBranchValidByName(const std::optional<std::string>& name) {
  // Rules out a missing name, an empty one and the default's; a name that is not in the table
  // still passes.
  return name && !name->empty() && !XString::StringSameWith(*name, defaultUndefinedName, true);
}

bool XResBranch::IsPathInResBranch(const std::string& assetPath, std::string& resBranchName) {
  resBranchName.clear();
  if (assetPath.empty()) return false;
  std::string path = assetPath;
  for (char& c : path)
    if (c == '\\') c = '/';
  // The project folder: the data folder without its last section.
  std::string project = XFileUtil::PathDelLastDirSection(engine::Application::dataPath(), 1, false);
  // A project folder of "/" is skipped, as it would strip just the leading slash of an absolute
  // path.
  if (!project.empty() && project != "/" && XString::StringStartWith(path, project)) path.erase(0, project.size());
  const std::string& assets = XEngineConst::LocalAssetDirName;
  if (!XString::StringStartWith(path, assets, true)) return false;
  // The slash is required so that a sibling such as "AssetsOld/" does not pass as the assets
  // folder.
  if (path.size() <= assets.size() || path[assets.size()] != '/') return false;
  const size_t begin = assets.size() + 1;
  const size_t end = path.find('/', begin);
  // Without a second slash the path names an entry directly in the assets folder, not something
  // inside a branch.
  if (end == std::string::npos) return false;
  const std::string folder = path.substr(begin, end - begin);
  if (XString::StringSameWith(folder, XEngineConst::LocalAssetResDirName, true)) return false;
  // "Assets/res_enus/ui/a.png" has the folder "res_enus" and gives "enus". The name is not looked
  // up in the branch table.
  resBranchName = RemoveAll(folder, "res_");
  return true;
}

std::string XResBranch::FixResBranchPath_BundleFullPath(const std::string& assetPath) {
  const std::string head = XEngineConst::LocalAssetDirName + "/" + XEngineConst::LocalAssetResDirName + "/";
  std::string result = assetPath;
  if (XString::StringContains(assetPath, "texxAtlas2D", true)) {
    // The head replaces the first two sections, the assets folder and the branch folder.
    result = head + XFileUtil::PathDelFirstDirSection(assetPath, 2);
  } else if (XString::StringContains(assetPath, "texxAtlasRP/", true)) {
    // The last section's prefix decides between the UI and TS folders: "ui_texx2d_a" goes to
    // "assets/res/ui/texxatlas2d/ui_texx2d_a". With neither prefix the path is only lower-cased.
    const std::string section = XFileUtil::PathGetLastDirSection(assetPath, 1);
    if (XString::StringStartWith(section, "ui_texx2d_", true))
      result = head + "UI/" + "texxAtlas2D" + "/" + section;
    else if (XString::StringStartWith(section, "ts_texx2d_", true))
      result = head + "TS/" + "texxAtlas2D" + "/" + section;
  } else if (XString::StringContains(assetPath, "RP/prefabsRP/wnd/", true)) {
    result = head + "UI/Prefabs/Wnd/" + XFileUtil::PathGetLastDirSection(assetPath, 1);
  }
  return XString::ToLowerAscii(result);
}

// Each rule cuts the branch's folder prefix from the old name. "res_enus_texxatlasrp_ui_texx2d_a"
// for a file under "assets/res_enus/texxatlasrp/", with head "assets/", becomes "ui_texx2d_a". The
// markers are lower-cased, so filePath must be too. The new name is written even when the result
// is false; a path without either marker keeps the old name and answers true.
bool XResBranch::FixResBranchPath_BundleName(std::string& newBundleName, const std::string& oldBundleName,
                                             const std::string& filePath, const std::string& resFileExt,
                                             const std::string& resHeadPath) {
  newBundleName = oldBundleName;
  auto cutName = [&](std::string_view marker) -> std::optional<std::string> {
    const size_t at = filePath.find(marker);
    if (at == std::string::npos) return std::nullopt;
    std::string name = RemoveAll(XString::ToLowerAscii(oldBundleName),
                                 BundleNameCut(filePath, at + marker.size(), resHeadPath));
    // A name of underscores alone finds no other character; the cap at its length then erases all
    // of it.
    name.erase(0, std::min(name.find_first_not_of('_'), name.size()));
    return name;
  };
  if (auto name = cutName("/" + XString::ToLowerAscii("texxAtlasRP/"))) {
    newBundleName = *name;
    return resFileExt == ".spriteatlas";
  }
  if (auto name = cutName("/" + XString::ToLowerAscii("RP/prefabsRP/wnd/"))) {
    // "res_enus_rp_prefabsrp_wnd_shop" is cut to "shop" and becomes "ui_prefabs_wnd_shop", the
    // default window prefab's name.
    newBundleName = "ui_prefabs_wnd_" + *name;
    return resFileExt == XEngineConst::XPrefabExt;
  }
  return true;
}

void XResBranch::ResetClassState() {
  gResBranchId = 0;
  gResBranchDirName.reset();
  gResBranchDirPath.reset();
  resBranchSpriteOnAwake = nullptr;
  // Emptied and refilled in place, because the accessors' initializers run only once; this also
  // drops entries the scripts changed.
  resBranchNameDict().clear();
  resBranchIdDict().clear();
  for (const auto& row : resBranches()) {
    resBranchNameDict().emplace(row.name, row.id);
    resBranchIdDict().emplace(row.id, row.name);
  }
}

void XResBranchSprite::Awake() {
  // Without a handler the component lookups are skipped and both references stay unset.
  if (!XResBranch::resBranchSpriteOnAwake) return;
  uiImage = engine::Ref<engine::Image>(GetComponent<engine::Image>());
  spriteRender = engine::Ref<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
  auto handler = XResBranch::resBranchSpriteOnAwake;
  // The image goes first; the renderer is reported only when there is no image with a named
  // sprite, so the handler runs at most once.
  if (engine::Image* image = uiImage.Get(); image && image->sprite() && !image->sprite()->name().empty()) {
    // Keeps the image alive through the call, in case the handler destroys it.
    auto keep = image->shared_from_this();
    const std::string name = image->sprite()->name();
    (*handler)(name, image, nullptr);
  } else if (engine::SpriteRenderer* renderer = spriteRender.Get();
             renderer && renderer->sprite() && !renderer->sprite()->name().empty()) {
    auto keep = renderer->shared_from_this();
    const std::string name = renderer->sprite()->name();
    (*handler)(name, nullptr, renderer);
  }
}

std::shared_ptr<engine::Component> XResBranchSprite::Clone() const {
  auto c = std::make_shared<XResBranchSprite>();
  // The two references are left out, as they point at this object's components and not the
  // clone's.
  c->set_enabled(enabled());
  return c;
}

std::shared_ptr<engine::Component> XResBranchSpine::Clone() const {
  auto c = std::make_shared<XResBranchSpine>();
  c->set_enabled(enabled());
  return c;
}

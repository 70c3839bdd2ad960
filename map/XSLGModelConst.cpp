/*
 * Builds the clip and group tables of map models and answers lookups in them. Two constant row
 * arrays feed the name, id and bake maps; the lookups read whatever those maps hold at the time of
 * the call. Names and ids sit in two separate maps, so a change to one must be made in the other
 * too. The static members are initialised from top to bottom, and the group table reads the id
 * map, so it has to stay below it.
 */
#include "map/XSLGModelConst.h"

#include <utility>
#include <vector>

namespace {

// The name points at a string constant of XSLGModelAnim, so a row owns nothing.
struct ClipRow {
  int32_t id;
  const char* name;
};
// The map clips, in row order.
const ClipRow kClipRows[] = {
    {1, XSLGModelAnim::idleName}, {2, XSLGModelAnim::idle1Name}, {3, XSLGModelAnim::idle2Name},
    {11, XSLGModelAnim::runName}, {21, XSLGModelAnim::atkName},  {31, XSLGModelAnim::walkName},
    {41, XSLGModelAnim::defName}, {81, XSLGModelAnim::dieName},
};
// The baked clips with their default loop flag.
const std::pair<int32_t, bool> kBakedRows[] = {{1, true},  {2, true},  {3, true},  {11, true},
                                               {21, true}, {31, true}, {41, true}, {81, false}};

std::map<std::string, int32_t> NameToId() {
  std::map<std::string, int32_t> out;
  for (const ClipRow& r : kClipRows) out.emplace(r.name, r.id);
  return out;
}
std::map<int32_t, std::string> IdToName() {
  std::map<int32_t, std::string> out;
  for (const ClipRow& r : kClipRows) out.emplace(r.id, r.name);
  return out;
}

// The children of a group, by id with their names from the clip table.
std::map<int32_t, std::string> Clips(std::initializer_list<int32_t> ids) {
  std::map<int32_t, std::string> out;
  // An id without a name is kept with an empty one, since group membership is tested by id alone.
  for (int32_t id : ids) out.emplace(id, XSLGModelAnim::GetAnimName(id).value_or(""));
  return out;
}

}  // namespace

int32_t XSLGModelAnim::baker_ModelAnimTexSizeMax = 512;
std::map<std::string, int32_t> XSLGModelAnim::modelAnimNameDict = NameToId();
std::map<int32_t, std::string> XSLGModelAnim::modelAnimIdDict = IdToName();
std::map<int32_t, bool> XSLGModelAnim::baker_ModelAnimIdDict(std::begin(kBakedRows), std::end(kBakedRows));

std::map<int32_t, std::map<int32_t, std::string>>& XSLGModelAnim::animIdleContent() {
  // Clip 11 has no children but needs its empty entry, because IsIdleAnim only asks whether the
  // key exists.
  static std::map<int32_t, std::map<int32_t, std::string>> table{{1, {{21, atkName}}}, {11, {}}};
  return table;
}

std::map<int32_t, int32_t>& XSLGModelAnim::animToIdleContent() {
  // Clip 21 goes back to clip 1; a clip without an entry gives -1 in FindToBackAnimId and stays
  // where it ended.
  static std::map<int32_t, int32_t> table{{21, 1}};
  return table;
}

int32_t XSLGModelAnim::GetAnimId(std::string_view animName) {
  // The map is keyed by std::string with the default comparison, so the view has to be copied for
  // the search.
  auto it = modelAnimNameDict.find(std::string(animName));
  return it == modelAnimNameDict.end() ? -1 : it->second;
}

std::optional<std::string> XSLGModelAnim::GetAnimName(int32_t animId) {
  auto it = modelAnimIdDict.find(animId);
  if (it == modelAnimIdDict.end()) return std::nullopt;
  return it->second;
}

bool XSLGModelAnim::IsAnimNameSameWithId(std::string_view animName, int32_t animId) {
  // Searches the map itself instead of comparing GetAnimId's answer, so an unknown name does not
  // match an id of -1.
  auto it = modelAnimNameDict.find(std::string(animName));
  return it != modelAnimNameDict.end() && it->second == animId;
}

bool XSLGModelAnim::IsIdleAnim(int32_t animId) { return animIdleContent().contains(animId); }

bool XSLGModelAnim::IsIdleChild(int32_t animId, int32_t animChild) {
  auto& idle = animIdleContent();
  auto it = idle.find(animId);
  return it != idle.end() && it->second.contains(animChild);
}

int32_t XSLGModelAnim::FindToBackAnimId(int32_t animId) {
  auto& back = animToIdleContent();
  auto it = back.find(animId);
  return it == back.end() ? -1 : it->second;
}

bool XSLGModelAnim::IsAnimNeedBaker(int32_t animId, bool& isLoop) {
  auto it = baker_ModelAnimIdDict.find(animId);
  // isLoop is written on every path: clip 81 returns true with isLoop false, an unlisted id
  // returns false with isLoop false.
  isLoop = it != baker_ModelAnimIdDict.end() && it->second;
  return it != baker_ModelAnimIdDict.end();
}

bool XSLGModelAnim::IsAnimNeedBaker(std::string_view animName, bool& isLoop) {
  // An unknown name arrives as -1, which has no row in the table as built.
  return IsAnimNeedBaker(GetAnimId(animName), isLoop);
}

std::map<int32_t, std::string> XSLGModelAnimGroup::modelAnimGroupNameDict{{0, groupAllName}};
std::map<std::string, int32_t> XSLGModelAnimGroup::modelAnimGroupIdDict{{groupAllName, 0}};
// Group 1 takes all eight clips of the clip table, group 2 only clips 1 and 81.
std::map<int32_t, std::map<int32_t, std::string>> XSLGModelAnimGroup::animGroupIdChildDict{
    {1, Clips({1, 2, 3, 11, 31, 41, 21, 81})}, {2, Clips({1, 81})}};

std::string XSLGModelAnimGroup::GetAnimGroupName(int32_t groupId) {
  auto it = modelAnimGroupNameDict.find(groupId);
  return it == modelAnimGroupNameDict.end() ? groupAllName : it->second;
}

int32_t XSLGModelAnimGroup::GetAnimGroupId(std::string_view groupName) {
  auto it = modelAnimGroupIdDict.find(std::string(groupName));
  return it == modelAnimGroupIdDict.end() ? 0 : it->second;
}

bool XSLGModelAnimGroup::IsAnimIdInGroup(int32_t groupId, int32_t animId) {
  // Group 0 accepts every clip id, even one no table knows; a group without an entry accepts none.
  if (groupId == 0) return true;
  auto it = animGroupIdChildDict.find(groupId);
  return it != animGroupIdChildDict.end() && it->second.contains(animId);
}

bool XSLGModelAnimGroup::IsAnimIdInGroup(std::string_view groupName, int32_t animId) {
  return IsAnimIdInGroup(GetAnimGroupId(groupName), animId);
}

std::string XSLGModelConst::FormatAssetClipName(std::string_view clipName) {
  // Searching from the end makes the last mark count: "a@b@run" gives "@run".
  std::size_t at = clipName.rfind(MODEL_ACT_SPLIT);
  return std::string(at == std::string_view::npos ? clipName : clipName.substr(at));
}

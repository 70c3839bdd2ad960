/*
 * Builds lookup tables from the fixed row lists for bones, clips and clip groups, and answers
 * name, id and membership questions from them. Bone lookups use private dictionaries built on
 * first use, while clip and group lookups read the class's static maps, so a change to those maps
 * changes the answers. Unknown input gives a fallback value and not an error: -1 or no value for
 * bones and clips, 0 or the "all" name for groups. The group membership tests rest on that 0.
 */
#include "map/XModelConst.h"

#include <initializer_list>
#include <span>
#include <utility>

namespace {

// Treats an unset table like one without the key. The pointer leads into the map itself, so it is
// good only until that entry or the table is removed.
template <class M, class K>
const typename M::mapped_type* Find(const std::optional<M>& map, const K& key) {
  if (!map) return nullptr;
  auto it = map->find(key);
  return it == map->end() ? nullptr : &it->second;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  // The length test must come first: for a shorter name the unsigned subtraction would wrap and
  // substr would throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// emplace keeps the first row when a name occurs twice. The transparent std::less<> allows lookups
// by string_view without building a string.
std::map<std::string, int32_t, std::less<>> NameToId(std::span<const XModelBoneRow> rows) {
  std::map<std::string, int32_t, std::less<>> out;
  for (const XModelBoneRow& r : rows) out.emplace(r.name, r.id);
  return out;
}
// Here the first row of a repeated id wins, so with duplicate rows the two directions need not
// mirror each other.
std::map<int32_t, std::string> IdToName(std::span<const XModelBoneRow> rows) {
  std::map<int32_t, std::string> out;
  for (const XModelBoneRow& r : rows) out.emplace(r.id, r.name);
  return out;
}

// A function-local static is built once, on the first call, so it does not depend on the order in
// which global objects are set up.
const auto& BoneNameDict() {
  static const auto dict = NameToId(XModelConst::boneKeyList);
  return dict;
}
const auto& BoneIdDict() {
  static const auto dict = IdToName(XModelConst::boneKeyList);
  return dict;
}
// Built from the morph list as it stood when the class was first used.
const auto& BoneMorphNameDict() {
  static const auto dict = NameToId(XModelConst::kBoneMorphRows);
  return dict;
}
const auto& BoneMorphIdDict() {
  static const auto dict = IdToName(XModelConst::kBoneMorphRows);
  return dict;
}

// A group table: the listed groups of the group rows, as its two maps.
std::pair<XModelAnimGroup::IdNames, XModelAnimGroup::NameIds> GroupTable(std::initializer_list<int32_t> ids) {
  std::map<int32_t, std::string> byId;
  std::map<std::string, int32_t> byName;
  // An id without a group row adds nothing, so a table can be smaller than its list of ids.
  for (int32_t id : ids)
    for (const XModelGroupRow& r : XModelAnimGroup::kGroupRows)
      if (r.id == id) {
        byId.emplace(r.id, r.name);
        byName.emplace(r.name, r.id);
      }
  return {std::move(byId), std::move(byName)};
}
// These four tables must stay above the static maps that copy them further down, since globals in
// one source file are set up from top to bottom. Id 7 is absent from this table and present in the
// skill table, so GetAnimGroupName(7) gives the "all" name while GetAnimGroupNameSkill(7) finds
// the row.
const auto kMainGroups = GroupTable({0, 1, 2, 3, 4, 5, 6, 8, 9, 10});
const auto kSkillGroups = GroupTable({7});
const auto kNpcGroups = GroupTable({0, 1, 2});
const auto kGearGroups = GroupTable({0, 1});

// A clip list with each clip's name from the clip table.
std::map<int32_t, std::string> Clips(std::initializer_list<int32_t> ids) {
  std::map<int32_t, std::string> out;
  // RowName gives an empty text for an id without a clip row; the id is kept all the same, so
  // membership tests still find it.
  for (int32_t id : ids) out.emplace(id, XModelAnim::RowName(id));
  return out;
}

// The clip list of each group.
std::map<int32_t, std::map<int32_t, std::string>> GroupChildren() {
  // The ids are shared by all group tables: skill group 7 and main group 1 are both looked up in
  // this one map. Group 0 has no entry because IsAnimNameInGroup answers it beforehand.
  return {
      {1, Clips({1, 11, 21, 31, 32, 41, 51, 91, 20001, 20011, 20021, 601, 602, 603, 701, 702, 703, 801, 802, 803,
                 804, 805, 806})},                                     // animGroupKeyList_Scene
      {2, Clips({1, 19001, 20001})},                                   // animGroupKeyList_UI
      {3, Clips({61, 71, 81, 7001, 7011, 7021, 7031, 7041})},          // animGroupKeyList_Fight
      {4, Clips({301, 302, 303})},                                     // animGroupKeyList_Fishing
      {5, Clips({401, 402, 403})},                                     // animGroupKeyList_Sneak
      {6, Clips({351, 352, 353})},                                     // animGroupKeyList_Kidnap
      {7, Clips({30001, 30002, 30003, 30004, 30005, 30006, 30011, 30012})},  // animGroupKeyList_Skill
      {8, Clips({203, 202, 201})},                                     // animGroupKeyList_Jump
      {9, Clips({453, 451, 452})},                                     // animGroupKeyList_Hb
      {10, Clips({503, 502, 501})},                                    // animGroupKeyList_Sprint
  };
}

std::string GroupName(const XModelAnimGroup::IdNames& table, int32_t groupId) {
  const std::string* name = Find(table, groupId);
  // An unknown id and an unset table both read as the "all" group.
  return name ? *name : XModelAnimGroup::groupAllName;
}
int32_t GroupId(const XModelAnimGroup::NameIds& table, std::string_view groupName) {
  const int32_t* id = Find(table, std::string(groupName));
  // 0 is also the id that IsAnimNameInGroup accepts for every clip, so an unknown group name does
  // not narrow the clips down.
  return id ? *id : 0;
}

}  // namespace

// ---- XModelConst ----

std::optional<std::map<int32_t, std::string>> XModelConst::boneMorphList = IdToName(kBoneMorphRows);

// Only the end of the name counts, case matters, and the first suffix that fits in this order
// decides.
int32_t XModelConst::GetModelType(std::string_view name) {
  if (EndsWith(name, MODEL_SUFFIX_LOW)) return MODEL_TYPE_LOW;
  if (EndsWith(name, MODEL_SUFFIX_HIGH)) return MODEL_TYPE_HIGH;
  if (EndsWith(name, MODEL_SUFFIX_WORST)) return MODEL_TYPE_WORST;
  return MODEL_TYPE_DEFAULT;
}

bool XModelConst::IsModelPartKey(std::string_view name) {
  return name == MODEL_PART_BODY || name == MODEL_PART_FACE || name == MODEL_PART_HAIR || name == MODEL_PART_WEAPON;
}

// Bone ids from the rows are matched by exact name; -1 stands for an unknown one.
int32_t XModelConst::GetBoneId(std::string_view name) {
  auto it = BoneNameDict().find(name);
  return it == BoneNameDict().end() ? -1 : it->second;
}

std::optional<std::string> XModelConst::GetBoneName(int32_t id) {
  auto it = BoneIdDict().find(id);
  if (it == BoneIdDict().end()) return std::nullopt;
  return it->second;
}

// Looks in the dictionary made from kBoneMorphRows, so a change to boneMorphList does not reach
// this lookup or GetBoneMorphName.
int32_t XModelConst::GetBoneMorphId(std::string_view name) {
  auto it = BoneMorphNameDict().find(name);
  return it == BoneMorphNameDict().end() ? -1 : it->second;
}

std::optional<std::string> XModelConst::GetBoneMorphName(int32_t id) {
  auto it = BoneMorphIdDict().find(id);
  if (it == BoneMorphIdDict().end()) return std::nullopt;
  return it->second;
}

// ---- XModelAnim ----

namespace {
// With a repeated clip name the first row's id is kept.
std::map<std::string, int32_t> ClipNameToId() {
  std::map<std::string, int32_t> out;
  for (const XModelClipRow& r : XModelAnim::kClipRows) out.emplace(r.name, r.id);
  return out;
}
std::map<int32_t, std::string> ClipIdToName() {
  std::map<int32_t, std::string> out;
  for (const XModelClipRow& r : XModelAnim::kClipRows) out.emplace(r.id, r.name);
  return out;
}
}  // namespace

// Both maps are optional and can be unset; GetAnimId then gives -1 and GetAnimName no value for
// all input.
std::optional<std::map<std::string, int32_t>> XModelAnim::modelAnimNameDict = ClipNameToId();
std::optional<std::map<int32_t, std::string>> XModelAnim::modelAnimIdDict = ClipIdToName();

// Scans the rows rather than modelAnimIdDict, so the clip lists built from it do not depend on
// that map being set up or left unchanged.
const char* XModelAnim::RowName(int32_t animId) {
  for (const XModelClipRow& r : kClipRows)
    if (r.id == animId) return r.name;
  return "";
}

// Maps an idle clip to the clips that count as its children. It is built on the first call and
// constant afterwards.
const std::map<int32_t, std::map<int32_t, std::string>>& XModelAnim::animIdleContent() {
  static const std::map<int32_t, std::map<int32_t, std::string>> table{
      {1, Clips({21, 31, 32, 33, 19001})},
      {20001, Clips({20021})},
      {61, Clips({71, 62, 63})},
      {301, Clips({302, 303})},
      {203, Clips({201, 202})},
      {503, Clips({501, 502})},
      {451, Clips({452, 453})},
      {351, Clips({352, 353, 354})},
      {401, Clips({402, 403, 405, 404})},
      {7001, Clips({7021, 7031, 7041})},
      {30001, Clips({30002, 30003, 30004, 30005, 30006, 30011, 30012})},
  };
  return table;
}

int32_t XModelAnim::GetAnimId(std::string_view animName) {
  // The map has no transparent comparison, so the lookup needs a real string.
  const int32_t* id = Find(modelAnimNameDict, std::string(animName));
  return id ? *id : -1;
}

std::optional<std::string> XModelAnim::GetAnimName(int32_t animId) {
  const std::string* name = Find(modelAnimIdDict, animId);
  if (!name) return std::nullopt;
  return *name;
}

// Does not go through GetAnimId: an unknown name would give -1 there and so match an animId of -1.
// Here it is false for every id.
bool XModelAnim::IsAnimNameSameId(std::string_view animName, int32_t animId) {
  const int32_t* id = Find(modelAnimNameDict, std::string(animName));
  return id && *id == animId;
}

// Only the outer keys count as idle: 20001 does, while 21, a child of clip 1, does not.
bool XModelAnim::IsIdleAnim(int32_t animId) { return animIdleContent().contains(animId); }

// The relation runs one way: (61, 71) is true and (71, 61) is false.
bool XModelAnim::IsIdleChild(int32_t animId, int32_t animChild) {
  auto it = animIdleContent().find(animId);
  return it != animIdleContent().end() && it->second.contains(animChild);
}

// ---- XModelAnimGroup ----

XModelAnimGroup::IdNames XModelAnimGroup::modelAnimGroupNameDict = kMainGroups.first;
// These maps are copies of the constant tables above, and the name and id lookups below read the
// copies.
XModelAnimGroup::NameIds XModelAnimGroup::modelAnimGroupIdDict = kMainGroups.second;
XModelAnimGroup::IdNames XModelAnimGroup::modelAnimGroupSkillNameDict = kSkillGroups.first;
XModelAnimGroup::NameIds XModelAnimGroup::modelAnimGroupSkillIdDict = kSkillGroups.second;
XModelAnimGroup::IdNames XModelAnimGroup::modelAnimGroupNpcNameDict = kNpcGroups.first;
XModelAnimGroup::NameIds XModelAnimGroup::modelAnimGroupNpcIdDict = kNpcGroups.second;
XModelAnimGroup::IdNames XModelAnimGroup::modelAnimGroupGearNameDict = kGearGroups.first;
XModelAnimGroup::NameIds XModelAnimGroup::modelAnimGroupGearIdDict = kGearGroups.second;
std::optional<std::map<int32_t, std::map<int32_t, std::string>>> XModelAnimGroup::animGroupIdChildDict =
    GroupChildren();

std::string XModelAnimGroup::GetAnimGroupName(int32_t groupId) { return GroupName(modelAnimGroupNameDict, groupId); }
std::string XModelAnimGroup::GetAnimGroupNameSkill(int32_t groupId) {
  return GroupName(modelAnimGroupSkillNameDict, groupId);
}
std::string XModelAnimGroup::GetAnimGroupNameNpc(int32_t groupId) {
  return GroupName(modelAnimGroupNpcNameDict, groupId);
}
std::string XModelAnimGroup::GetAnimGroupNameGear(int32_t groupId) {
  return GroupName(modelAnimGroupGearNameDict, groupId);
}

int32_t XModelAnimGroup::GetAnimGroupId(std::string_view groupName) { return GroupId(modelAnimGroupIdDict, groupName); }
int32_t XModelAnimGroup::GetAnimGroupIdSkill(std::string_view groupName) {
  return GroupId(modelAnimGroupSkillIdDict, groupName);
}
int32_t XModelAnimGroup::GetAnimGroupIdNpc(std::string_view groupName) {
  return GroupId(modelAnimGroupNpcIdDict, groupName);
}
int32_t XModelAnimGroup::GetAnimGroupIdHGear(std::string_view groupName) {
  return GroupId(modelAnimGroupGearIdDict, groupName);
}

bool XModelAnimGroup::IsAnimNameInGroup(int32_t groupId, int32_t animId) {
  // Group 0 means no restriction, so even an id without a clip row passes. For other groups the
  // clip must be listed: (4, 302) is true, (4, 401) is false, and a group without a list accepts
  // nothing.
  if (groupId == 0) return true;
  const auto* clips = Find(animGroupIdChildDict, groupId);
  return clips && clips->contains(animId);
}

bool XModelAnimGroup::IsAnimNameInGroup(std::string_view groupName, int32_t animId) {
  return IsAnimNameInGroup(GetAnimGroupId(groupName), animId);
}

// Takes the id from the skill table but the clips from the shared lists, so the name of group 7
// accepts 30001 and rejects 61.
bool XModelAnimGroup::IsAnimNameInSkillGroup(std::string_view groupName, int32_t animId) {
  return IsAnimNameInGroup(GetAnimGroupIdSkill(groupName), animId);
}

// The gear table covers ids 0 and 1 only, so a restricted answer here always comes from the clip
// list of group 1.
bool XModelAnimGroup::IsAnimNameInGearGroup(std::string_view groupName, int32_t animId) {
  return IsAnimNameInGroup(GetAnimGroupIdHGear(groupName), animId);
}

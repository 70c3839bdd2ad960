// The character model vocabulary against its reference rows: clips, idle families, clip groups,
// bone points and morph bones; the lookups' edge cases; replaceable tables set to nothing; the
// state behaviour on a real state machine; the model record's group lists.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "map/XModelAnimStateMachine.h"
#include "map/XModelConst.h"
#include "map/XModelMeta.h"

namespace {

// "id name, id name, ..." (names without spaces; '+' stands for a space).
std::vector<std::pair<int32_t, std::string>> Rows(const std::string& text) {
  std::vector<std::pair<int32_t, std::string>> out;
  std::istringstream in(text);
  std::string item;
  // Items are split at the commas. Within an item the stream skips the blank after the comma,
  // reads the number, and then reads the name up to the next blank. A name with a space would be
  // cut there, which is why the rows write '+' instead: "1 Bip001+Head" becomes (1, "Bip001
  // Head").
  while (std::getline(in, item, ',')) {
    std::istringstream one(item);
    int32_t id = 0;
    std::string name;
    one >> id >> name;
    for (char& c : name)
      if (c == '+') c = ' ';
    out.emplace_back(id, name);
  }
  return out;
}

// Gives a braced list of ids its vector type, so that long rows can be written inside the nested
// table of groups further down.
std::vector<int32_t> Ids(std::initializer_list<int32_t> ids) { return ids; }

// The expected clips are written out here a second time and not taken from the table under test.
// They are in the table's own order, which is not sorted by id (61 comes after 806), and the test
// compares position by position. A clip added to the table has to be added here at the same place.
const char* const kClipReference =
    "1 ks_idle, 11 ks_run, 21 ks_walk, 31 ks_waiting01, 32 ks_waiting02, 33 ks_leisure01, 41 ks_jump, 51 ks_seat, "
    "62 ks_atk01, 63 ks_atk02, 91 ks_talk, 601 ks_die_start, 602 ks_die_loop, 603 ks_die_end, 701 ks_stand_idle, "
    "702 ks_stand_run, 703 ks_stand_walk, 801 ks_set_down, 802 ks_set_up, 803 ks_set_idle, 804 ks_set_leisure01, "
    "805 ks_set_talk01, 806 ks_set_talk02, 61 ks_stand, 71 ks_hurt, 81 ks_die, 301 ks_fishing_idle, "
    "302 ks_fishing_start, 303 ks_fishing_end, 201 ks_jump_loop, 202 ks_jump_start, 203 ks_jump_end, 451 ks_hb_idle, "
    "453 ks_hb_walk, 452 ks_hb_take, 501 ks_sprint_start, 502 ks_sprint_loop, 503 ks_sprint_end, 351 ks_kidnap_idle, "
    "352 ks_kidnap_walk, 353 ks_kidnap_atk, 354 ks_kidnap_carry, 401 ks_sneak_idle, 402 ks_sneak_walk, "
    "403 ks_sneak_atk, 404 ks_sneak_ready, 405 ks_sneak_run, 7001 stand01, 7011 die, 7021 hurt01, 7031 attack, "
    "7041 skill01, 19001 show, 20001 ks_horse, 20011 run, 20021 walk, 30001 sk_idle, 30002 sk_show, 30003 sk_hurt, "
    "30004 sk_die, 30005 sk_parry, 30006 sk_attack01, 30011 sk_skill01, 30012 sk_skill02";

TEST(ModelTables, SixtyFourClipsByIdAndName) {
  const auto reference = Rows(kClipReference);
  ASSERT_EQ(reference.size(), 64u);
  // The sizes are compared first because the loop below indexes both tables with the same
  // position.
  ASSERT_EQ(std::size(XModelAnim::kClipRows), 64u);
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const auto& [id, name] = reference[i];
    EXPECT_EQ(XModelAnim::kClipRows[i].id, id) << i;  // in table order
    // Each row is looked up in both directions, so an id or a name used by two clips would show up
    // as a wrong answer for one of them.
    EXPECT_EQ(XModelAnim::GetAnimId(name), id) << name;
    EXPECT_EQ(XModelAnim::GetAnimName(id), name) << id;
    EXPECT_TRUE(XModelAnim::IsAnimNameSameId(name, id)) << name;
  }
  // The maps have as many entries as the table has rows. A repeated id or name would have merged
  // two rows into one entry and made the map smaller.
  EXPECT_EQ(XModelAnim::modelAnimNameDict->size(), 64u);
  EXPECT_EQ(XModelAnim::modelAnimIdDict->size(), 64u);
  EXPECT_EQ(XModelAnim::GetAnimId("ks_fly"), -1);
  EXPECT_EQ(XModelAnim::GetAnimName(2), std::nullopt);
  EXPECT_FALSE(XModelAnim::IsAnimNameSameId("ks_idle", 11));
  // -1 is also what GetAnimId returns for an unknown name. Comparing the two results alone would
  // give true here, so the unknown name has to be ruled out first.
  EXPECT_FALSE(XModelAnim::IsAnimNameSameId("ks_fly", -1));  // unknown never matches
}

TEST(ModelTables, IdleFamilies) {
  // Each idle clip is listed with the clips of its family. The order of the members carries no
  // meaning (405 stands before 404), because they are checked by lookup and not by position.
  const std::map<int32_t, std::vector<int32_t>> reference = {
      {1, {21, 31, 32, 33, 19001}},
      {20001, {20021}},
      {61, {71, 62, 63}},
      {301, {302, 303}},
      {203, {201, 202}},
      {503, {501, 502}},
      {451, {452, 453}},
      {351, {352, 353, 354}},
      {401, {402, 403, 405, 404}},
      {7001, {7021, 7031, 7041}},
      {30001, {30002, 30003, 30004, 30005, 30006, 30011, 30012}},
  };
  const auto& idle = XModelAnim::animIdleContent();
  ASSERT_EQ(idle.size(), reference.size());
  for (const auto& [idleId, children] : reference) {
    EXPECT_TRUE(XModelAnim::IsIdleAnim(idleId)) << idleId;
    // An equal number of members, with each expected one found in the loop, means that the two
    // sets are the same and that no extra member goes unseen.
    ASSERT_EQ(idle.at(idleId).size(), children.size()) << idleId;
    for (int32_t child : children) {
      EXPECT_TRUE(XModelAnim::IsIdleChild(idleId, child)) << idleId << " " << child;
      // The family keeps its own copy of each member's name, and it has to agree with the main
      // clip table. An id missing from that table gives no name and fails here.
      EXPECT_EQ(idle.at(idleId).at(child), XModelAnim::GetAnimName(child)) << child;
    }
  }
  EXPECT_TRUE(XModelAnim::IsIdleAnim(203));   // "ks_jump_end" heads the jump family
  EXPECT_FALSE(XModelAnim::IsIdleAnim(201));  // a member, not a head
  // 11 is a real clip but belongs to no idle family, so it must not be accepted under idle 1.
  EXPECT_FALSE(XModelAnim::IsIdleChild(1, 11));
  EXPECT_FALSE(XModelAnim::IsIdleChild(2, 21));  // no such idle
}

TEST(ModelTables, GroupTablesAndTheirChildren) {
  // The four group tables have the same pair of lookups, one from id to name and one from name to
  // id. Holding them as function pointers lets one loop check them all against their own rows.
  struct Table {
    std::string (*name)(int32_t);
    int32_t (*id)(std::string_view);
    const char* rows;
  } tables[] = {
      {&XModelAnimGroup::GetAnimGroupName, &XModelAnimGroup::GetAnimGroupId,
       "0 -all, 1 -scene, 2 -ui, 3 -fight, 4 -fishing, 5 -sneak, 6 -kidnap, 8 -jump, 9 -hb, 10 -sprint"},
      {&XModelAnimGroup::GetAnimGroupNameSkill, &XModelAnimGroup::GetAnimGroupIdSkill, "7 -skill"},
      {&XModelAnimGroup::GetAnimGroupNameNpc, &XModelAnimGroup::GetAnimGroupIdNpc, "0 -all, 1 -scene, 2 -ui"},
      {&XModelAnimGroup::GetAnimGroupNameGear, &XModelAnimGroup::GetAnimGroupIdHGear, "0 -all, 1 -scene"},
  };
  for (const Table& t : tables) {
    std::map<int32_t, std::string> rows;
    for (const auto& [id, name] : Rows(t.rows)) rows[id] = name;
    // The ids run from -1 to 11, one below and one above the listed range of 0 to 10. They also
    // cross the gaps inside a table, such as 7 in the first one and all but 7 in the skill table.
    for (int32_t id = -1; id <= 11; ++id) {
      const bool listed = rows.contains(id);
      // An unknown id answers "-all", which is also the real name of group 0. A caller cannot tell
      // the two apart from the name alone.
      EXPECT_EQ(t.name(id), listed ? rows[id] : "-all") << t.rows << " / " << id;
      // Only listed ids are tried backwards. An unlisted id, for example 3 in the npc table, gives
      // "-all", and that name leads to 0 and not back to 3.
      if (listed) {
        EXPECT_EQ(t.id(rows[id]), id) << rows[id];
      }
    }
    // Unknown names fall to group 0, not to -1 as unknown clips do. This has a consequence tested
    // further down: group 0 holds everything, so a misspelt group name accepts all clips.
    EXPECT_EQ(t.id("-nothing"), 0);
  }
  EXPECT_EQ(XModelAnimGroup::GetAnimGroupNameNpc(3), "-all");
  EXPECT_EQ(XModelAnimGroup::GetAnimGroupId("-skill"), 0);  // the skill name is in the skill table only

  // One table holds the clips of all groups, group 7 included, although the name of 7 is found
  // only through the skill lookups. A clip may be in more than one group: 1 and 20001 are in both
  // 1 and 2. Group 0 has no row, as it needs none.
  const std::map<int32_t, std::vector<int32_t>> children = {
      {1, Ids({1, 11, 21, 31, 32, 41, 51, 91, 20001, 20011, 20021, 601, 602, 603, 701, 702, 703, 801, 802, 803, 804,
               805, 806})},
      {2, Ids({1, 19001, 20001})},
      {3, Ids({61, 71, 81, 7001, 7011, 7021, 7031, 7041})},
      {4, Ids({301, 302, 303})},
      {5, Ids({401, 402, 403})},
      {6, Ids({351, 352, 353})},
      {7, Ids({30001, 30002, 30003, 30004, 30005, 30006, 30011, 30012})},
      {8, Ids({203, 202, 201})},
      {9, Ids({453, 451, 452})},
      {10, Ids({503, 502, 501})},
  };
  const auto& dict = *XModelAnimGroup::animGroupIdChildDict;
  ASSERT_EQ(dict.size(), children.size());
  for (const auto& [group, clips] : children) {
    // As with the families, equal counts plus each expected clip found make the two sets equal.
    // The names stored with the clips are compared with the main clip table as well.
    ASSERT_EQ(dict.at(group).size(), clips.size()) << group;
    for (int32_t clip : clips) {
      EXPECT_TRUE(XModelAnimGroup::IsAnimNameInGroup(group, clip)) << group << " " << clip;
      EXPECT_EQ(dict.at(group).at(clip), XModelAnim::GetAnimName(clip)) << clip;
    }
  }
}

TEST(ModelTables, GroupMembershipEdges) {
  using G = XModelAnimGroup;
  // 99999 is no clip at all and still belongs to group 0, so membership there says nothing about
  // whether an id exists.
  for (int32_t id : {1, 30003, 354, 99999}) {
    EXPECT_TRUE(G::IsAnimNameInGroup(0, id)) << id;        // group 0 holds everything
    EXPECT_TRUE(G::IsAnimNameInGroup("-skill", id)) << id;  // "-skill" resolves to 0 in the main table
  }
  // Through the skill lookup the same name leads to group 7 and its own clips, so clip 1 is
  // refused here, whereas the main lookup above accepted it.
  EXPECT_TRUE(G::IsAnimNameInSkillGroup("-skill", 30003));
  EXPECT_FALSE(G::IsAnimNameInSkillGroup("-skill", 1));
  // Families and groups are separate tables and do not have to agree: 354 is listed under idle
  // 351, and 404 and 405 under idle 401, yet groups 6 and 5 leave them out.
  EXPECT_FALSE(G::IsAnimNameInGroup(6, 354));  // of the kidnap family, not of its group
  EXPECT_FALSE(G::IsAnimNameInGroup(5, 404));
  EXPECT_FALSE(G::IsAnimNameInGroup(5, 405));
  // An unknown group given by number is refused, unlike an unknown group given by name, which
  // turns into group 0 and accepts everything.
  EXPECT_FALSE(G::IsAnimNameInGroup(11, 1));  // unknown group
  EXPECT_TRUE(G::IsAnimNameInGroup("-fight", 7031));
  EXPECT_FALSE(G::IsAnimNameInGroup("-fight", 1));
  // The gear lookup has its own names but shares the table of clips: "-scene" leads to group 1,
  // which lists 20011.
  EXPECT_TRUE(G::IsAnimNameInGearGroup("-scene", 20011));
  EXPECT_TRUE(G::IsAnimNameInGearGroup("-ui", 3));  // not a gear group: group 0
}

TEST(ModelTables, BonePointsAndMorphBones) {
  const auto points = Rows(
      "11 hair_slot, 21 weapon_L_slot, 22 weapon_L_slot_back, 31 weapon_R_slot, 32 weapon_R_slot_back, "
      "41 Align_weapon_a_point, 51 zuoqiguadian1");
  // The sizes are compared because the loop below only asks for the expected names; an extra bone
  // point in the table would otherwise pass unnoticed.
  ASSERT_EQ(std::size(XModelConst::boneKeyList), points.size());
  for (const auto& [id, name] : points) {
    EXPECT_EQ(XModelConst::GetBoneId(name), id);
    EXPECT_EQ(XModelConst::GetBoneName(id), name);
  }
  // The morph bones are in order of their ids, 1 to 19 without a gap, and the loop below checks
  // that the table keeps this order, so that a bone can be found by position.
  const auto morphs = Rows(
      "1 Bip001+Head, 2 Bip001+Neck, 3 Bip001+Spine, 4 Bip001+Spine1, 5 Bip001+Spine2, 6 Bip001+L+UpperArm, "
      "7 Bip001+L+Forearm, 8 Bip001+L+Hand, 9 Bip001+R+UpperArm, 10 Bip001+R+Forearm, 11 Bip001+R+Hand, "
      "12 Bip001+L+Thigh, 13 Bip001+L+Calf, 14 Bip001+L+Foot, 15 Bip001+R+Thigh, 16 Bip001+R+Calf, "
      "17 Bip001+R+Foot, 18 Bip001+L+Clavicle, 19 Bip001+R+Clavicle");
  ASSERT_EQ(std::size(XModelConst::kBoneMorphRows), morphs.size());
  for (std::size_t i = 0; i < morphs.size(); ++i) {
    const auto& [id, name] = morphs[i];
    EXPECT_EQ(XModelConst::kBoneMorphRows[i].id, id);  // the bone of id k at position k - 1
    EXPECT_EQ(XModelConst::GetBoneMorphId(name), id);
    EXPECT_EQ(XModelConst::GetBoneMorphName(id), name);
    // The map that scripts can replace must start out with the same names as the fixed table.
    EXPECT_EQ(XModelConst::boneMorphList->at(id), name);
  }
  // Names have to match in full: one trailing blank is enough to miss, and the answer is then -1.
  EXPECT_EQ(XModelConst::GetBoneId("hair_slot "), -1);
  EXPECT_EQ(XModelConst::GetBoneName(12), std::nullopt);
  // A bone point's name is not a morph bone's name. The two sets have separate ids, and 11, for
  // instance, means a different bone in each.
  EXPECT_EQ(XModelConst::GetBoneMorphId("hair_slot"), -1);
  // 0 and 20 lie just outside the valid range of 1 to 19, so both ends are tested for a wrong
  // index.
  EXPECT_EQ(XModelConst::GetBoneMorphName(0), std::nullopt);
  EXPECT_EQ(XModelConst::GetBoneMorphName(20), std::nullopt);
}

TEST(ModelTables, ModelTypeFromTheNamesEndingAndPartKeys) {
  // Only the last two characters decide the type: "hero_h_l" ends in "_l" and is 2, "hero_l_h"
  // ends in "_h" and is 1. One more letter, as in "hero_lx", or a capital, as in "hero_L", gives
  // 0, while the bare "_l" is enough for 2.
  struct Case {
    const char* name;
    int32_t type;
  } cases[] = {{"hero_h_l", 2}, {"hero_l", 2}, {"hero_h", 1}, {"hero_l_h", 1}, {"hero_w", 3}, {"hero", 0},
               {"hero_lx", 0},  {"_l", 2},     {"", 0},       {"hero_L", 0}};
  for (const Case& c : cases) EXPECT_EQ(XModelConst::GetModelType(c.name), c.type) << c.name;
  // Part keys are compared whole and with their case, so a capital or a trailing blank in the
  // second list makes a known key unknown.
  for (const char* key : {"shen", "lian", "fa", "wuqi"}) EXPECT_TRUE(XModelConst::IsModelPartKey(key)) << key;
  for (const char* key : {"Shen", "shen ", "", "01", "base"}) EXPECT_FALSE(XModelConst::IsModelPartKey(key)) << key;
}

// Scripts may replace the maps, nil included; the fixture puts them back.
class ReplacedTables : public ::testing::Test {
 protected:
  // The tables are static and shared by all tests in the process. Test fixtures run TearDown even
  // when an ASSERT ends the body early, so the tables are put back in that case too. A new
  // replaceable table needs a line here and a member below.
  void TearDown() override {
    XModelAnim::modelAnimNameDict = mNames;
    XModelAnim::modelAnimIdDict = mIds;
    XModelAnimGroup::modelAnimGroupNameDict = mGroupNames;
    XModelAnimGroup::modelAnimGroupIdDict = mGroupIds;
    XModelAnimGroup::modelAnimGroupSkillNameDict = mSkillNames;
    XModelAnimGroup::modelAnimGroupSkillIdDict = mSkillIds;
    XModelAnimGroup::modelAnimGroupNpcNameDict = mNpcNames;
    XModelAnimGroup::modelAnimGroupNpcIdDict = mNpcIds;
    XModelAnimGroup::modelAnimGroupGearNameDict = mGearNames;
    XModelAnimGroup::modelAnimGroupGearIdDict = mGearIds;
    XModelAnimGroup::animGroupIdChildDict = mChildren;
    XModelConst::boneMorphList = mMorphs;
  }
  // These members are filled when the fixture is constructed, and a new one is constructed for
  // each test before its body runs. They therefore hold the tables as they were before the test
  // changed them.
  decltype(XModelAnim::modelAnimNameDict) mNames = XModelAnim::modelAnimNameDict;
  decltype(XModelAnim::modelAnimIdDict) mIds = XModelAnim::modelAnimIdDict;
  XModelAnimGroup::IdNames mGroupNames = XModelAnimGroup::modelAnimGroupNameDict;
  XModelAnimGroup::NameIds mGroupIds = XModelAnimGroup::modelAnimGroupIdDict;
  XModelAnimGroup::IdNames mSkillNames = XModelAnimGroup::modelAnimGroupSkillNameDict;
  XModelAnimGroup::NameIds mSkillIds = XModelAnimGroup::modelAnimGroupSkillIdDict;
  XModelAnimGroup::IdNames mNpcNames = XModelAnimGroup::modelAnimGroupNpcNameDict;
  XModelAnimGroup::NameIds mNpcIds = XModelAnimGroup::modelAnimGroupNpcIdDict;
  XModelAnimGroup::IdNames mGearNames = XModelAnimGroup::modelAnimGroupGearNameDict;
  XModelAnimGroup::NameIds mGearIds = XModelAnimGroup::modelAnimGroupGearIdDict;
  decltype(XModelAnimGroup::animGroupIdChildDict) mChildren = XModelAnimGroup::animGroupIdChildDict;
  decltype(XModelConst::boneMorphList) mMorphs = XModelConst::boneMorphList;
};

TEST_F(ReplacedTables, NilTablesAnswerTheirUnknownValues) {
  using G = XModelAnimGroup;
  XModelAnim::modelAnimNameDict.reset();
  XModelAnim::modelAnimIdDict.reset();
  // The four name tables share one type, so their addresses can go into one loop; the id tables
  // have another type and need the second loop.
  for (auto* t : {&G::modelAnimGroupNameDict, &G::modelAnimGroupSkillNameDict, &G::modelAnimGroupNpcNameDict,
                  &G::modelAnimGroupGearNameDict})
    t->reset();
  for (auto* t : {&G::modelAnimGroupIdDict, &G::modelAnimGroupSkillIdDict, &G::modelAnimGroupNpcIdDict,
                  &G::modelAnimGroupGearIdDict})
    t->reset();
  G::animGroupIdChildDict.reset();
  XModelConst::boneMorphList.reset();

  EXPECT_EQ(XModelAnim::GetAnimId("ks_idle"), -1);
  EXPECT_EQ(XModelAnim::GetAnimName(1), std::nullopt);
  // Without the tables an unknown name gives -1 and an unknown id gives no name, and the two must
  // not count as a match, even for a pair that is right in the full tables.
  EXPECT_FALSE(XModelAnim::IsAnimNameSameId("ks_idle", 1));
  EXPECT_TRUE(XModelAnim::IsIdleChild(1, 21));  // the idle table is not replaceable
  // With no table, each id is treated like an unknown one: the groups answer "-all" for an id and
  // 0 for a name, in all four variants.
  EXPECT_EQ(G::GetAnimGroupName(1), "-all");
  EXPECT_EQ(G::GetAnimGroupNameSkill(7), "-all");
  EXPECT_EQ(G::GetAnimGroupNameNpc(1), "-all");
  EXPECT_EQ(G::GetAnimGroupNameGear(1), "-all");
  EXPECT_EQ(G::GetAnimGroupId("-scene"), 0);
  EXPECT_EQ(G::GetAnimGroupIdSkill("-skill"), 0);
  EXPECT_EQ(G::GetAnimGroupIdNpc("-ui"), 0);
  EXPECT_EQ(G::GetAnimGroupIdHGear("-scene"), 0);
  // Asked by number, group 1 needs the table of clips, which is gone, so the answer is no. Group 0
  // is the exception that works without that table, which the next two checks show.
  EXPECT_FALSE(G::IsAnimNameInGroup(1, 1));
  EXPECT_TRUE(G::IsAnimNameInGroup("-scene", 1));  // the name now resolves to group 0
  EXPECT_TRUE(G::IsAnimNameInSkillGroup("-skill", 1));
  EXPECT_EQ(XModelConst::GetBoneMorphId("Bip001 Head"), 1);  // built once, from the list as it stood
}

TEST_F(ReplacedTables, ReplacedMapsAreUsed) {
  // The map is replaced as a whole and not merged: "fly" is known afterwards and "ks_idle" no
  // longer is.
  XModelAnim::modelAnimNameDict = std::map<std::string, int32_t>{{"fly", 5}};
  XModelAnimGroup::animGroupIdChildDict = std::map<int32_t, std::map<int32_t, std::string>>{{4, {{1, "ks_idle"}}}};
  EXPECT_EQ(XModelAnim::GetAnimId("fly"), 5);
  EXPECT_EQ(XModelAnim::GetAnimId("ks_idle"), -1);
  // Only the table of clips was replaced. "-fishing" is still turned into 4 by the untouched
  // names, and group 4 now holds clip 1 alone, so its former member 301 is refused below.
  EXPECT_TRUE(XModelAnimGroup::IsAnimNameInGroup("-fishing", 1));
  EXPECT_FALSE(XModelAnimGroup::IsAnimNameInGroup(4, 301));
}

// idle -> walk when "AnimState" is 21 (from any state); walk -> idle when it is 1 again; the
// characters' state behaviour on both.
TEST(ModelTables, StateBehaviourSwitchesOnARealStateMachine) {
  using P = engine::AnimatorControllerParameterType;
  using C = engine::AnimatorConditionMode;
  using A = XModelAnim;
  engine::World world;
  auto c = std::make_shared<engine::RuntimeAnimatorController>();
  c->AddParameter(A::AnimStateName, P::Int);
  // The value that "AnimState" is switched to when the automatic switch is on. With 1 here,
  // entering walk asks for idle again.
  c->AddParameter(A::AnimStateSwitchName, P::Int).defaultInt = 1;
  c->AddParameter(A::AnimStateAutoSwitchName, P::Bool);
  c->AddParameter(A::AnimStateWaitInitName, P::Bool).defaultBool = true;
  // One behaviour object is used by both states, so entering either of them runs the same code on
  // the same instance.
  auto behaviour = std::make_shared<XModelAnimStateMachine>();
  engine::AnimatorState& idle = c->AddState("ks_idle", std::make_shared<engine::AnimationClip>("ks_idle", 1.0f));
  engine::AnimatorState& walk = c->AddState("ks_walk", std::make_shared<engine::AnimationClip>("ks_walk", 1.0f));
  // This transition leaves from any state and depends only on "AnimState" being 21. The way back
  // below belongs to the walk state alone and waits for 1.
  c->anyStateTransitions().push_back({"ks_walk", {{C::Equals, A::AnimStateName, 21}}, false, 1});
  walk.AddTransition("ks_idle").conditions.push_back({C::Equals, A::AnimStateName, 1});
  idle.behaviours.push_back(behaviour);
  walk.behaviours.push_back(behaviour);

  engine::GameObject* body = engine::GameObject::Create("body");
  auto* animator = body->AddComponent<engine::Animator>();
  animator->set_runtimeAnimatorController(c);
  auto state = [&] { return std::string(animator->GetCurrentAnimatorStateInfo().name); };

  world.Step(0.05);
  EXPECT_EQ(state(), "ks_idle");
  EXPECT_FALSE(animator->GetBool(A::AnimStateWaitInitName));  // the first entry only clears it
  // The switch value is 1 by default, so the 0 here shows that entering the first state did not
  // write it to "AnimState".
  EXPECT_EQ(animator->GetInteger(A::AnimStateName), 0);

  animator->SetInteger(A::AnimStateName, 21);  // without the automatic switch: walk and stay
  world.Step(0.05);
  EXPECT_EQ(state(), "ks_walk");
  EXPECT_EQ(animator->GetInteger(A::AnimStateName), 21);
  // "AnimState" stays 21 for these steps, so the condition of the any-state transition keeps
  // holding. The state must remain walk nonetheless, and nothing may move it back without the
  // automatic switch.
  world.StepFrames(3, 0.05);
  EXPECT_EQ(state(), "ks_walk");

  animator->SetInteger(A::AnimStateName, 1);
  world.Step(0.05);
  EXPECT_EQ(state(), "ks_idle");
  // The automatic switch is turned on before 21 is set, because it is read on entering the walk
  // state, which happens in the very next step.
  animator->SetBool(A::AnimStateAutoSwitchName, true);
  animator->SetInteger(A::AnimStateName, 21);
  world.Step(0.05);  // entering walk switches "AnimState" on to "AnimStateSwitch" (1)...
  EXPECT_EQ(state(), "ks_walk");
  EXPECT_EQ(animator->GetInteger(A::AnimStateName), 1);
  world.Step(0.05);  // ...so it goes back at once
  // The character stays in idle since "AnimState" is now 1: the 21 that led to walk was
  // overwritten on entry, so the any-state transition no longer applies.
  EXPECT_EQ(state(), "ks_idle");
}

TEST(ModelTables, ModelRecordKeepsItsGroupLists) {
  engine::World world;
  auto* meta = engine::GameObject::Create("hero")->AddComponent<XModelMeta>();
  EXPECT_EQ(meta->runtimeAnimId, 0);
  // -1 lies outside the group ids, whereas 0 is a group of its own, "-all", and would not read as
  // unset.
  EXPECT_EQ(meta->runtimeAnimGroupId, -1);
  meta->AddAnimGroup(1, "body/scene");
  meta->AddAnimGroup(2, "body/ui");
  // A repeated key is accepted and appended, not merged or refused. The keys are then 1, 2, 1, and
  // the later path "body/other" cannot be reached through the lookup.
  meta->AddAnimGroup(1, "body/other");
  EXPECT_EQ(meta->FindAnimGroup(1), "body/scene");  // the first entry with the key
  EXPECT_EQ(meta->FindAnimGroup(2), "body/ui");
  EXPECT_EQ(meta->FindAnimGroup(3), std::nullopt);
  // Key 2 is still at position 1, but the list of paths now ends after position 0. The lookup has
  // to check the second list's length as well and answer nothing, not read past its end.
  meta->animGroupPathList.resize(1);  // scripts may leave the lists uneven
  EXPECT_EQ(meta->FindAnimGroup(2), std::nullopt);
  // Both lists are emptied together, so that keys and paths added later start at matching
  // positions again.
  meta->Clear();
  EXPECT_TRUE(meta->animGroupKeyList.empty());
  EXPECT_TRUE(meta->animGroupPathList.empty());
  EXPECT_EQ(meta->FindAnimGroup(1), std::nullopt);
}

}  // namespace

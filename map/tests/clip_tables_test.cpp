// The map clip vocabulary: lookups by id and name, the idle and back-to-idle rules, clip groups
// and the clip asset name rule.
#include <gtest/gtest.h>

#include "map/XSLGModelConst.h"

namespace {

TEST(ClipTables, ClipsByIdAndName) {
  EXPECT_EQ(XSLGModelAnim::GetAnimId("hit"), 21);
  EXPECT_EQ(XSLGModelAnim::GetAnimId("attack"), -1);
  EXPECT_EQ(XSLGModelAnim::GetAnimName(41), "defend");
  EXPECT_EQ(XSLGModelAnim::GetAnimName(5), std::nullopt);
  EXPECT_TRUE(XSLGModelAnim::IsAnimNameSameWithId("die", 81));
  EXPECT_FALSE(XSLGModelAnim::IsAnimNameSameWithId("die", 1));
  // An unknown name has the id -1, as "attack" shows above, so a bare comparison of ids would call
  // this pair a match.
  EXPECT_FALSE(XSLGModelAnim::IsAnimNameSameWithId("nothing", -1));  // unknown never matches
  EXPECT_EQ(XSLGModelAnim::modelAnimNameDict.size(), 8u);
}

TEST(ClipTables, IdleAndBackToIdle) {
  EXPECT_TRUE(XSLGModelAnim::IsIdleAnim(1));
  EXPECT_TRUE(XSLGModelAnim::IsIdleAnim(11));
  EXPECT_FALSE(XSLGModelAnim::IsIdleAnim(2));  // idle01 is a clip, not an idle of the table
  EXPECT_TRUE(XSLGModelAnim::IsIdleChild(1, 21));
  EXPECT_FALSE(XSLGModelAnim::IsIdleChild(11, 21));
  EXPECT_FALSE(XSLGModelAnim::IsIdleChild(3, 21));
  // 21 goes back to 1, the idle that has it as a child above; -1 means there is no idle to go back
  // to.
  EXPECT_EQ(XSLGModelAnim::FindToBackAnimId(21), 1);
  EXPECT_EQ(XSLGModelAnim::FindToBackAnimId(81), -1);  // a finished "die" stays
}

TEST(ClipTables, BakedClipsAndTheirLoopFlags) {
  struct Case {
    int32_t id;
    bool baked, loop;
  } cases[] = {{1, true, true}, {21, true, true}, {81, true, false}, {5, false, false}};
  for (const Case& c : cases) {
    // loop is an output of the call. Starting it at the opposite of the expected value proves that
    // the call writes it in every case, also for 5, which is not baked and must come back with
    // false.
    bool loop = !c.loop;
    EXPECT_EQ(XSLGModelAnim::IsAnimNeedBaker(c.id, loop), c.baked) << c.id;
    EXPECT_EQ(loop, c.loop) << c.id;
  }
  bool loop = true;
  EXPECT_TRUE(XSLGModelAnim::IsAnimNeedBaker("die", loop));
  EXPECT_FALSE(loop);
  loop = true;
  EXPECT_FALSE(XSLGModelAnim::IsAnimNeedBaker("jump", loop));
  EXPECT_FALSE(loop);
}

TEST(ClipTables, ScriptsMayReplaceTheMaps) {
  // The table is static state shared with the other tests, so a copy is kept and put back at the
  // end. EXPECT checks do not leave the test when they fail, so the restoring line is still
  // reached.
  auto saved = XSLGModelAnim::baker_ModelAnimIdDict;
  XSLGModelAnim::baker_ModelAnimIdDict = {{5, true}};
  bool loop = false;
  EXPECT_TRUE(XSLGModelAnim::IsAnimNeedBaker(5, loop));
  EXPECT_TRUE(loop);
  // The new map replaces the old rows and is not merged with them: 1, baked by default, no longer
  // is.
  EXPECT_FALSE(XSLGModelAnim::IsAnimNeedBaker(1, loop));
  XSLGModelAnim::baker_ModelAnimIdDict = saved;
}

TEST(ClipTables, Groups) {
  EXPECT_EQ(XSLGModelAnimGroup::GetAnimGroupName(0), "-all");
  EXPECT_EQ(XSLGModelAnimGroup::GetAnimGroupName(1), "-all");  // only group 0 has a name row
  EXPECT_EQ(XSLGModelAnimGroup::GetAnimGroupId("-all"), 0);
  EXPECT_EQ(XSLGModelAnimGroup::GetAnimGroupId("-scene"), 0);  // a constant, not a row
  for (int32_t id : {1, 11, 81, 999}) EXPECT_TRUE(XSLGModelAnimGroup::IsAnimIdInGroup("-scene", id)) << id;
  EXPECT_TRUE(XSLGModelAnimGroup::IsAnimIdInGroup(1, 11));
  EXPECT_FALSE(XSLGModelAnimGroup::IsAnimIdInGroup(2, 11));
  EXPECT_TRUE(XSLGModelAnimGroup::IsAnimIdInGroup(2, 81));
  EXPECT_FALSE(XSLGModelAnimGroup::IsAnimIdInGroup(7, 1));  // unknown group
  EXPECT_EQ(XSLGModelAnimGroup::animGroupIdChildDict.at(1).at(31), "walk");
}

TEST(ClipTables, ClipAssetNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"soldier@hit", "@hit"}, {"a@b@die", "@die"}, {"idle", "idle"}, {"", ""}, {"x@", "@"}};
  // The name is cut at the last '@', which stays in the result: "a@b@die" gives "@die". Without an
  // '@' the input comes back whole.
  for (const Case& c : cases) EXPECT_EQ(XSLGModelConst::FormatAssetClipName(c.in), c.out) << c.in;
  EXPECT_EQ(XSLGModelConst::MODEL_ACT_SPLIT, 64);
  EXPECT_EQ(XSLGModelConst::MODEL_NAME_SPLIT, 95);
}

}  // namespace

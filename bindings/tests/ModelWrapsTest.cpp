// The character models as the scripts see them: each class offers exactly its listed members,
// constants read as their values, overloads choose by argument type, replaceable tables take
// nil, hit callbacks come from script functions, and factors written from a script reach the
// bones.
#include <gtest/gtest.h>

#include "bindings/tests/InterfaceWalk.h"
#include "core/script/ScriptHandles.h"
#include "engine/Animation.h"
#include "engine/GameObject.h"
#include "map/XModelConst.h"
#include "map/XModelMorphAsset.h"
#include "map/tests/BipedKit.h"

namespace {

using wrapstest::Listed;

// Checks the character model bindings first as a list of members and then by use from Lua.
// Component tests build objects in C++, publish them as Lua globals, run a script and compare the
// globals it leaves behind. The animation and morph tests also step the world, since clip events
// and bone changes show up as frames pass. Several scripts replace static tables that belong to
// the classes themselves, so the fixture keeps the earlier values and restores them when it is
// destroyed.
const Listed kListed[] = {
    {"Tovrin.XModelConst", "new", "New"},
    {"Tovrin.XModelConst", "static functions",
     "GetModelType IsModelPartKey GetBoneId GetBoneName GetBoneMorphId GetBoneMorphName"},
    {"Tovrin.XModelConst", "static read-write", "boneMorphList"},
    {"Tovrin.XModelConst", "static read-only",
     "MODEL_LAYER_NAME MODEL_ACT_SPLIT MODEL_NAME_SPLIT MODEL_TYPE_DEFAULT MODEL_TYPE_HIGH MODEL_TYPE_LOW "
     "MODEL_TYPE_WORST MODEL_TYPE_COUNT MODEL_SUFFIX_HIGH MODEL_SUFFIX_LOW MODEL_SUFFIX_WORST MODEL_PART_BODY "
     "MODEL_PART_FACE MODEL_PART_HAIR MODEL_PART_WEAPON MODEL_PART_01 MODEL_BASE_ACT boneHeadName boneHead "
     "boneHandLName boneHandL boneHandLbackName boneHandLback boneHandRName boneHandR boneHandRbackName "
     "boneHandRback boneHandAlignName boneHandAlign boneRiderName1 boneRider1 morpHeadName morpHead morpNeckName "
     "morpNeck morpSpineName morpSpine morpSpine1Name morpSpine1 morpSpine2Name morpSpine2 morpLpperArmName "
     "morpLUpperArm morpLForearmName morpLForearm morpLHandName morpLHand morpRUpperArmName morpRUpperArm "
     "morpRForearmName morpRForearm morpRHandName morpRHand morpLThighName morpLThigh morpLCalfName morpLCalf "
     "morpLFootName morpLFoot morpRThighName morpRThigh morpRCalfName morpRCalf morpRFootName morpRFoot "
     "morpLClavicleName morpLClavicle morpRClavicleName morpRClavicle"},
    {"Tovrin.XModelConst", "constants", "MODEL_PART_COUNT=4"},
    {"Tovrin.XModelPartMeta", "functions", "Clear FindBonePoint AddBonePoint AddMorphObject OnHitEvent"},
    {"Tovrin.XModelPartMeta", "read-write",
     "metaPartKey metaPartNo BoneNameList BoneObjList morphObjectList OnAnimationHit"},
    {"Tovrin.XModelPartMeta", "delegate constructors", "funAnimationHit"},
    {"Tovrin.XModelMeta", "functions", "Clear AddAnimGroup FindAnimGroup"},
    {"Tovrin.XModelMeta", "read-write",
     "groupMainRoot groupMainBodyRoot animGroupKeyList animGroupPathList runtimeAnimId runtimeAnimGroupId "
     "runtimeAnimCtrl"},
    {"Tovrin.XModelAnim", "new", "New"},
    {"Tovrin.XModelAnim", "static functions", "IsIdleAnim IsIdleChild GetAnimId GetAnimName IsAnimNameSameId"},
    {"Tovrin.XModelAnim", "static read-write", "modelAnimNameDict modelAnimIdDict"},
    {"Tovrin.XModelAnim", "static read-only",
     "AnimStateName AnimStateSwitchName AnimStateAutoSwitchName AnimStateWaitInitName idle1Name run1Name walk1Name "
     "waiting1Name waiting2Name leisure1Name jump1Name seat1Name stand1Name beHit1Name dead1Name atk01Name "
     "atk02Name talk1Name jumpLoopName jumpStartName jumpEndName fishIdle1Name fishThrow1Name fishPull1Name "
     "kidnapIdle1Name kidnapWalk1Name kidnapAtk1Name kidnapCarry1Name sneakIdle1Name sneakWalk1Name sneakAtk1Name "
     "sneakReady1Name sneakRun1Name hbIdleName hbTakeName hbWalkName sprintStartName sprintLoopName sprintEndName "
     "dieStartName dieLoopName dieEndName standIdleName standRunName standWalkName setDownName setUpName "
     "setIdleName setLeisureName setTalk1Name setTalk2Name npcStand1Name npcDead1Name npcBeHit1Name npcAtk1Name "
     "npcSkill1Name show1Name riderIdle1Name riderRun1Name riderWalk1Name skillIdleName skillShowName "
     "skillHurtName skillDieName skillBlockName skillAttackName skill1Name skill2Name default_IdleId "
     "animIdleContent"},
    {"Tovrin.XModelAnim", "constants",
     "idle1=1 run1=11 walk1=21 waiting1=31 waiting2=32 leisure1=33 jump1=41 seat1=51 stand1=61 beHit1=71 dead1=81 "
     "atk01=62 atk02=63 talk1=91 jumpLoop=201 jumpStart=202 jumpEnd=203 fishIdle1=301 fishThrow1=302 "
     "fishPull1=303 kidnapIdle1=351 kidnapWalk1=352 kidnapAtk1=353 kidnapCarry1=354 sneakIdle1=401 "
     "sneakWalk1=402 sneakAtk1=403 sneakReady1=404 sneakRun1=405 hbIdle=451 hbTake=452 hbWalk=453 "
     "sprintStart=501 sprintLoop=502 sprintEnd=503 dieStart=601 dieLoop=602 dieEnd=603 standIdle=701 "
     "standRun=702 standWalk=703 setDown=801 setUp=802 setIdle=803 setLeisure=804 setTalk1=805 setTalk2=806 "
     "npcStand1=7001 npcDead1=7011 npcBeHit1=7021 npcAtk1=7031 npcSkill1=7041 show1=19001 riderIdBegin=20000 "
     "riderIdle1=20001 riderRun1=20011 riderWalk1=20021 riderIdEnd=29999 skillIdle=30001 skillShow=30002 "
     "skillHurt=30003 skillDie=30004 skillBlock=30005 skillAttack=30006 skill1=30011 skill2=30012"},
    {"Tovrin.XModelAnimGroup", "new", "New"},
    {"Tovrin.XModelAnimGroup", "static functions",
     "GetAnimGroupName GetAnimGroupNameSkill GetAnimGroupNameNpc GetAnimGroupNameGear GetAnimGroupId "
     "GetAnimGroupIdSkill GetAnimGroupIdNpc GetAnimGroupIdHGear IsAnimNameInGroup IsAnimNameInSkillGroup "
     "IsAnimNameInGearGroup"},
    {"Tovrin.XModelAnimGroup", "static read-write",
     "modelAnimGroupNameDict modelAnimGroupIdDict modelAnimGroupSkillNameDict modelAnimGroupSkillIdDict "
     "modelAnimGroupNpcNameDict modelAnimGroupNpcIdDict modelAnimGroupGearNameDict modelAnimGroupGearIdDict "
     "animGroupIdChildDict"},
    {"Tovrin.XModelAnimGroup", "static read-only",
     "groupAllName groupSceneName groupUIName groupFightName groupFishingName groupSneakName groupKidnapName "
     "groupSkillName groupJumpName groupHbName groupSprintName"},
    {"Tovrin.XModelAnimGroup", "constants",
     "groupAll=0 groupScene=1 groupUI=2 groupFight=3 groupFishing=4 groupSneak=5 groupKidnap=6 groupSkill=7 "
     "groupJump=8 groupHb=9 groupSprint=10"},
    {"Tovrin.XModelMorph", "read-write", "dicBodyMorphVal"},
    {"Tovrin.XModelMorphAsset", "new", "New"},
    {"Tovrin.XModelMorphAsset", "read-write", "data_name"},
    {"Tovrin.ScriptableObjectDictionary_Tovrin_XModelConst_BodyPartType_float", "new", "New"},
    {"Tovrin.ScriptableObjectDictionary_Tovrin_XModelConst_BodyPartType_float", "read-write", "keys values Target"},
};

// Five of the eight listed classes. XModelConst, XModelAnim and XModelAnimGroup are not among
// them.
const char* const kEngineObjects[] = {
    "Tovrin.XModelPartMeta", "Tovrin.XModelMeta", "Tovrin.XModelMorph", "Tovrin.XModelMorphAsset",
    "Tovrin.ScriptableObjectDictionary_Tovrin_XModelConst_BodyPartType_float"};

// Keeps the static tables that scripts in these tests replace. GoogleTest makes one fixture object
// per test, so saving at construction and restoring at destruction wraps each test by itself.
struct ModelWraps : wrapstest::InterfaceWalk {
  ModelWraps() : InterfaceWalk("modelwraps") {}
  // A destructor runs even when an ASSERT leaves the test body early, so the restore does not
  // depend on reaching the end of a test. Members are destroyed after this body, which means the
  // saved values are still there to assign. A test that replaces another static table needs a
  // further saved member and a line here.
  ~ModelWraps() override {
    XModelAnim::modelAnimNameDict = mNames;
    XModelAnimGroup::animGroupIdChildDict = mChildren;
    XModelAnimGroup::modelAnimGroupSkillIdDict = mSkillIds;
    XModelConst::boneMorphList = mMorphs;
  }
  // Takes any component by its base pointer, so callers need no cast. lua_setglobal pops what Push
  // left, and the stack ends as it began. A global that already has the name is overwritten.
  void PushGlobal(const char* name, engine::Component* c) {
    script::Push(L, c);
    lua_setglobal(L, name);
  }
  // These initialisers run while the fixture is built, before the test body can change the
  // statics. decltype keeps each saved copy the same type as its table.
  decltype(XModelAnim::modelAnimNameDict) mNames = XModelAnim::modelAnimNameDict;
  decltype(XModelAnimGroup::animGroupIdChildDict) mChildren = XModelAnimGroup::animGroupIdChildDict;
  XModelAnimGroup::NameIds mSkillIds = XModelAnimGroup::modelAnimGroupSkillIdDict;
  decltype(XModelConst::boneMorphList) mMorphs = XModelConst::boneMorphList;
};

TEST_F(ModelWraps, EveryClassOffersExactlyItsListedMembers) {
  // Eight distinct classes and no enumerations. The numbers count types and not rows, so
  // XModelAnim with its five rows counts once.
  CheckClasses(kListed, 8, 0);
  CheckComparesByIdentity(kEngineObjects);
}

TEST_F(ModelWraps, ConstantsAndTablesReadAsTheirValues) {
  // Twenty values are joined with a bar instead of a space because some of them, such as "Bip001 L
  // UpperArm", contain spaces. The list mixes constants, fixed names and table lookups, including
  // nested tables such as animIdleContent[401][405].
  state.DoString(R"(
    local C, A, G = Tovrin.XModelConst, Tovrin.XModelAnim, Tovrin.XModelAnimGroup
    got = table.concat({
      C.MODEL_ACT_SPLIT, C.MODEL_NAME_SPLIT, C.MODEL_LAYER_NAME, C.MODEL_TYPE_WORST, C.MODEL_SUFFIX_LOW,
      C.MODEL_PART_WEAPON, C.boneHandLbackName, C.boneRider1, C.morpLpperArmName, C.morpLUpperArm,
      C.boneMorphList[19], A.atk01Name, A.skillBlockName, A.default_IdleId, A.AnimStateWaitInitName,
      A.modelAnimIdDict[7011], A.animIdleContent[401][405], G.groupSkillName, G.modelAnimGroupSkillIdDict["-skill"],
      G.animGroupIdChildDict[9][453]}, "|")
  )");
  // Some positions worth knowing: id 7011, the constant npcDead1, has the clip name "die"; entry
  // 405 under 401 is "ks_sneak_run"; and group 9 holds clip 453 as "ks_hb_walk". The two split
  // constants reach scripts as numbers, 64 and 95.
  EXPECT_EQ(Global("got"),
            "64|95|XModel|3|_l|wuqi|weapon_L_slot_back|51|Bip001 L UpperArm|6|Bip001 R Clavicle|ks_atk01|sk_parry|1|"
            "AnimStateWaitInit|die|ks_sneak_run|-skill|7|ks_hb_walk");
  EXPECT_NE(Error("Tovrin.XModelConst.MODEL_ACT_SPLIT = 1"), "no error");  // read-only
}

// Scripts may pass a number or a text to the same function, and the two must not be mixed up even
// when the text consists of digits.
TEST_F(ModelWraps, OverloadsChooseByArgumentType) {
  engine::GameObject* slot = engine::GameObject::Create("slot");
  // The name "11" is chosen to collide with the number 11. If the binding turned the number into
  // text, FindBonePoint(11) would return this object and not the slot.
  engine::GameObject* other = engine::GameObject::Create("11");
  auto* part = engine::GameObject::Create("hair")->AddComponent<XModelPartMeta>();
  part->AddBonePoint("hair_slot", slot);
  part->AddBonePoint("11", other);
  PushGlobal("part", part);
  // The number 11 finds the object added as "hair_slot", while the text "11" finds the one added
  // under that very name. The number 21 has no point on this part and gives nil. The group calls
  // repeat the idea with a group given by id or by name, for example id 9, which holds clip 453.
  state.DoString(R"(
    local G = Tovrin.XModelAnimGroup
    got = table.concat({
      part:FindBonePoint("hair_slot").gameObject.name, part:FindBonePoint(11).gameObject.name,
      part:FindBonePoint("11").gameObject.name, tostring(part:FindBonePoint(21)),
      tostring(G.IsAnimNameInGroup(6, 354)), tostring(G.IsAnimNameInGroup("-skill", 354)),
      tostring(G.IsAnimNameInGroup(9, 453)), tostring(G.IsAnimNameInGroup("-hb", 1)),
      tostring(G.IsAnimNameInSkillGroup("-skill", 30003)), tostring(G.IsAnimNameInSkillGroup("-skill", 1))}, " ")
  )");
  EXPECT_EQ(Global("got"), "slot slot 11 nil false true true false true false");
}

TEST_F(ModelWraps, ReplaceableTablesTakeNilAndNewTables) {
  // The first half clears four tables and asks questions that would use them. The second half
  // assigns new Lua tables, one of them nested, and asks again. Unlike the XSLG clip tables,
  // modelAnimNameDict and boneMorphList read back as nil after being set to nil. GetBoneMorphId
  // still answers 2 for "Bip001 Neck", so it does not rely on boneMorphList.
  state.DoString(R"(
    local C, A, G = Tovrin.XModelConst, Tovrin.XModelAnim, Tovrin.XModelAnimGroup
    A.modelAnimNameDict = nil
    G.animGroupIdChildDict = nil
    G.modelAnimGroupSkillIdDict = nil
    C.boneMorphList = nil
    got = table.concat({tostring(A.modelAnimNameDict), A.GetAnimId("ks_idle"), tostring(A.IsAnimNameSameId("ks_idle", 1)),
                        tostring(G.IsAnimNameInGroup(1, 1)), tostring(G.IsAnimNameInSkillGroup("-skill", 30003)),
                        tostring(C.boneMorphList), C.GetBoneMorphId("Bip001 Neck")}, " ")
    A.modelAnimNameDict = {fly = 5}
    G.animGroupIdChildDict = {[4] = {[1] = "ks_idle"}}
    again = table.concat({A.GetAnimId("fly"), A.GetAnimId("ks_idle"), tostring(G.IsAnimNameInGroup(4, 1))}, " ")
  )");
  // Without its table "-skill" resolves to group 0, which holds every clip.
  EXPECT_EQ(Global("got"), "nil -1 false false true nil 2");
  // Assignment replaces the table and does not merge: "fly" is found as 5, while "ks_idle", known
  // before, now gives -1. Clip 1 is in group 4 because the new nested table puts it there.
  EXPECT_EQ(Global("again"), "5 -1 true");
  // nil and tables are accepted, but a number raises a script error. Error returns the text "no
  // error" when the chunk runs through, so the check is that it does not.
  EXPECT_NE(Error("Tovrin.XModelAnim.modelAnimNameDict = 3"), "no error");
}

// A callback can be set as a wrapped funAnimationHit or as a bare Lua function, and setting nil
// removes it.
TEST_F(ModelWraps, HitCallbacksFromScriptFunctions) {
  auto* body = engine::GameObject::Create("body")->AddComponent<XModelPartMeta>();
  auto* hair = engine::GameObject::Create("hair")->AddComponent<XModelPartMeta>();
  PushGlobal("body", body);
  PushGlobal("hair", hair);
  // Both parts get a callback and both are hit with 3, but the hair part stays silent. The last
  // hit, with 4, arrives when the body has no callback and must pass without an error.
  state.DoString(R"(
    hits = {}
    body.metaPartKey = Tovrin.XModelConst.MODEL_PART_BODY
    hair.metaPartKey = Tovrin.XModelConst.MODEL_PART_HAIR
    body.OnAnimationHit = Tovrin.XModelPartMeta.funAnimationHit(function(i) hits[#hits + 1] = "body" .. i end)
    hair.OnAnimationHit = function(i) hits[#hits + 1] = "hair" .. i end
    body:OnHitEvent(3)
    hair:OnHitEvent(3)
    body.OnAnimationHit = nil
    body:OnHitEvent(4)
    got = table.concat(hits, " ")
  )");
  // One entry out of three hits: the hair's 3 and the body's 4 leave no trace.
  EXPECT_EQ(Global("got"), "body3");
}

// A clip event "OnHitEvent" (3) fired by a legacy animation on a body and on a hair part.
TEST_F(ModelWraps, ClipHitEventsReachTheBodysScriptCallback) {
  // The event sits at 0.2 s of a 0.5 s clip, names the method to call and carries 3 as its
  // argument. Both objects below share this one clip.
  auto clip = std::make_shared<engine::AnimationClip>("ks_atk01", 0.5f);
  clip->AddEvent({0.2f, "OnHitEvent", 3});
  for (const char* key : {"shen", "fa"}) {
    engine::GameObject* go = engine::GameObject::Create(key);
    auto* part = go->AddComponent<XModelPartMeta>();
    auto* animation = go->AddComponent<engine::Animation>();
    animation->AddClip(clip);
    // The part is published under its own key, so the script can fetch it with _G[key].
    PushGlobal(key, part);
    SetGlobal("key", key);
    // The key is copied into the local k because the global key changes on the next pass. A
    // callback reading the global would report "fa" for both parts. The counter text starts as
    // nil, hence the (hits or "") when appending.
    state.DoString(R"(
      local part, k = _G[key], key
      part.metaPartKey = k
      part.OnAnimationHit = Tovrin.XModelPartMeta.funAnimationHit(function(i) hits = (hits or "") .. k .. i end)
    )");
    // Stops the test at once if the clip does not start, since the timing checks below would mean
    // nothing.
    ASSERT_TRUE(animation->Play("ks_atk01"));
  }
  // Three frames of 0.05 s reach 0.15 s, short of the event at 0.2 s, so the global hits has not
  // been created yet.
  world.StepFrames(3, 0.05);
  EXPECT_EQ(Global("hits"), "nil");
  world.StepFrames(3, 0.05);  // past 0.2 s: once
  // The clock is now at 0.3 s. Both clips have passed the event, yet the part keyed "fa" adds
  // nothing.
  EXPECT_EQ(Global("hits"), "shen3");
  // Runs on to 0.8 s, beyond the end of the clip. If it looped, the event would come round again
  // at 0.7 s and a second "shen3" would appear.
  world.StepFrames(10, 0.05);
  EXPECT_EQ(Global("hits"), "shen3");
}

// Follows one factor from a script table entry to the position of a bone, then repeats it with a
// replaced map and with no map.
TEST_F(ModelWraps, AMorphFactorWrittenFromAScriptReachesTheBones) {
  biped::Biped b = biped::Make(true);
  world.Step(0.02);
  PushGlobal("morph", b.morph);
  PushGlobal("part", b.part);
  // factors is the morph's own map and not a copy, so writing factors[T] is enough and nothing is
  // assigned back. The old factor and the number of entries are noted before the write.
  state.DoString(R"(
    local T = 4  -- the upper leg length
    local factors = morph.dicBodyMorphVal
    before = factors[T] .. " " .. #factors
    factors[T] = 1.2
    bones = part.morphObjectList.Length
  )");
  EXPECT_EQ(Global("before"), "1 14");
  EXPECT_EQ(Global("bones"), "19");
  // The factor takes effect on the bones when the world steps, so each change in this test is
  // followed by a step before the bones are read.
  world.Step(0.02);
  const engine::Vector3 calf = b.local(XModelConst::morpLCalf);
  // The calf hangs 0.4 below its parent at factor 1, so 0.4 times 1.2 gives -0.48.
  EXPECT_NEAR(calf.y, -0.48f, 1e-5f);
  // The root stands at 0.08, which is what the leg gained: 0.48 minus 0.40.
  EXPECT_NEAR(b.root->transform()->position().y, 0.08f, 1e-5f);

  // A replaced map is the morph's from then on; nil leaves every factor at 1.
  state.DoString("morph.dicBodyMorphVal = {[4] = 1.5}");
  world.Step(0.02);
  // Computed from the unscaled length and not from the previous result: 0.4 times 1.5 is 0.6,
  // whereas building on 0.48 would give 0.72.
  EXPECT_NEAR(b.local(XModelConst::morpLCalf).y, -0.6f, 1e-5f);
  state.DoString("morph.dicBodyMorphVal = nil; gone = tostring(morph.dicBodyMorphVal)");
  EXPECT_EQ(Global("gone"), "nil");
  world.Step(0.02);
  // Without a map the calf returns to its length at factor 1, so the earlier scaling does not
  // linger.
  EXPECT_NEAR(b.local(XModelConst::morpLCalf).y, -0.4f, 1e-5f);
  // The factor map takes numbers as values, and storing a text in it raises a script error.
  EXPECT_NE(Error("local f = Tovrin.XModelMorphAsset.New().Target; f[1] = 'x'"), "no error");
}

TEST_F(ModelWraps, FactorAssetsFromScripts) {
  // keys and values are parallel lists, and Target is the map built from them. Here the third key
  // has no value and repeats the key 1, so the map ends up with two entries. Later a whole new
  // Target is assigned, and the lists are read again to see that they follow it.
  state.DoString(R"(
    local a = Tovrin.XModelMorphAsset.New()
    a.data_name = "tall"
    a.keys = {0, 1, 1}
    a.values = {1.1, 0.9}
    local t = a.Target
    first = string.format("%s %d %.1f %.1f %s", a.data_name, #t, t[0], t[1], tostring(t[2]))
    t[3] = 2      -- the map itself: a later read sees it, the lists do not
    a.Target = {[5] = 1.5, [2] = 0.5}
    local k, v = a.keys, a.values
    second = string.format("%d %d %d %.1f %.1f %s", k.Length, k[1], k[2], v[1], v[2], tostring(a.Target[3]))
    same = tostring(a == a) .. " " .. tostring(a == Tovrin.XModelMorphAsset.New())
  )");
  // The map goes by its own keys, so t[0] is 1.1 and t[1] is 0.9. The spare third key neither adds
  // an entry nor disturbs the value already stored under 1.
  EXPECT_EQ(Global("first"), "tall 2 1.1 0.9 nil");
  // After the assignment the lists have two entries in key order, 2 before 5, although the script
  // wrote 5 first. Lists are indexed from 1 in scripts. Key 3, added to the earlier map, is gone
  // because that map was replaced.
  EXPECT_EQ(Global("second"), "2 2 5 0.5 1.5 nil");
  // An asset equals itself, and a newly made one is a different object.
  EXPECT_EQ(Global("same"), "true false");
}

}  // namespace

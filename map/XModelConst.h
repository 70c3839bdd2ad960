#pragma once
// The fixed vocabulary of part-based character models, shared by the scripts and the model
// components: model quality suffixes, part keys, attachment bone points, morph bones and the
// body-morph factors (XModelConst); the character clips with their idle families (XModelAnim);
// the clip groups of scene, UI, fight and the activity sets (XModelAnimGroup).
//
// Each vocabulary is one row table below; every map is built from its rows once, when the class
// is first used. The maps that scripts may replace are optional: a script may set one to nil, and
// lookups then answer their unknown values (-1, none, 0, "-all", false), never fail.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// One row of a bone table: its id, the bone object's name, and the names of its two script
// constants (the bone name's and the id's).
struct XModelBoneRow {
  int32_t id;
  const char* name;
  const char* nameConst;
  const char* idConst;
};

class XModelConst {
 public:
  // The body-morph factors of XModelMorph; 1 means unchanged.
  enum class BodyPartType : int32_t {
    BODY_UPPER_ARM_LENGTH_INDEX = 0,
    BODY_UPPER_ARM_THICKNESS_INDEX = 1,
    BODY_UNDER_ARM_LENGTH_INDEX = 2,
    BODY_UNDER_ARM_THICKNESS_INDEX = 3,
    BODY_UPPER_LEG_LENGTH_INDEX = 4,
    BODY_UPPER_LEG_THICKNESS_INDEX = 5,
    BODY_UNDER_LEG_LENGTH_INDEX = 6,
    BODY_UNDER_LEG_THICKNESS_INDEX = 7,
    BODY_MIDDLE_SPINE_LENGTH_INDEX = 8,
    BODY_MIDDLE_SPINE_THICKNESS_INDEX = 9,
    BODY_PELVIS_THICKNESS_INDEX = 10,
    BODY_NECK_LENGTH_INDEX = 11,
    BODY_NECK_THICkNESS_INDEX = 12,
    BODY_HEAD_THICKNESS_INDEX = 13,
  };
  static constexpr int32_t kBodyPartTypeCount = 14;

  static constexpr const char* MODEL_LAYER_NAME = "XModel";
  static constexpr char MODEL_ACT_SPLIT = '@';
  static constexpr char MODEL_NAME_SPLIT = '_';
  static constexpr int32_t MODEL_TYPE_DEFAULT = 0;
  static constexpr int32_t MODEL_TYPE_HIGH = 1;
  static constexpr int32_t MODEL_TYPE_LOW = 2;
  static constexpr int32_t MODEL_TYPE_WORST = 3;
  static constexpr int32_t MODEL_TYPE_COUNT = 4;
  static constexpr const char* MODEL_SUFFIX_HIGH = "_h";
  static constexpr const char* MODEL_SUFFIX_LOW = "_l";
  static constexpr const char* MODEL_SUFFIX_WORST = "_w";
  static constexpr const char* MODEL_PART_BODY = "shen";
  static constexpr const char* MODEL_PART_FACE = "lian";
  static constexpr const char* MODEL_PART_HAIR = "fa";
  static constexpr const char* MODEL_PART_WEAPON = "wuqi";
  static constexpr int32_t MODEL_PART_COUNT = 4;
  static constexpr const char* MODEL_PART_01 = "01";
  static constexpr const char* MODEL_BASE_ACT = "base";

  // Attachment bone points, in table order.
  static constexpr XModelBoneRow boneKeyList[] = {
      {11, "hair_slot", "boneHeadName", "boneHead"},
      {21, "weapon_L_slot", "boneHandLName", "boneHandL"},
      {22, "weapon_L_slot_back", "boneHandLbackName", "boneHandLback"},
      {31, "weapon_R_slot", "boneHandRName", "boneHandR"},
      {32, "weapon_R_slot_back", "boneHandRbackName", "boneHandRback"},
      {41, "Align_weapon_a_point", "boneHandAlignName", "boneHandAlign"},
      {51, "zuoqiguadian1", "boneRiderName1", "boneRider1"},
  };

  // Morph bones, in list order: the bone of id k sits at position k - 1 of a part's morph list.
  static constexpr XModelBoneRow kBoneMorphRows[] = {
      {1, "Bip001 Head", "morpHeadName", "morpHead"},
      {2, "Bip001 Neck", "morpNeckName", "morpNeck"},
      {3, "Bip001 Spine", "morpSpineName", "morpSpine"},
      {4, "Bip001 Spine1", "morpSpine1Name", "morpSpine1"},
      {5, "Bip001 Spine2", "morpSpine2Name", "morpSpine2"},
      {6, "Bip001 L UpperArm", "morpLpperArmName", "morpLUpperArm"},
      {7, "Bip001 L Forearm", "morpLForearmName", "morpLForearm"},
      {8, "Bip001 L Hand", "morpLHandName", "morpLHand"},
      {9, "Bip001 R UpperArm", "morpRUpperArmName", "morpRUpperArm"},
      {10, "Bip001 R Forearm", "morpRForearmName", "morpRForearm"},
      {11, "Bip001 R Hand", "morpRHandName", "morpRHand"},
      {12, "Bip001 L Thigh", "morpLThighName", "morpLThigh"},
      {13, "Bip001 L Calf", "morpLCalfName", "morpLCalf"},
      {14, "Bip001 L Foot", "morpLFootName", "morpLFoot"},
      {15, "Bip001 R Thigh", "morpRThighName", "morpRThigh"},
      {16, "Bip001 R Calf", "morpRCalfName", "morpRCalf"},
      {17, "Bip001 R Foot", "morpRFootName", "morpRFoot"},
      {18, "Bip001 L Clavicle", "morpLClavicleName", "morpLClavicle"},
      {19, "Bip001 R Clavicle", "morpRClavicleName", "morpRClavicle"},
  };
  static constexpr int32_t morpHead = 1, morpNeck = 2, morpSpine = 3, morpSpine1 = 4, morpSpine2 = 5,
                           morpLUpperArm = 6, morpLForearm = 7, morpLHand = 8, morpRUpperArm = 9,
                           morpRForearm = 10, morpRHand = 11, morpLThigh = 12, morpLCalf = 13, morpLFoot = 14,
                           morpRThigh = 15, morpRCalf = 16, morpRFoot = 17, morpLClavicle = 18,
                           morpRClavicle = 19;

  // The morph bone list as scripts see it: id to bone name, in id (list) order. Readable and
  // replaceable; the lookups below use the maps built from it when the class was first used.
  static std::optional<std::map<int32_t, std::string>> boneMorphList;

  // "_l" before "_h" before "_w", each tested on the name's ending; MODEL_TYPE_DEFAULT otherwise.
  static int32_t GetModelType(std::string_view name);
  static bool IsModelPartKey(std::string_view name);
  static int32_t GetBoneId(std::string_view name);
  static std::optional<std::string> GetBoneName(int32_t id);
  static int32_t GetBoneMorphId(std::string_view name);
  static std::optional<std::string> GetBoneMorphName(int32_t id);
};

// One character clip: its id, name and the name of its id constant (the name constant adds
// "Name").
struct XModelClipRow {
  int32_t id;
  const char* name;
  const char* idConst;
};

class XModelAnim {
 public:
  static constexpr XModelClipRow kClipRows[] = {
      {1, "ks_idle", "idle1"},
      {11, "ks_run", "run1"},
      {21, "ks_walk", "walk1"},
      {31, "ks_waiting01", "waiting1"},
      {32, "ks_waiting02", "waiting2"},
      {33, "ks_leisure01", "leisure1"},
      {41, "ks_jump", "jump1"},
      {51, "ks_seat", "seat1"},
      {62, "ks_atk01", "atk01"},
      {63, "ks_atk02", "atk02"},
      {91, "ks_talk", "talk1"},
      {601, "ks_die_start", "dieStart"},
      {602, "ks_die_loop", "dieLoop"},
      {603, "ks_die_end", "dieEnd"},
      {701, "ks_stand_idle", "standIdle"},
      {702, "ks_stand_run", "standRun"},
      {703, "ks_stand_walk", "standWalk"},
      {801, "ks_set_down", "setDown"},
      {802, "ks_set_up", "setUp"},
      {803, "ks_set_idle", "setIdle"},
      {804, "ks_set_leisure01", "setLeisure"},
      {805, "ks_set_talk01", "setTalk1"},
      {806, "ks_set_talk02", "setTalk2"},
      {61, "ks_stand", "stand1"},
      {71, "ks_hurt", "beHit1"},
      {81, "ks_die", "dead1"},
      {301, "ks_fishing_idle", "fishIdle1"},
      {302, "ks_fishing_start", "fishThrow1"},
      {303, "ks_fishing_end", "fishPull1"},
      {201, "ks_jump_loop", "jumpLoop"},
      {202, "ks_jump_start", "jumpStart"},
      {203, "ks_jump_end", "jumpEnd"},
      {451, "ks_hb_idle", "hbIdle"},
      {453, "ks_hb_walk", "hbWalk"},
      {452, "ks_hb_take", "hbTake"},
      {501, "ks_sprint_start", "sprintStart"},
      {502, "ks_sprint_loop", "sprintLoop"},
      {503, "ks_sprint_end", "sprintEnd"},
      {351, "ks_kidnap_idle", "kidnapIdle1"},
      {352, "ks_kidnap_walk", "kidnapWalk1"},
      {353, "ks_kidnap_atk", "kidnapAtk1"},
      {354, "ks_kidnap_carry", "kidnapCarry1"},
      {401, "ks_sneak_idle", "sneakIdle1"},
      {402, "ks_sneak_walk", "sneakWalk1"},
      {403, "ks_sneak_atk", "sneakAtk1"},
      {404, "ks_sneak_ready", "sneakReady1"},
      {405, "ks_sneak_run", "sneakRun1"},
      {7001, "stand01", "npcStand1"},
      {7011, "die", "npcDead1"},
      {7021, "hurt01", "npcBeHit1"},
      {7031, "attack", "npcAtk1"},
      {7041, "skill01", "npcSkill1"},
      {19001, "show", "show1"},
      {20001, "ks_horse", "riderIdle1"},
      {20011, "run", "riderRun1"},
      {20021, "walk", "riderWalk1"},
      {30001, "sk_idle", "skillIdle"},
      {30002, "sk_show", "skillShow"},
      {30003, "sk_hurt", "skillHurt"},
      {30004, "sk_die", "skillDie"},
      {30005, "sk_parry", "skillBlock"},
      {30006, "sk_attack01", "skillAttack"},
      {30011, "sk_skill01", "skill1"},
      {30012, "sk_skill02", "skill2"},
  };
  // The rider clips' id range.
  static constexpr int32_t riderIdBegin = 20000;
  static constexpr int32_t riderIdEnd = 29999;
  static constexpr int32_t default_IdleId = 1;

  static constexpr const char* AnimStateName = "AnimState";
  static constexpr const char* AnimStateSwitchName = "AnimStateSwitch";
  static constexpr const char* AnimStateAutoSwitchName = "AnimStateAutoSwitch";
  static constexpr const char* AnimStateWaitInitName = "AnimStateWaitInit";

  static std::optional<std::map<std::string, int32_t>> modelAnimNameDict;
  static std::optional<std::map<int32_t, std::string>> modelAnimIdDict;

  // Idle clip id to the clips of its family (id to name); built on first read.
  static const std::map<int32_t, std::map<int32_t, std::string>>& animIdleContent();
  // The name of a row of the clip table (not of the replaceable maps); empty for an unknown id.
  static const char* RowName(int32_t animId);

  static int32_t GetAnimId(std::string_view animName);
  static std::optional<std::string> GetAnimName(int32_t animId);
  static bool IsAnimNameSameId(std::string_view animName, int32_t animId);
  static bool IsIdleAnim(int32_t animId);
  static bool IsIdleChild(int32_t animId, int32_t animChild);
};

// One clip group: its id, its name and the name of its id constant (the name constant adds
// "Name").
struct XModelGroupRow {
  int32_t id;
  const char* name;
  const char* idConst;
};

class XModelAnimGroup {
 public:
  static constexpr XModelGroupRow kGroupRows[] = {
      {0, "-all", "groupAll"},         {1, "-scene", "groupScene"},     {2, "-ui", "groupUI"},
      {3, "-fight", "groupFight"},     {4, "-fishing", "groupFishing"}, {5, "-sneak", "groupSneak"},
      {6, "-kidnap", "groupKidnap"},   {7, "-skill", "groupSkill"},     {8, "-jump", "groupJump"},
      {9, "-hb", "groupHb"},           {10, "-sprint", "groupSprint"},
  };
  static constexpr const char* groupAllName = "-all";

  using IdNames = std::optional<std::map<int32_t, std::string>>;
  using NameIds = std::optional<std::map<std::string, int32_t>>;
  // The main, skill, NPC and gear group tables, each as id-to-name and name-to-id.
  static IdNames modelAnimGroupNameDict;
  static NameIds modelAnimGroupIdDict;
  static IdNames modelAnimGroupSkillNameDict;
  static NameIds modelAnimGroupSkillIdDict;
  static IdNames modelAnimGroupNpcNameDict;
  static NameIds modelAnimGroupNpcIdDict;
  static IdNames modelAnimGroupGearNameDict;
  static NameIds modelAnimGroupGearIdDict;
  // Group id to its clips (id to name).
  static std::optional<std::map<int32_t, std::map<int32_t, std::string>>> animGroupIdChildDict;

  // The name from each table; "-all" for an id the table lacks.
  static std::string GetAnimGroupName(int32_t groupId);
  static std::string GetAnimGroupNameSkill(int32_t groupId);
  static std::string GetAnimGroupNameNpc(int32_t groupId);
  static std::string GetAnimGroupNameGear(int32_t groupId);
  // The id from each table; 0 for a name the table lacks.
  static int32_t GetAnimGroupId(std::string_view groupName);
  static int32_t GetAnimGroupIdSkill(std::string_view groupName);
  static int32_t GetAnimGroupIdNpc(std::string_view groupName);
  static int32_t GetAnimGroupIdHGear(std::string_view groupName);
  // Group 0 holds every clip; an unknown group none.
  static bool IsAnimNameInGroup(int32_t groupId, int32_t animId);
  static bool IsAnimNameInGroup(std::string_view groupName, int32_t animId);
  static bool IsAnimNameInSkillGroup(std::string_view groupName, int32_t animId);
  static bool IsAnimNameInGearGroup(std::string_view groupName, int32_t animId);
};

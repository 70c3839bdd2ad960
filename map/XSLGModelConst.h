#pragma once
// The clip vocabulary of map models: clip ids and names, which clips are baked and loop, the idle
// and back-to-idle tables, clip groups, and the model constants with the clip asset name rule.
// Static tables turned into maps once; scripts may read them and replace the maps.
// Unknown ids and names answer -1, none, 0 or "-all", never an error.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class XSLGModelAnim {
 public:
  static constexpr const char* idleName = "idle";
  static constexpr const char* idle1Name = "idle01";
  static constexpr const char* idle2Name = "idle02";
  static constexpr const char* runName = "run";
  static constexpr const char* atkName = "hit";
  static constexpr const char* walkName = "walk";
  static constexpr const char* defName = "defend";
  static constexpr const char* dieName = "die";

  static constexpr int32_t default_IdleId = 1;
  static constexpr int32_t baker_default_animId = 1;
  // The largest side of an animation texture the bake makes; scripts may replace it.
  static int32_t baker_ModelAnimTexSizeMax;

  static constexpr const char* AnimStateName = "AnimState";
  static constexpr const char* AnimStateSwitchName = "AnimStateSwitch";
  static constexpr const char* AnimStateAutoSwitchName = "AnimStateAutoSwitch";
  static constexpr const char* AnimStateWaitInitName = "AnimStateWaitInit";

  static std::map<std::string, int32_t> modelAnimNameDict;
  static std::map<int32_t, std::string> modelAnimIdDict;
  // Baked clip id to its default loop flag.
  static std::map<int32_t, bool> baker_ModelAnimIdDict;

  // Idle clip id to the clips that count as its children; built on first read.
  static std::map<int32_t, std::map<int32_t, std::string>>& animIdleContent();
  // A finished clip to the idle it returns to; built on first read.
  static std::map<int32_t, int32_t>& animToIdleContent();

  static int32_t GetAnimId(std::string_view animName);
  static std::optional<std::string> GetAnimName(int32_t animId);
  static bool IsAnimNameSameWithId(std::string_view animName, int32_t animId);
  static bool IsIdleAnim(int32_t animId);
  static bool IsIdleChild(int32_t animId, int32_t animChild);
  static int32_t FindToBackAnimId(int32_t animId);
  static bool IsAnimNeedBaker(int32_t animId, bool& isLoop);
  static bool IsAnimNeedBaker(std::string_view animName, bool& isLoop);
};

class XSLGModelAnimGroup {
 public:
  static constexpr const char* groupAllName = "-all";
  static constexpr const char* groupSceneName = "-scene";
  static constexpr const char* groupUIName = "-ui";

  static std::map<int32_t, std::string> modelAnimGroupNameDict;
  static std::map<std::string, int32_t> modelAnimGroupIdDict;
  // Group id to its clips (id to name): 1 the scene's clips, 2 the UI's.
  static std::map<int32_t, std::map<int32_t, std::string>> animGroupIdChildDict;

  static std::string GetAnimGroupName(int32_t groupId);
  static int32_t GetAnimGroupId(std::string_view groupName);
  static bool IsAnimIdInGroup(int32_t groupId, int32_t animId);
  static bool IsAnimIdInGroup(std::string_view groupName, int32_t animId);
};

class XSLGModelConst {
 public:
  static constexpr const char* MODEL_LAYER_NAME = "XModel";
  static constexpr char MODEL_ACT_SPLIT = '@';
  static constexpr char MODEL_NAME_SPLIT = '_';

  // "soldier@hit" gives "@hit": the name from its last '@' on; a name without one as it is.
  static std::string FormatAssetClipName(std::string_view clipName);
};

#pragma once
// XResBranch: resource branches, the language variants of the project's resources. The default
// resources live in "Assets/Res/", a branch's replacements in the sibling folder "Res_<branch>".
// The class names the branches, holds the active one, derives its folder, and maps branch asset
// paths and bundle names onto the default layout (rules the build tools share with the scripts).
// XResBranchSprite gives the scripts a hook when an object with a branch sprite is created;
// XResBranchSpine stands in for the skeletal-animation hooks, which do nothing in the player.
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/script/ScriptDelegate.h"
#include "engine/ui/Image.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Skeleton.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "foundation/XKVPair.h"

class XResBranch {
 public:
  struct ResBranchSpriteOnAwakeTag;
  using ResBranchSpriteOnAwake = script::Delegate<
      void(const std::string& spriteName, engine::Image* uiImage, engine::SpriteRenderer* spriteRender),
      ResBranchSpriteOnAwakeTag>;

  static constexpr int32_t defaultUndefined = 0;
  static constexpr int32_t enus = 1;
  static constexpr int32_t zhcn = 2;
  static inline const std::string defaultUndefinedName = "default";
  static inline const std::string enusName = "enus";
  static inline const std::string zhcnName = "zhcn";

  static const std::vector<XKVPair>& resBranches();
  // Built from the table on first use; the scripts may replace them.
  static std::map<std::string, int32_t>& resBranchNameDict();
  static std::map<int32_t, std::string>& resBranchIdDict();

  static inline script::Callback<ResBranchSpriteOnAwake> resBranchSpriteOnAwake;

  // The active branch; a desktop debug value (--pfres-) replaces it on read.
  static int32_t ResBranchId();
  static void SetResBranchId(int32_t id);
  static std::string ResBranchName() { return GetResBranchName(ResBranchId()); }
  // "Res", or "Res_<branch>" in branch mode, fixed at the first read.
  static std::string ResBranchDirName();
  static void SetResBranchDirName(const std::string& v);
  // "Assets/<dir name>/", fixed at the first read.
  static std::string ResBranchDirPath();
  static void SetResBranchDirPath(const std::string& v);

  static int32_t GetResBranchId(const std::string& name);
  static std::string GetResBranchName(int32_t id);
  static std::string GetResBranchNameFromPfRes(const std::string& pfRes);
  static bool IsResBranchMode() { return ResBranchId() != 0; }
  static bool IsResBranchEditor() { return ResBranchId() != 0; }
  static bool IsResBranchSame(int32_t id) { return id == ResBranchId(); }
  static bool IsResBranchSame(const std::string& name) { return name == ResBranchName(); }
  static bool IsResBranchValidByName(const std::optional<std::string>& name);

  // Whether the asset path lies in a branch folder; resBranchName is that folder without "res_".
  static bool IsPathInResBranch(const std::string& assetPath, std::string& resBranchName);
  // A branch asset path as the default bundle path, in lower case.
  static std::string FixResBranchPath_BundleFullPath(const std::string& assetPath);
  // A branch bundle name as the default bundle name; false when the file's kind does not fit.
  static bool FixResBranchPath_BundleName(std::string& newBundleName, const std::string& oldBundleName,
                                          const std::string& filePath, const std::string& resFileExt,
                                          const std::string& resHeadPath);

  // Tests only: the class-wide state as at start.
  static void ResetClassState();

 private:
  static inline int32_t gResBranchId = 0;
  static inline std::optional<std::string> gResBranchDirName, gResBranchDirPath;
};

class XResBranchSprite : public engine::MonoBehaviour {
 public:
  engine::Ref<engine::Image> uiImage;
  engine::Ref<engine::SpriteRenderer> spriteRender;

 protected:
  void Awake() override;
  std::shared_ptr<engine::Component> Clone() const override;
};

class XResBranchSpine : public engine::MonoBehaviour {
 public:
  static bool SpineRPIsValidFileExt(const std::string& fileExt) { return fileExt == ".mat" || fileExt == ".asset"; }
  static bool OnSpineMatUpdateWhenAwake(engine::Material*, int32_t, std::vector<std::shared_ptr<engine::Material>>&,
                                        engine::SkeletonAtlas*) {
    return false;
  }
  static bool OnSpineMatUpdateWhenDestroy(engine::Material*, int32_t,
                                          std::vector<std::shared_ptr<engine::Material>>&, engine::SkeletonAtlas*) {
    return false;
  }
  static void FixResBranchPath_SpineOnAwake(engine::Transform*) {}
  // The atlas's regions (empty without an atlas).
  static std::vector<engine::AtlasRegion> SpineGetRegions(const engine::SkeletonAtlas* atlas) {
    return atlas ? atlas->regions() : std::vector<engine::AtlasRegion>{};
  }
  static bool RebuildSpineRPInDir(const std::string&) { return true; }

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};

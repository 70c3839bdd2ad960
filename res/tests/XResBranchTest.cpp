// Resource branches: names and ids, the branch folder, and the path and bundle-name rules that
// map a branch's resources onto the default layout.
#include <gtest/gtest.h>

#include <string>

#include "core/XDebugManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "res/XResBranch.h"

namespace {

// The branch settings are class-wide, so each test must put them back. Without the reset, a folder
// name fixed by one test would still hold in the next, and a debug branch left set would override
// the ids that later tests choose.
class ResBranch : public ::testing::Test {
 protected:
  void TearDown() override {
    XResBranch::ResetClassState();
    XDebugManager::DebugPfRes.reset();
  }
  engine::World world;
  engine::LogCapture log;
};

TEST_F(ResBranch, NamesAndIdsMatchExactly) {
  EXPECT_EQ(XResBranch::GetResBranchId("enus"), 1);
  EXPECT_EQ(XResBranch::GetResBranchId("ENUS"), 0);
  // 0 is the default branch's id and also the answer for a name that is not known, so an id of 0
  // does not prove that the name was valid.
  EXPECT_EQ(XResBranch::GetResBranchId(""), 0);
  EXPECT_EQ(XResBranch::GetResBranchName(2), "zhcn");
  // An id without a branch falls back to the default name instead of failing.
  EXPECT_EQ(XResBranch::GetResBranchName(7), "default");
  for (const char* name : {"default", "nope", ""}) EXPECT_EQ(XResBranch::GetResBranchNameFromPfRes(name), "default");
  EXPECT_EQ(XResBranch::GetResBranchNameFromPfRes("enus"), "enus");
  EXPECT_FALSE(XResBranch::IsResBranchValidByName("DEFAULT"));
  EXPECT_FALSE(XResBranch::IsResBranchValidByName(""));
  EXPECT_TRUE(XResBranch::IsResBranchValidByName("zhcn"));
}

TEST_F(ResBranch, TheActiveBranchLogsAndTheDebugValueWins) {
  XResBranch::SetResBranchId(1);
  EXPECT_TRUE(log.Contains("set ResBranch = enus"));
  EXPECT_TRUE(XResBranch::IsResBranchMode());
  EXPECT_TRUE(XResBranch::IsResBranchSame("enus"));
  // The debug value is looked up when the id is read: id 1 was set before, yet both id and name
  // now answer for "zhcn".
  XDebugManager::DebugPfRes = "zhcn";
  EXPECT_EQ(XResBranch::ResBranchId(), 2);
  EXPECT_EQ(XResBranch::ResBranchName(), "zhcn");
}

TEST_F(ResBranch, TheFolderIsFixedAtItsFirstRead) {
  XResBranch::SetResBranchId(2);
  // This first read fixes the folder from id 2. The later change to id 0 moves the branch but
  // neither the folder's name nor its path.
  EXPECT_EQ(XResBranch::ResBranchDirName(), "Res_zhcn");
  EXPECT_EQ(XResBranch::ResBranchDirPath(), "Assets/Res_zhcn/");
  XResBranch::SetResBranchId(0);
  EXPECT_EQ(XResBranch::ResBranchDirName(), "Res_zhcn");
  EXPECT_EQ(XResBranch::ResBranchDirPath(), "Assets/Res_zhcn/");
  XResBranch::SetResBranchDirPath("Assets/Other/");
  EXPECT_TRUE(log.Contains("set ResBranch DirPath = Assets/Other/"));
}

TEST_F(ResBranch, PathsInBranchFolders) {
  // Cutting the last segment off the data path gives the project folder, from which one case
  // builds an absolute path.
  const std::string project = engine::Application::dataPath().substr(0, engine::Application::dataPath().rfind('/'));
  struct Case {
    std::string path;
    bool in;
    std::string name;
  };
  // "Assets" must come first, after the project folder if that is given, and backslashes count as
  // slashes. The "res_" prefix is cut from the name only in lower case: "Res_enus" is recognised
  // as a branch folder but reported whole.
  for (const Case& c : std::initializer_list<Case>{
           {"Assets/Res/UI/a.png", false, ""},
           {"assets/RES/UI/a.png", false, ""},
           {"Assets/res_enus/UI/a.png", true, "enus"},
           {"Assets/Res_enus/UI/a.png", true, "Res_enus"},
           {"Assets\\res_zhcn\\UI\\a.png", true, "zhcn"},
           {project + "/Assets/res_enus/a.png", true, "enus"},
           {"Other/res_enus/a.png", false, ""},
           {"Assets/a.png", false, ""},
           {"", false, ""},
       }) {
    // Starting from "x" shows that the name is emptied when the path is in no branch.
    std::string name = "x";
    EXPECT_EQ(XResBranch::IsPathInResBranch(c.path, name), c.in) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

TEST_F(ResBranch, BranchAssetPathsAsDefaultBundlePaths) {
  struct Case {
    const char* path;
    const char* want;
  };
  // Every result is in lower case. Atlas folders go to the ui or ts tree by the start of their own
  // name, so "ts_texx2d_Map" lands under "res/ts", while "other" has neither start and keeps its
  // place.
  for (const Case& c : std::initializer_list<Case>{
           {"Assets/Res_enus/UI/texxAtlas2D/ui_texx2d_a/b.png", "assets/res/ui/texxatlas2d/ui_texx2d_a/b.png"},
           {"Assets/RP/texxAtlasRP/ui_texx2d_Login", "assets/res/ui/texxatlas2d/ui_texx2d_login"},
           {"Assets/RP/texxAtlasRP/ts_texx2d_Map", "assets/res/ts/texxatlas2d/ts_texx2d_map"},
           {"Assets/RP/texxAtlasRP/other", "assets/rp/texxatlasrp/other"},
           {"Assets/RP/prefabsRP/wnd/Login.prefab", "assets/res/ui/prefabs/wnd/login.prefab"},
           {"Assets/Res/x.txt", "assets/res/x.txt"},
       })
    EXPECT_EQ(XResBranch::FixResBranchPath_BundleFullPath(c.path), c.want) << c.path;
}

TEST_F(ResBranch, BranchBundleNamesAsDefaultNames) {
  struct Case {
    const char* oldName;
    const char* filePath;
    const char* ext;
    bool ok;
    const char* want;
  };
  // The result and the name are separate answers: the .png in an atlas folder returns false, yet
  // its name is still shortened.
  for (const Case& c : std::initializer_list<Case>{
           {"Assets_RP_texxAtlasRP_ui_texx2d_a.jet", "assets/rp/texxatlasrp/ui_texx2d_a/x.spriteatlas",
            ".spriteatlas", true, "ui_texx2d_a.jet"},
           {"assets_rp_texxatlasrp_ui_texx2d_a.jet", "assets/rp/texxatlasrp/ui_texx2d_a/x.png", ".png", false,
            "ui_texx2d_a.jet"},
           {"assets_rp_prefabsrp_wnd_login.jet", "assets/rp/prefabsrp/wnd/login.prefab", ".prefab", true,
            "ui_prefabs_wnd_login.jet"},
           {"ui_a.jet", "assets/res/ui/a.png", ".png", true, "ui_a.jet"},
       }) {
    std::string out;
    EXPECT_EQ(XResBranch::FixResBranchPath_BundleName(out, c.oldName, c.filePath, c.ext, ""), c.ok) << c.filePath;
    EXPECT_EQ(out, c.want) << c.filePath;
  }
  // The head path is cut from the marker's prefix first.
  std::string out;
  // The head is matched without regard to case. Once "head/" is off the file path, the part up to
  // the marker reads "rp/texxatlasrp/", which as "rp_texxatlasrp_" matches the start of the old
  // name and is cut from it.
  XResBranch::FixResBranchPath_BundleName(out, "rp_texxatlasrp_ui_b.jet", "head/rp/texxatlasrp/ui_b/x", ".spriteatlas",
                                          "Head/");
  EXPECT_EQ(out, "ui_b.jet");
}

TEST_F(ResBranch, SpineHooksDoNothingInThePlayer) {
  EXPECT_TRUE(XResBranchSpine::SpineRPIsValidFileExt(".asset"));
  EXPECT_FALSE(XResBranchSpine::SpineRPIsValidFileExt(".png"));
  engine::SkeletonAtlas atlas("a", {{"head", "p", 0, 0, 4, 4, false}, {"arm", "p", 4, 0, 2, 4, true}});
  // Regions come back in the atlas's own order, and a null atlas gives an empty list.
  auto regions = XResBranchSpine::SpineGetRegions(&atlas);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[1].name, "arm");
  EXPECT_TRUE(XResBranchSpine::SpineGetRegions(nullptr).empty());
}

}  // namespace

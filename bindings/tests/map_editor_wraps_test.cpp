// The stage ground records and the chapter-screen tool as the scripts see them: exactly their
// listed members (the tool in the global table), and a script reading and writing ground pieces.
#include <gtest/gtest.h>

#include "bindings/tests/InterfaceWalk.h"
#include "core/script/ScriptStack.h"
#include "engine/GameObject.h"
#include "map/XStageRecords.h"
#include "map/cardxchapterTool.h"

namespace {

using wrapstest::Listed;

// The table lists what each class may offer, and its first path has no Tovrin prefix because that
// class sits in the global table. The name test walks these rows, and the second test runs one
// chunk against a live ground component and tool. That chunk leaves its findings in the globals
// found and replaced, and the C++ side then checks both the texts and the component's own list.
const Listed kListed[] = {
    {"cardxchapterTool", "functions",
     "LineAllItem ShowPos HideAllIcon ShowAllIcon HideAllLine ShowAllLine ShowAllTxt"},
    {"Tovrin.XStageGroundMeta", "functions", "FindGroundDataByIndex AddGroundData"},
    {"Tovrin.XStageGroundMeta", "read-write", "lisGroundData groundName groundOffset groundRect"},
    {"Tovrin.XStageGroundMeta", "read-only", "Count"},
};

struct MapEditorWraps : wrapstest::InterfaceWalk {
  MapEditorWraps() : InterfaceWalk("mapeditorwraps") {}
};

TEST_F(MapEditorWraps, ExactlyTheListedNamesAndIdentityCompares) {
  // Two class paths and no enumeration rows, as the table has them.
  CheckClasses(kListed, 2, 0);
  const char* const paths[] = {"cardxchapterTool", "Tovrin.XStageGroundMeta"};
  CheckComparesByIdentity(paths);
}

TEST_F(MapEditorWraps, ScriptsAddFindAndReplaceGroundPieces) {
  engine::GameObject* go = engine::GameObject::Create("stage");
  auto* meta = go->AddComponent<XStageGroundMeta>();
  auto* tool = go->AddComponent<cardxchapterTool>();
  // The component is pushed through its base pointer, yet the script can call AddGroundData, a
  // member of the derived class.
  script::Push(L, static_cast<engine::Component*>(meta));
  lua_setglobal(L, "ground");
  script::Push(L, static_cast<engine::Component*>(tool));
  lua_setglobal(L, "tool");
  state.DoString(R"(
    ground:AddGroundData("ground_a", Engine.Vector3.New(1, 2, 3))
    local ok, name, pos = ground:FindGroundDataByIndex(0, nil, Engine.Vector3.New(0, 0, 0))
    local miss, noName, zero = ground:FindGroundDataByIndex(5, "x", Engine.Vector3.New(7, 7, 7))
    found = tostring(ok) .. " " .. name .. " " .. pos.y .. " " .. tostring(miss) .. " " .. tostring(noName) .. " " .. zero.x
    ground.lisGroundData = {{groundImageName = "b", groundPosition = Engine.Vector3.New(4, 5, 6)}, {groundImageName = "c"}}
    local list = ground.lisGroundData
    replaced = ground.Count .. " " .. list[1].groundImageName .. " " .. list[1].groundPosition.z .. " " .. list[2].groundImageName
    tool:LineAllItem()
    tool:ShowAllTxt()
  )");
  // Index 0 is the piece just added, so the y of (1, 2, 3) comes back as 2. Index 5 misses, and
  // then the name and position passed in do not survive: "x" comes back as nil and (7, 7, 7) as
  // zero.
  EXPECT_EQ(Global("found"), "true ground_a 2 false nil 0");
  // Assigning the list replaces it, for the piece added earlier would otherwise make the count 3.
  // The pieces may be plain Lua tables, and the second one leaves out its position.
  EXPECT_EQ(Global("replaced"), "2 b 6 c");
  // The script's list[2] is element 1 here, since Lua counts from 1 and the C++ list from 0. The
  // check shows that the assignment reached the component and not just a script copy.
  EXPECT_EQ(meta->lisGroundData[1].groundImageName, "c");
  EXPECT_FALSE(tool->isShow);
}

}  // namespace

// The UI part model the player carries: its ordered key/value list, the clearing of nodes and
// files, and the builder component's work and trash objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "ui/XUIPartObj.h"
#include "ui/XUIPartToPrefab.h"

namespace {

using namespace XUIEditor::UIPart;

// Builds small part trees by hand and checks what reading, clearing and rebuilding leave behind.
// The list tests cover lookups outside the entries and the states an enumerator passes through.
// The file test fills a tree through several containers, then clears it twice, first keeping the
// path and then dropping it. The builder test needs a live world, because a discarded work object
// is only gone after a world step.
XUIPartObjPtr Text(const std::string& s) {
  auto n = std::make_shared<XUIPartObj>();
  n->objType = XUIPartObjType::String;
  n->objStr = s;
  return n;
}

TEST(XUIPartKeyValList, PositionsAndKeysGiveDefaultsOutsideTheList) {
  XUIPartKeyValList<std::string, int> list;
  EXPECT_TRUE(list.Add("a", 1));
  EXPECT_TRUE(list.Add("b", 2));
  // A key already in the list is refused and its first value stays: "a" still reads 1 further
  // down. The refused call does not raise addRefCount either, which is 2 after three calls.
  EXPECT_FALSE(list.Add("a", 9));
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.addRefCount(), 2);
  EXPECT_EQ(list[1], 2);
  EXPECT_EQ(list.GetValueByKey("b"), 2);
  // A missing key reads as the value type's default, so a caller cannot tell it from a stored 0.
  EXPECT_EQ(list.GetValueByKey("z"), 0);
  // Both start with values other than the defaults, so the loop proves that a failed read
  // overwrites them.
  std::string k = "x";
  int v = 7;
  // With two entries, at 0 and 1, these are the nearest positions beyond either end.
  for (long outside : {-1L, 2L}) {
    EXPECT_EQ(list[outside], 0);
    EXPECT_FALSE(list.GetKeyValueAt(outside, k, v));
    EXPECT_EQ(k, "");
    EXPECT_EQ(v, 0);
  }
  EXPECT_TRUE(list.GetKeyValueAt(0, k, v));
  EXPECT_EQ(k, "a");
  EXPECT_EQ(v, 1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.addRefCount(), 0);
  // Clear forgets the keys too, so the "a" refused as a duplicate above is accepted again.
  EXPECT_TRUE(list.Add("a", 3));
}

TEST(XUIPartKeyValList, TheEnumeratorWalksInOrderAndRefusesMisuse) {
  XUIPartKeyValList<std::string, int> list;
  // Insertion order differs from key order here, so a list that sorted its keys would fail.
  list.Add("b", 2);
  list.Add("a", 1);
  auto e = list.GetEnumerator();
  // The enumerator starts before the first entry, so Current needs a successful MoveNext first;
  // past the end it throws the same error.
  EXPECT_THROW(e.Current(), InvalidOperationError);
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current(), std::make_pair(std::string("b"), 2));
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current().first, "a");
  EXPECT_FALSE(e.MoveNext());
  EXPECT_THROW(e.Current(), InvalidOperationError);
  e.Reset();
  EXPECT_TRUE(e.MoveNext());
  e.Dispose();
  // Disposal is final and has its own error type, unlike a bad position, which Reset can undo.
  EXPECT_THROW(e.MoveNext(), ObjectDisposedError);
  EXPECT_THROW(e.Current(), ObjectDisposedError);
}

TEST(XUIPartObj, ClearingEmptiesTheWholeTreeAndFilesKeepTheirPathOnRequest) {
  auto file = std::make_shared<XUIPartFile>();
  file->objType = XUIPartObjType::Object;
  file->objDict.Add("_k", Text("7"));
  file->objDict.Add(std::string(XUIPartAttrTypeName(XUIPartAttrType::labelText)), Text("hello"));
  auto child = std::make_shared<XUIPartObj>();
  auto grandchild = Text("deep");
  // The grandchild hangs in objList while its parent hangs in childObjs, so clearing must follow
  // both to reach it.
  child->objList.push_back(grandchild);
  file->childObjs.Add("c", child);
  auto group = std::make_shared<XUIPartObj>();
  group->childObjs.Add("g", Text("member"));
  file->partFileGroup.partsSortByGroups.Add("grp", group);
  file->partFileGridNine.imgGridNineList.Add("img", Text("9"));
  file->partFileKeyMaker.keyIntCurMaxVal = 12;
  file->partFileKeyMaker.keyIntSlots[3] = true;
  file->partFilePath = "ui/a.uipart";
  file->partFileName = "a";
  file->partFileVersion = "1";
  file->partFileType = XUIPartType::uipart;
  file->partFileStretch = XUIStretch::FitFull;
  file->partFileWH = {640, 480};

  EXPECT_EQ(file->GetPartKey(), "7");
  EXPECT_EQ(file->GetStrByKey(XUIPartAttrType::labelText), "hello");
  EXPECT_EQ(file->GetStrByKey("missing"), std::nullopt);
  EXPECT_EQ(XUIPartAttrTypeName(XUIPartAttrType::partButtonCover), "partButtonCover");
  // Pins the number itself: an entry inserted earlier in the enum would shift it.
  EXPECT_EQ(static_cast<int>(XUIPartAttrType::partButtonCover), 81);

  file->ClearUIPartFile(false);
  EXPECT_EQ(file->objDict.Count(), 0u);
  EXPECT_EQ(file->childObjs.Count(), 0u);
  EXPECT_TRUE(child->objList.empty());
  // The test holds its own pointers to the nodes, so it sees that they were emptied and not merely
  // detached.
  EXPECT_EQ(grandchild->objStr, "");
  EXPECT_EQ(group->childObjs.Count(), 0u);
  EXPECT_EQ(file->partFileGroup.partsSortByGroups.Count(), 0u);
  EXPECT_EQ(file->partFileGridNine.imgGridNineList.Count(), 0u);
  EXPECT_EQ(file->partFileKeyMaker.keyIntCurMaxVal, 0);
  EXPECT_TRUE(file->partFileKeyMaker.keyIntSlots.empty());
  EXPECT_EQ(file->partFilePath, "ui/a.uipart");
  EXPECT_EQ(file->partFileVersion, "");
  EXPECT_EQ(file->partFileType, XUIPartType::none);
  EXPECT_EQ(file->partFileStretch, XUIStretch::None);
  EXPECT_EQ(file->partFileWH, engine::Vector2(0, 0));
  file->ClearUIPartFile(true);
  EXPECT_EQ(file->partFilePath, "");
  EXPECT_EQ(file->partFileName, "");
}

TEST(XUIPartToPrefab, TheBuilderKeepsItsTrashAndAFreshWorkObject) {
  engine::World world;
  XUIPartToPrefab* builder = XUIPartToPrefab::Instance();
  EXPECT_EQ(builder->gameObject()->name(), "XUIPartToMotorPrefab");
  EXPECT_EQ(XUIPartToPrefab::Instance(), builder);
  engine::Transform* trash = builder->trashTrans();
  engine::Transform* work = builder->workTrans();
  EXPECT_FALSE(trash->gameObject()->activeSelf());
  EXPECT_EQ(builder->trashTrans(), trash);
  EXPECT_EQ(builder->workTrans(), work);
  EXPECT_TRUE(builder->BuildPrefabsFromUIParts());

  engine::Ref<engine::GameObject> oldWork(work->gameObject());
  builder->ClearInstance();
  // ClearInstance only moves the old object under the trash, so its parent can still be read here.
  // The step below destroys it, after which work dangles and only the Ref may be asked.
  EXPECT_EQ(work->parent(), trash);
  world.Step(0.1);
  EXPECT_FALSE(oldWork);
  engine::Transform* fresh = builder->workTrans();
  EXPECT_EQ(fresh->parent(), builder->transform());
  EXPECT_TRUE(fresh->gameObject()->activeSelf());

  auto settings = std::make_shared<XUIPartFile>();
  settings->partFilePath = "s";
  settings->partFileVersion = "2";
  builder->uiSettingsFile_new = settings;
  builder->ClearPartFiles();
  EXPECT_EQ(builder->uiSettingsFile_new, nullptr);
  // The builder has dropped its pointer, but the test's own one shows that the file was cleared as
  // well, with its path kept.
  EXPECT_EQ(settings->partFileVersion, "");
  EXPECT_EQ(settings->partFilePath, "s");
  ASSERT_TRUE(builder->uiPartFiles_old.has_value());
  EXPECT_EQ(builder->uiPartFiles_new->Count(), 0u);
  EXPECT_EQ(XUIPartUtility::FindCurSceneRootTrans(""), nullptr);
}

}  // namespace

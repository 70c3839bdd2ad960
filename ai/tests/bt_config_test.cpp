// Behaviour-tree configurations: loading through the resource interface, every refusal with its
// error lines, shared sub-trees and cycles, configurations shared by bundle path, and the pool.
#include <gtest/gtest.h>

#include "ai/XBehavTreeConfig.h"
#include "ai/tests/bt_fixture.h"

namespace {

using bt_test::Config;
using bt_test::Json;
using bt_test::Node;

// Drives XBehavTreeConfig from a JSON text asset to finished trees: the text is decoded into a
// configuration kept under its bundle path, trees are built from that, and returned trees wait in
// a pool for the same path. The table of refusals compares complete lists of error lines, so
// wording and order both count. Linking is tested on trees built straight from text, while sharing
// and pooling go through a store, where assetLoadCount tells whether an asset was read again.
struct BehavTreeConfig : bt_test::BehavTreeWorld {
  // The error lines of one load and build from the asset "<path>.json".
  std::vector<std::string> Refusal(const std::string& text) {
    // Each case reuses the name bad.json. WriteAsset clears the loaded bundle, so the load below
    // reads this text and not the previous case's; the store is new for the same reason, as
    // configurations are kept by bundle path.
    WriteAsset("bad.json", text);
    engine::LogCapture log;
    XBehavTreeConfig store;
    EXPECT_FALSE(store.LoadBehavTreeFromConfig("bt/bad", "bad.json"));
    // Two outcomes are allowed after a refusal: nothing was kept, or a configuration that decoded
    // but gave no tree stays in the list and is found by its bundle path, whatever the file name.
    EXPECT_TRUE(store.btConfigList.empty() || store.FindBehavTreeConfig("bt/bad", ""));
    return log.Texts(engine::LogType::Error);
  }
  const std::string kSelector = Node(1, "XBTSelector", {}, {2}).dump();
};

TEST_F(BehavTreeConfig, EveryRefusalSaysWhy) {
  using Lines = std::vector<std::string>;
  const std::string failed = "bt tree create failed | bt/bad";
  const std::string decode = "LoadBehavTreeConfig assetText json decode failed | bt/bad";
  struct Case {
    const char* what;
    std::string text;
    Lines lines;
  };
  // Errors run from the cause outwards. For the missing child 9 the lines name 9, then the records
  // 3, 2 and 1 that lead to it, then 3 again, and last the failed build. A cycle names the id met
  // a second time, 2 for the chain 1, 2, 3, 2. In the wait case nothing links to node 2 and it is
  // still refused, so type arguments are checked on unlinked records too. Id 0 is taken by the
  // root.
  const std::vector<Case> cases = {
      {"empty text",
       "",
       {"LoadBehavTreeConfig assetText empty | bt/bad", "json config lost | bt/bad", failed}},
      {"not json", "{tree", {decode, "json config lost | bt/bad", failed}},
      {"no tree", R"({"trees": {}})", {decode, "json config lost | bt/bad", failed}},
      {"a string of childs",
       R"({"tree": {"treeChilds": "1"}})",
       {decode, "json config lost | bt/bad", failed}},
      {"a fraction as id",
       R"({"tree": {"treeNodes": [{"id": 1.5}]}})",
       {decode, "json config lost | bt/bad", failed}},
      {"an id past int32",
       R"({"tree": {"treeNodes": [{"id": 4294967296}]}})",
       {decode, "json config lost | bt/bad", failed}},
      {"a number as type argument",
       R"({"tree": {"treeNodes": [{"typeArgs": [5]}]}})",
       {decode, "json config lost | bt/bad", failed}},
      {"no root children", Config("t", {}, {}), {"Tree first node wrong | t", failed}},
      {"a sequence first",
       Config("t", {1, 2}, {Node(1, "XBTSequence"), Node(2, "XBTSelector")}),
       {"Tree first node wrong | t", failed}},
      {"two records with one id",
       Config("t", {1}, {Node(1, "XBTSelector"), Node(1, "XBTSequence")}),
       {"node id duplicate | 1 | t", failed}},
      {"a record with the root's id",
       Config("t", {1}, {Node(0, "XBTSelector")}),
       {"node id duplicate | 0 | t", failed}},
      {"a type name in another case",
       Config("t", {1}, {Node(1, "xbtselector")}),
       {"node create failed | xbtselector | 1 | t", failed}},
      {"a repeat count that is no integer",
       Config("t", {1}, {Node(1, "XBTSelector", {}, {2}), Node(2, "XBTRepeat", {"3x"})}),
       {"node type args wrong | 2 | t", failed}},
      {"a wait past int32",
       Config("t", {1}, {Node(1, "XBTSelector"), Node(2, "XBTTaskWait", {"99999999999"})}),
       {"node type args wrong | 2 | t", failed}},
      {"a missing child, two levels down",
       Config("t", {1},
              {Node(1, "XBTSelector", {}, {2}), Node(2, "XBTSequence", {}, {3}),
               Node(3, "XBTSequence", {}, {9})}),
       {"node id not find | 9 | t", "Apply BTNodeChilds | 3 | t", "Apply BTNodeChilds | 2 | t",
        "Apply BTNodeChilds | 1 | t", "Apply BTNodeChilds | 3 | t", failed}},
      {"a missing root child",
       Config("t", {4}, {}),
       {"node id not find | 4 | t", "Apply BTNodeChilds | 0 | t", failed}},
      {"a cycle of children",
       Config("t", {1},
              {Node(1, "XBTSelector", {}, {2}), Node(2, "XBTSequence", {}, {3}),
               Node(3, "XBTSequence", {}, {2})}),
       {"node link cycle | 2 | t", "Apply BTNodeChilds | 3 | t", "Apply BTNodeChilds | 2 | t",
        "Apply BTNodeChilds | 1 | t", "Apply BTNodeChilds | 3 | t", failed}},
      {"a condition naming its owner",
       Config("t", {1}, {Node(1, "XBTSelector", {}, {}, {1})}),
       {"node link cycle | 1 | t", "Apply BTNodeChilds | 1 | t", "Apply BTNodeChilds | 1 | t", failed}},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.text), c.lines) << c.what;

  // A missing asset is tried on the loading call alone, so the lines about the lost configuration
  // and the failed tree, which belong to the building call, are absent.
  engine::LogCapture log;
  XBehavTreeConfig store;
  EXPECT_FALSE(store.LoadBehavTreeConfig("bt/none", "missing.json"));
  EXPECT_EQ(log.Texts(engine::LogType::Error), Lines({"LoadBehavTreeConfig assetText nil | bt/none"}));
}

TEST_F(BehavTreeConfig, AChainPastTheDepthCapIsRefused) {
  std::vector<Json> nodes = {Node(1, "XBTSelector", {}, {2})};
  // Ids 1 to depth form one chain, 5 nodes past the cap: the loop gives each id from 2 to depth -
  // 1 the next id as its only child, and a task ends it.
  const int32_t depth = XBehavTreeNode::btNodeDepthMax + 5;
  for (int32_t id = 2; id < depth; ++id) nodes.push_back(Node(id, "XBTSequence", {}, {id + 1}));
  nodes.push_back(Node(depth, "XBTTaskLuaRet", {"a"}));
  engine::LogCapture log;
  EXPECT_FALSE(Build(Config("deep", {1}, nodes)));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "node link too deep | "));

  // Cuts the chain down to ids 1 to cap - 1. The last one kept already names the cap as its child,
  // so the new task must take exactly that id or the link would lead nowhere.
  nodes.resize(static_cast<size_t>(XBehavTreeNode::btNodeDepthMax) - 1);
  nodes.push_back(Node(XBehavTreeNode::btNodeDepthMax, "XBTTaskLuaRet", {"a"}));
  EXPECT_TRUE(Build(Config("deep", {1}, nodes)));  // just within the cap
}

// A sub-tree under two parents is linked once: its own lists are not appended again, and it keeps
// the last parent. Records no chain reaches stay unlinked.
TEST_F(BehavTreeConfig, ASharedSubTreeIsLinkedOnce) {
  auto tree = Build(Config(
      "diamond", {1},
      {Node(1, "XBTSelector", {}, {2, 3}), Node(2, "XBTSequence", {}, {4}), Node(3, "XBTSequence", {}, {4}),
       Node(4, "XBTSequence", {}, {5, 6}, {7}), Node(5, "XBTTaskLuaRet", {"a"}),
       Node(6, "XBTTaskLuaRet", {"a"}), Node(7, "XBTIsLuaOk", {"ok"}), Node(8, "XBTTaskLuaRet", {"never"})}));
  ASSERT_TRUE(tree);
  XBehavTreeNode* shared = tree->FindBehavTreeNode(4);
  EXPECT_EQ(shared->childNodes.size(), 2u);
  EXPECT_EQ(shared->childConds.size(), 1u);
  EXPECT_EQ(shared->parentNode, tree->FindBehavTreeNode(3));
  EXPECT_EQ(tree->FindBehavTreeNode(2)->childNodes, std::vector<XBehavTreeNode*>({shared}));
  EXPECT_EQ(tree->FindBehavTreeNode(7)->parentNode, shared);
  EXPECT_EQ(tree->FindBehavTreeNode(8)->parentNode, nullptr);
  // Eight records plus the root; node 8 counts although nothing links to it.
  EXPECT_EQ(tree->NodeCount(), 9);
  EXPECT_EQ(tree->treeName, "diamond");
  EXPECT_EQ(tree->treeVersion, 1);

  // The agent table offers only functions that have an answer, so both are set before the first
  // step. Four steps ask ok four times; a condition appended twice to node 4 would show as extra
  // calls.
  Answer("ok", "true");
  Answer("a", "2");
  for (int i = 0; i < 4; ++i) tree->DoTreeStepUpdate(*meta);
  EXPECT_EQ(Calls(), "ok ok a ok ok a");
}

TEST_F(BehavTreeConfig, ConfigurationsAreSharedByBundlePath) {
  WriteAsset("one.json", Config("one", {1}, {Node(1, "XBTSelector")}));
  WriteAsset("two.json", Config("two", {1}, {Node(1, "XBTSelector")}));
  XBehavTreeConfig store;
  auto first = store.LoadBehavTreeFromConfig("bt/path", "one.json");
  auto second = store.LoadBehavTreeFromConfig("bt/path", "two.json");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->treeName, "one");  // the second file name was never read
  EXPECT_EQ(store.assetLoadCount, 1);
  EXPECT_NE(first, second);
  EXPECT_TRUE(store.FindBehavTreeConfig("bt/path", "whatever"));
  EXPECT_FALSE(store.FindBehavTreeConfig("bt/other", "one.json"));

  // A failed configuration is not kept: the next request reads again.
  EXPECT_FALSE(store.LoadBehavTreeConfig("bt/late", "late.json"));
  WriteAsset("late.json", Config("late", {1}, {Node(1, "XBTSelector")}));
  EXPECT_TRUE(store.LoadBehavTreeConfig("bt/late", "late.json"));
  // One read for one.json, one for the failed late.json and one for its retry: failed reads count
  // too.
  EXPECT_EQ(store.assetLoadCount, 3);
}

TEST_F(BehavTreeConfig, ThePoolHandsOutTheLastReturnedTreeFirst) {
  WriteAsset("pool.json", Config("pool", {1}, {Node(1, "XBTSelector")}));
  XBehavTreeConfig store;
  auto a = store.BehavTreeTakeFromCache("bt/pool", "pool.json");
  auto b = store.BehavTreeTakeFromCache("bt/pool", "pool.json");
  ASSERT_TRUE(a && b);
  store.BehavTreeReturnToCache(a, "bt/pool");
  store.BehavTreeReturnToCache(b, "bt/pool");
  store.BehavTreeReturnToCache(b, "bt/pool");  // already pooled: ignored
  store.BehavTreeReturnToCache(nullptr, "bt/pool");
  // Four returns leave two entries, as the repeated b and the null add nothing. A tree listed
  // twice could be handed to two agents at once.
  EXPECT_EQ(store.btTreeCacheList["bt/pool"].size(), 2u);
  EXPECT_EQ(store.BehavTreeTakeFromCache("bt/pool", "pool.json"), b);
  EXPECT_EQ(store.BehavTreeTakeFromCache("bt/pool", "pool.json"), a);

  // A tree destroyed while pooled is never handed out; a cleared pool builds anew from the kept
  // configuration.
  store.BehavTreeReturnToCache(a, "bt/pool");
  a->Destroy();
  auto fresh = store.BehavTreeTakeFromCache("bt/pool", "pool.json");
  // The test still holds a, so its address cannot be reused by a new tree and the comparison is
  // reliable.
  EXPECT_NE(fresh, a);
  EXPECT_FALSE(fresh->IsDestroyed());
  store.BehavTreeReturnToCache(fresh, "bt/pool");
  // Clearing also destroys the trees it drops, but btConfigList is emptied only by Destroy at the
  // end.
  store.ClearBehavTreePool();
  EXPECT_TRUE(fresh->IsDestroyed());
  auto rebuilt = store.BehavTreeTakeFromCache("bt/pool", "pool.json");
  EXPECT_NE(rebuilt, fresh);
  EXPECT_EQ(store.assetLoadCount, 1);
  store.Destroy();
  EXPECT_TRUE(store.btConfigList.empty());
}

}  // namespace

/*
 * Checks a dictionary that keeps a list of pairs together with maps from key to position and
 * value, plus a capped id counter and a small multi-purpose pair type. Loading keeps duplicate and
 * null-key pairs in the list but leaves them out of the maps, so positions and entry counts can
 * differ. The central rule is that after an edit the maps equal what reloading the list would
 * build; ExpectSameAsReload tests this, after chosen edits and after each random one.
 */
#include "foundation/XKeyValDict.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "engine/Log.h"
#include "foundation/XKVPair.h"
#include "foundation/XKeyMaxID.h"

namespace {

using Dict = XKeyValDict<std::string, int>;
using Pair = Dict::XKeyValDictPair;

Dict Loaded(std::vector<Pair> pairs) {
  Dict dict;
  dict.LoadPairs(std::move(pairs));
  return dict;
}

// The maps must always equal what a reload of the pair list builds.
void ExpectSameAsReload(const Dict& dict) {
  // Reloading a list with duplicates logs errors again; they are expected here, so they are
  // captured.
  engine::LogCapture quiet;
  Dict reloaded = Loaded(dict.GetPairs());
  // Equal counts matter as much as the loop: the loop proves that the reloaded keys are present,
  // and the count rules out extra ones.
  ASSERT_EQ(dict.Count(), reloaded.Count());
  for (const auto& [k, v] : reloaded) {
    EXPECT_EQ(dict.FindIndexByKey(k), reloaded.FindIndexByKey(k)) << k;
    EXPECT_EQ(dict[k], v) << k;
  }
}

TEST(XKeyValDict, LoadSkipsDuplicatesWithAnError) {
  engine::LogCapture capture;
  Dict dict = Loaded({{"a", 1}, {"b", 2}, {"a", 3}});
  EXPECT_EQ(capture.Texts(engine::LogType::Error), std::vector<std::string>{"[XKeyValDict] key is duplicate"});
  EXPECT_EQ(dict.Count(), 2);
  // The second "a" stays in the list as a skipped pair, so there are three pairs but two entries.
  EXPECT_EQ(dict.PairCount(), 3);
  EXPECT_EQ(dict.FindIndexByKey("b"), 1);
  EXPECT_EQ(dict.GetValByKey("a"), 1);
}

TEST(XKeyValDict, NullKeysAreSkipped) {
  engine::LogCapture capture;
  XKeyValDict<std::shared_ptr<int>, int> dict;
  auto key = std::make_shared<int>(1);
  dict.LoadPairs({{nullptr, 5}, {key, 6}});
  EXPECT_TRUE(capture.Contains(engine::LogType::Error, "[XKeyValDict] key is null"));
  EXPECT_EQ(dict.Count(), 1);
  // The skipped null pair still occupies position 0, so the live key sits at 1 until RemoveAt(0)
  // shifts it down.
  EXPECT_EQ(dict.FindIndexByKey(key), 1);
  EXPECT_FALSE(dict.SetValAt(0, 9));
  dict.RemoveAt(0);
  EXPECT_EQ(dict.FindIndexByKey(key), 0);
  EXPECT_EQ(dict.GetValByKey(key), 6);
}

TEST(XKeyValDict, SkippedPairsNeverCorruptTheIndex) {
  engine::LogCapture quiet;
  Dict dict = Loaded({{"a", 1}, {"b", 2}, {"a", 3}, {"c", 4}});
  EXPECT_FALSE(dict.SetValAt(2, 30));  // a skipped pair is no entry
  EXPECT_EQ(dict.GetValByKey("a"), 1);
  // Reading by position looks at the pair list, so the skipped pair shows its own value 3 although
  // the key "a" answers 1.
  EXPECT_EQ(dict.GetValAt(2), 3);
  EXPECT_TRUE(dict.SetValAt(3, 40));  // live pair beyond Count() but inside the list
  EXPECT_EQ(dict["c"], 40);
  ExpectSameAsReload(dict);

  dict.RemoveAt(2);  // drops the skipped pair only
  EXPECT_EQ(dict.GetValByKey("a"), 1);
  // "c" moves from 3 to 2, so the stored positions after the removed pair have to be lowered.
  EXPECT_EQ(dict.FindIndexByKey("c"), 2);
  ExpectSameAsReload(dict);

  Dict again = Loaded({{"a", 1}, {"b", 2}, {"a", 3}});
  again.RemoveAt(0);  // the live "a" goes: the next "a" pair takes over
  EXPECT_EQ(again.FindIndexByKey("a"), 1);
  EXPECT_EQ(again["a"], 3);
  ExpectSameAsReload(again);
}

TEST(XKeyValDict, RandomEditsKeepMapsEqualToReload) {
  engine::LogCapture quiet;
  std::mt19937 rng(7);
  Dict dict;
  std::vector<Pair> pairs;
  // Forty pairs share eight letters, so at least 32 of them are skipped duplicates.
  for (int i = 0; i < 40; ++i) pairs.emplace_back(std::string(1, static_cast<char>('a' + rng() % 8)), i);
  dict.LoadPairs(pairs);
  for (int step = 0; step < 300; ++step) {
    // Ranges from -1 to PairCount(), so positions just outside both ends are tried as well.
    int32_t at = static_cast<int32_t>(rng() % (dict.PairCount() + 2)) - 1;
    // Draws from ten letters while the load used eight, so "i" and "j" start out absent and
    // exercise adding new keys and removing missing ones.
    std::string key(1, static_cast<char>('a' + rng() % 10));
    switch (rng() % 4) {
      case 0: dict.RemoveAt(at); break;
      case 1: dict.SetValAt(at, step); break;
      case 2: dict.AddKeyVal(key, step); break;
      case 3: dict.RemoveByKey(key); break;
    }
    ExpectSameAsReload(dict);
  }
}

TEST(XKeyValDict, DictionaryOperations) {
  Dict dict;
  dict.Add("a", 1);
  dict.Add("a", 2);  // ignored
  dict.Add({"b", 2});
  dict.Set("zz", 5);  // absent key: not added
  EXPECT_EQ(dict.Count(), 2);
  EXPECT_THROW(dict["zz"], std::out_of_range);
  dict.Set("a", 10);
  EXPECT_EQ(dict.GetValAt(0), 10);
  // Removing by pair needs the value to match too, so 11 leaves the entry in place.
  EXPECT_FALSE(dict.Remove(std::pair<std::string, int>{"a", 11}));
  EXPECT_TRUE(dict.Contains({"a", 10}));
  EXPECT_TRUE(dict.Remove(std::pair<std::string, int>{"a", 10}));
  EXPECT_EQ(dict.FindIndexByKey("b"), 0);

  std::vector<std::pair<std::string, int>> out(2);
  // Starting at 2 in a vector of two leaves no space for the one entry, and the call must write
  // nothing rather than part of it.
  dict.CopyTo(out, 2);  // no room: nothing
  EXPECT_EQ(out[1].first, "");
  dict.CopyTo(out, 1);
  EXPECT_EQ(out[1], (std::pair<std::string, int>{"b", 2}));
  dict.CopyTo({}, 0);
  dict.Clear();
  EXPECT_EQ(dict.PairCount(), 0);
}

TEST(XKeyValDict, ContainsTreatsNullValuesAsAbsent) {
  XKeyValDict<int, std::shared_ptr<int>> dict;
  dict.AddKeyVal(1, nullptr);
  // The key exists and the values are equal, yet a null value counts as no entry; Remove by pair
  // follows the same rule and leaves the count at 1.
  EXPECT_FALSE(dict.Contains({1, nullptr}));
  EXPECT_FALSE(dict.Remove(std::pair<int, std::shared_ptr<int>>{1, nullptr}));
  EXPECT_EQ(dict.Count(), 1);
}

TEST(XKeyMaxID, CountsUpToTheLimit) {
  engine::LogCapture capture;
  int32_t maxId = 0;
  XKeyMaxID::ResetKeyMaxId(maxId, 5);
  EXPECT_EQ(XKeyMaxID::NewKeyID(maxId), 6);
  XKeyMaxID::ResetKeyMaxId(maxId, 0x7FFFFFFC);
  EXPECT_EQ(XKeyMaxID::NewKeyID(maxId), 0x7FFFFFFD);
  EXPECT_TRUE(capture.Lines().empty());
  // The step to 0x7FFFFFFE is still stored in the counter, but the caller gets -1 and an error is
  // logged. Two more calls raise it once and then hold it at the int32 maximum.
  EXPECT_EQ(XKeyMaxID::NewKeyID(maxId), -1);
  EXPECT_EQ(maxId, 0x7FFFFFFE);
  EXPECT_EQ(capture.Texts(engine::LogType::Error), std::vector<std::string>{"New MaxId hit maxValue"});
  XKeyMaxID::NewKeyID(maxId);
  XKeyMaxID::NewKeyID(maxId);
  EXPECT_EQ(maxId, 0x7FFFFFFF);  // stops, never overflows
}

TEST(XKVPair, ConstructorsSetOnlyTheirFields) {
  XKVPair named(3, "three");
  EXPECT_EQ(named.id, 3);
  EXPECT_EQ(named.name, "three");
  // In C++ a text literal converts to bool more readily than to std::string, so this guards
  // against "three" ending up in the flag.
  EXPECT_FALSE(named.boolean);
  XKVPair flag(4, true);
  EXPECT_TRUE(flag.boolean);
  EXPECT_EQ(flag.name, "");
  XKVPair layer("UIWnd", XSortingLayer::UIWnd);
  // The numeric values of the layers are fixed here, so inserting a layer in the middle of the
  // enum would show up.
  EXPECT_EQ(static_cast<int>(layer.sortingLayer), 16);
  XKVPair typed("int", typeid(int));
  EXPECT_EQ(typed.type, &typeid(int));
  EXPECT_EQ(XKVPair{}.sortingLayer, XSortingLayer::Undefined);
  EXPECT_EQ(static_cast<int>(XSortingLayer::UITouch), 22);
  EXPECT_EQ(static_cast<int>(XSortingLayer::MapHud), 13);
}

}  // namespace

/*
 * Checks a list of key-value pairs that keeps insertion order and also finds values by key,
 * including a form that numbers its own keys. Removing an entry shifts the later positions, and
 * the key index must follow. Hand-written cases fix the answers for bad positions, null values and
 * enumeration during changes. A long random run then compares the list with a plain vector, and
 * the last test watches when removed values are released.
 */
#include "foundation/XKeyValueList.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using TextList = XKeyValueList<std::string, int>;

TextList Abc() {
  TextList list;
  list.Add("a", 1);
  list.Add("b", 2);
  list.Add("c", 3);
  return list;
}

TEST(XKeyValueList, AddKeepsOrderAndRefusesPresentKey) {
  TextList list = Abc();
  EXPECT_FALSE(list.Add("b", 20));
  // Counts accepted adds only: the refused "b" does not raise it, removals do not lower it, and
  // Clear sets it back to 0.
  EXPECT_EQ(list.AddRefCount(), 3);
  EXPECT_EQ(list.GetValueByKey("b"), 2);
  list.Remove("a");
  EXPECT_EQ(list.AddRefCount(), 3);
  EXPECT_EQ(list.Count(), 2);
  list.Clear();
  EXPECT_EQ(list.AddRefCount(), 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST(XKeyValueList, RemoveAtShiftsTheIndex) {
  TextList list = Abc();
  list.RemoveAt(0);
  EXPECT_EQ(list.FindIndex("a"), -1);
  EXPECT_EQ(list.FindIndex("b"), 0);
  EXPECT_EQ(list.FindIndex("c"), 1);
  EXPECT_EQ(list.GetKeyList(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(list.GetValueList(), (std::vector<int>{2, 3}));
  // A string_view is accepted for a std::string key, so the lookup works across text types.
  EXPECT_TRUE(list.Remove(std::string_view("c")));
  EXPECT_FALSE(list.Remove("c"));
  EXPECT_EQ(list.FindIndex("b"), 0);
}

TEST(XKeyValueList, BadPositionsGiveDefaultsAndChangeNothing) {
  TextList list = Abc();
  list.RemoveAt(-1);
  list.RemoveAt(list.Count());
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetValueAt(3), 0);
  EXPECT_EQ(list.GetKeyAt(-1), "");
  std::string k = "x";
  int v = 9;
  // On failure both outputs are overwritten with defaults, so the old "x" and 9 do not survive.
  // Callers must not rely on them staying unchanged.
  EXPECT_FALSE(list.GetKeyValueAt(3, k, v));
  EXPECT_EQ(k, "");
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(list.GetKeyValueAt(2, k, v));
  EXPECT_EQ(k, "c");
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(list.TryGetValue("zz", v));
  EXPECT_EQ(v, 0);
  // The index operator throws on a bad position, unlike GetValueAt, which returns a default.
  EXPECT_THROW(list[3], std::out_of_range);
  EXPECT_EQ(list[1], 2);
}

TEST(XKeyValueList, TakeLeavesNullValuesButTakeByKeyRemovesThem) {
  XKeyValueList<int32_t, std::shared_ptr<int>> list;
  list.Add(7, nullptr);
  list.Add(8, std::make_shared<int>(80));
  // A null value is treated as nothing to take, so the entry stays in the list.
  EXPECT_EQ(list.TakeValueAt(0), nullptr);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(*list.TakeValueAt(1), 80);
  EXPECT_EQ(list.Count(), 1);
  // Null comes back whether the key held null or was missing, so only the count shows that the
  // entry was removed.
  EXPECT_EQ(list.TakeValueByKey(7), nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.TakeValueByKey(7), nullptr);

  TextList numbers = Abc();  // plain numbers always count as present
  numbers.Add("zero", 0);
  EXPECT_EQ(numbers.TakeValueAt(3), 0);
  EXPECT_EQ(numbers.Count(), 3);
}

TEST(XKeyValueList, NumberedFormHandsOutKeysFromOne) {
  XKeyValueList<std::string> list;
  EXPECT_EQ(list.Add("x"), 1);
  EXPECT_EQ(list.Add("y"), 2);
  EXPECT_EQ(list.Add("z"), 3);
  list.Remove(2);
  // Key 2 is free again but is not reused, because the next key comes from the number of adds so
  // far and not from the current size.
  EXPECT_EQ(list.Add("w"), 4);
  list.Clear();
  EXPECT_EQ(list.Add("v"), 1);
}

TEST(XKeyValueList, NumberedFormNeverReturnsAKeyItDidNotAdd) {
  XKeyValueList<std::string> list;
  list.Add(2, "explicit two");
  list.Add(3, "explicit three");  // AddRefCount is 2: the next computed key, 3, is taken
  int32_t key = list.Add("numbered");
  // Two adds suggest key 3, which is taken, so the list moves on to the next free number instead
  // of returning a key that belongs to another value.
  EXPECT_EQ(key, 4);
  EXPECT_EQ(list.GetValueByKey(key), "numbered");
  EXPECT_EQ(list.GetValueByKey(3), "explicit three");
  EXPECT_EQ(list.Count(), 3);
}

TEST(XKeyValueList, EnumeratorProtocol) {
  TextList list = Abc();
  auto e = list.GetEnumerator();
  // The enumerator starts before the first pair, so the checked read throws until MoveNext has
  // been called.
  EXPECT_THROW(e.CurrentChecked(), std::logic_error);
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current(), (std::pair<std::string, int>{"a", 1}));
  list.RemoveAt(0);  // "b" moves into position 0, which the enumerator has passed
  ASSERT_TRUE(e.MoveNext());
  // The enumerator holds a position in the live list. After the removal position 1 is "c", and "b"
  // is never visited.
  EXPECT_EQ(e.CurrentChecked().first, "c");
  EXPECT_FALSE(e.MoveNext());
  EXPECT_THROW(e.CurrentChecked(), std::logic_error);
  list.Add("d", 4);
  EXPECT_FALSE(e.MoveNext());  // stays finished until reset
  e.Reset();
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current().first, "b");
  e.Dispose();
  EXPECT_THROW(e.MoveNext(), XObjectDisposedError);
  EXPECT_THROW(e.Reset(), XObjectDisposedError);
  EXPECT_THROW(e.CurrentChecked(), XObjectDisposedError);
  // The unchecked read still gives the last pair after Dispose, while the checked one throws.
  EXPECT_EQ(e.Current().first, "b");
}

// Removals from the front, the back and the middle, with additions between, against a plain
// vector of pairs: order, positions, keyed lookups and both views stay those of the vector.
TEST(XKeyValueList, RemovalsAnywhereKeepOrderAndPositions) {
  TextList list;
  std::vector<std::pair<std::string, int>> model;
  std::mt19937 random(7);
  // Supplies both the key and the value, so no key repeats and each Add must succeed.
  int next = 0;
  auto check = [&](int step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(list.Count(), static_cast<int32_t>(model.size()));
    std::vector<std::string> keys;
    std::vector<int> values;
    for (int32_t i = 0; i < list.Count(); ++i) {
      ASSERT_EQ(list.GetKeyAt(i), model[i].first);
      ASSERT_EQ(list[i], model[i].second);
      // Checks the index for each key after each step, because a wrong offset may affect only the
      // entries on one side of a removal.
      ASSERT_EQ(list.FindIndex(model[i].first), i);
      keys.push_back(model[i].first);
      values.push_back(model[i].second);
    }
    ASSERT_EQ(list.GetKeyList(), keys);
    ASSERT_EQ(list.GetValueList(), values);
  };
  for (int step = 0; step < 3000; ++step) {
    // Values 0 to 2 add, 3 and 4 remove near the front, 5 removes the last entry, and 6 and 7
    // remove anywhere, 7 by key. Removals outnumber additions five to three, which tends to keep
    // the list short.
    const unsigned op = random() % 8;
    if (op < 3 || model.empty()) {
      const std::string key = "k" + std::to_string(next);
      ASSERT_TRUE(list.Add(key, next++));
      model.emplace_back(key, next - 1);
    } else {
      // Front, back, or anywhere.
      size_t at = random() % model.size();
      if (op < 5) at = random() % std::min<size_t>(3, model.size());
      if (op == 5) at = model.size() - 1;
      if (op == 7) {
        ASSERT_TRUE(list.Remove(model[at].first));
      } else {
        list.RemoveAt(static_cast<int32_t>(at));
      }
      // Must come before the erase, which would put another pair at this position of the model.
      EXPECT_FALSE(list.ContainsKey(model[at].first));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    }
    check(step);
  }
  while (!model.empty()) {  // emptied from the front
    list.RemoveAt(0);
    model.erase(model.begin());
    check(-1);
  }
}

// A removed value is released at once, once the list is whole again, and no spare slot keeps one.
TEST(XKeyValueList, RemovedValueIsReleasedAfterTheListIsWhole) {
  using PtrList = XKeyValueList<std::string, std::shared_ptr<int>>;
  PtrList list;
  // Weak pointers show when a value is released without keeping it alive.
  std::vector<std::weak_ptr<int>> held;
  std::vector<std::string> seen;
  for (const char* key : {"a", "b", "c", "d", "e", "f"}) {
    // The deleter walks the list at the moment of release and notes each key with the index found
    // for it. A value released in the middle of a shift would leave a wrong pair in seen. The
    // deleter refers to list and seen, so all values must be gone before those are; the final
    // Clear takes care of that.
    auto value = std::shared_ptr<int>(new int(0), [&list, &seen](int* p) {
      for (int32_t i = 0; i < list.Count(); ++i)
        seen.push_back(list.GetKeyAt(i) + ":" + std::to_string(list.FindIndex(list.GetKeyAt(i))));
      delete p;
    });
    held.push_back(value);
    // Moving hands over the only strong reference, so removal from the list is what destroys the
    // value.
    list.Add(key, std::move(value));
  }
  list.RemoveAt(1);  // front half: "a" moves one slot on
  EXPECT_TRUE(held[1].expired());
  EXPECT_EQ(seen, (std::vector<std::string>{"a:0", "c:1", "d:2", "e:3", "f:4"}));
  seen.clear();
  list.RemoveAt(3);  // back half: "f" moves one slot forward
  EXPECT_TRUE(held[4].expired());
  EXPECT_EQ(seen, (std::vector<std::string>{"a:0", "c:1", "d:2", "f:3"}));
  list.RemoveAt(0);
  list.RemoveAt(0);
  EXPECT_TRUE(held[0].expired());
  EXPECT_TRUE(held[2].expired());
  // "d" and "f" are the two values still in the list, so they must outlive the removals around
  // them.
  EXPECT_FALSE(held[3].expired());
  EXPECT_FALSE(held[5].expired());
  seen.clear();
  list.Clear();
  EXPECT_EQ(seen.size(), 0u);  // the list holds nothing more when its values go
}

}  // namespace

/*
 * Checks a table that finds records by a three-part name hash, where a record can sit in a
 * numbered value list, in a slot of a hash group, or in both. Adding without placement fills only
 * the list, and a later rebuild lays the groups out from that list; adding with placement goes to
 * the groups at once. Small tests state the expected answers by hand. A random test applies the
 * same edits to the table and to LiteralTable, a plain model, and compares lookups after each
 * step.
 */
#include "foundation/XHashNameTable.h"

#include <gtest/gtest.h>

#include <random>

#include "foundation/XStream.h"

namespace {

struct Record : XHashNameBlizz {
  explicit Record(std::string_view name = {}, int tag = 0) : tag(tag) { SetHashName(name); }
  // Sets the triple directly instead of hashing a name, so a test can choose the slot: a record
  // lands in slot hashOffset % group size.
  Record(uint32_t o, uint32_t a, uint32_t b, int tag) : tag(tag) {
    hashOffset = o;
    hashA = a;
    hashB = b;
  }
  int tag;
};
using Ptr = std::shared_ptr<Record>;
using Table = XHashNameTable<Record>;

Ptr Make(std::string_view name, int tag = 0) { return std::make_shared<Record>(name, tag); }

// The table as the placement rules describe it, with real slot groups: the yardstick that the
// table's answers must equal.
struct LiteralTable {
  XKeyValueList<Ptr> values;
  std::vector<XHashNameGroup<Record>> groups;

  void Add(const Ptr& t, bool place) {
    // The list hands out the key, and the record must carry it as its id because Remove later
    // looks the record up by that id.
    t->id = values.Add(t);
    if (place) Update(t, false);
  }
  // Returns true only if an existing group took the change. Appending a new group for v still
  // returns false, as does a clear that matches nothing.
  bool Update(const Ptr& v, bool setNull) {
    for (auto& g : groups) {
      if (g.UpdateHashNameInGroup(v, setNull)) return true;
    }
    if (!setNull) {
      groups.emplace_back(Table::GROUP_SIZE_DEFAULT);
      groups.back().SetHashNameInGroup(v);
    }
    return false;
  }
  // Takes t out of the slot that holds t itself.
  bool Remove(const Ptr& t, bool unplace) {
    // Compares pointers, not triples, so an equal record in an earlier group is passed over and
    // stays findable. The result depends on the value list alone: a record placed only through
    // Update loses its slot here, yet the call returns false.
    if (unplace) {
      for (auto& g : groups) {
        Ptr& slot = g.hashNameList[t->hashOffset % g.hashNameList.size()];
        if (slot == t) {
          slot = nullptr;
          break;
        }
      }
    }
    if (values.GetValueByKey(t->id) != t) return false;
    return values.Remove(t->id);
  }
  // Groups are searched in order, so of two equal triples the one in the earlier group is found.
  Ptr Find(uint32_t o, uint32_t a, uint32_t b) const {
    for (const auto& g : groups) {
      if (Ptr r = g.FindHashNameInGroup(o, a, b)) return r;
    }
    return nullptr;
  }
  // Each pass makes a group with as many slots as there are values left, and values whose slot is
  // taken wait for the next pass. The first waiting value always meets an empty group, so each
  // pass places at least one and the loop ends. Records that were placed but never added to the
  // list are lost here.
  void Rebuild() {
    groups.clear();
    std::vector<Ptr> pending = values.GetValueList();
    while (!pending.empty()) {
      XHashNameGroup<Record> group(static_cast<int32_t>(pending.size()));
      std::vector<Ptr> next;
      for (const Ptr& v : pending) {
        if (group.IsEmptyInGroup(v->hashOffset)) {
          group.SetHashNameInGroup(v);
        } else {
          next.push_back(v);
        }
      }
      groups.push_back(std::move(group));
      pending.swap(next);
    }
  }
};

TEST(XHashNameBlizz, SetHashNameAndStreamForm) {
  Record r("abc");
  EXPECT_TRUE(r.IsSameHashName(0xD839C6EA, 0xBAF5FCA4, 0x6BD1E100));
  r.SetId(7);
  // The hash ignores case, and setting a name again leaves the id at 7.
  r.SetHashName("ABC");
  EXPECT_EQ(r.GetId(), 7);
  Record other("abc");
  EXPECT_TRUE(r.IsSameHashName(other));
  r.SetHashName("");
  EXPECT_EQ(r.GetId(), 0);
  EXPECT_TRUE(r.IsSameHashName(0, 0, 0));

  Record named("abc");
  XStreamWriter w;
  named.WriteHashName(w);
  XBytes bytes = *w.StreamToBytes();
  // The three hashes are written in the order offset, A, B, each with its low byte first:
  // 0xD839C6EA becomes EA C6 39 D8.
  EXPECT_EQ(bytes, (XBytes{0xEA, 0xC6, 0x39, 0xD8, 0xA4, 0xFC, 0xF5, 0xBA, 0x00, 0xE1, 0xD1, 0x6B}));
  XStreamReader r2(bytes);
  Record back;
  back.ReadHashName(r2);
  EXPECT_TRUE(back.IsSameHashName(named));
  // Eight bytes cover the offset and A but not B. The failed read must leave all three old values
  // in place, not a mix of old and new.
  XStreamReader shortStream(XBytes(bytes.begin(), bytes.begin() + 8));
  Record untouched("x");
  EXPECT_THROW(untouched.ReadHashName(shortStream), XEndOfStreamError);
  EXPECT_TRUE(untouched.IsSameHashName(Record("x")));

  Record copy;
  copy.Copy(named);
  EXPECT_TRUE(copy.IsSameHashName(named));
}

TEST(XHashNameTable, BulkLoadWithCollisionsThenRebuild) {
  Table table;
  // Offsets 0, 5 and 10 share slot 0 of a 5-slot first group.
  for (uint32_t o : {0u, 5u, 10u, 1u, 2u}) table.AddHashValue(std::make_shared<Record>(o, o + 1, o + 2, int(o)), false);
  EXPECT_EQ(table.GroupCount(), 0);
  EXPECT_EQ(table.FindHashName(5, 6, 7), nullptr);  // not placed yet
  table.RebuildHashNameTable();
  // Group of 5 takes 0, 1, 2; group of 2 takes 5 (slot 1), 10 (slot 0).
  EXPECT_EQ(table.GroupCount(), 2);
  for (uint32_t o : {0u, 5u, 10u, 1u, 2u}) {
    Ptr found = table.FindHashName(o, o + 1, o + 2);
    ASSERT_NE(found, nullptr) << o;
    EXPECT_EQ(found->tag, int(o));
  }
  EXPECT_EQ(table.FindHashName(5, 6, 8), nullptr);  // same slot, other check hash
  // Ids follow the order of adding, and the rebuild does not renumber them even though it spreads
  // the values over two groups.
  EXPECT_EQ(table.GetValueAt(1)->id, 2);
}

TEST(XHashNameTable, InPlaceAddsAppendGroupsAndTheLaterRecordWins) {
  Table table;
  Ptr first = Make("ui/main", 1);
  table.AddHashValue(first, true);
  EXPECT_EQ(table.GroupCount(), 1);
  table.AddHashValue(Make("ui/other", 2), true);
  EXPECT_EQ(table.GroupCount(), 2);
  Ptr second = Make("UI/Main", 3);  // the same name
  table.AddHashValue(second, true);
  EXPECT_EQ(table.GroupCount(), 2);
  // The equal triple takes over the slot of the first record, which is why no third group
  // appeared.
  EXPECT_EQ(table.FindHashName("ui/main"), second);
  EXPECT_EQ(table.Count(), 3);  // the first stays in the value list
  EXPECT_TRUE(table.ContainsKey("ui/other"));
  EXPECT_FALSE(table.ContainsKey("ui/none"));

  EXPECT_EQ(table.TakeValueByKey("ui/none"), nullptr);
  EXPECT_EQ(table.Count(), 3);
  EXPECT_EQ(table.TakeValueByKey("ui/main"), second);
  // Taking the second record does not bring the first one back: it is still in the value list, but
  // its slot was given away.
  EXPECT_EQ(table.FindHashName("ui/main"), nullptr);
  EXPECT_EQ(table.Count(), 2);
  table.Clear();
  EXPECT_EQ(table.GroupCount(), 0);
  table.AddHashValue(Make("a"), true);
  EXPECT_EQ(table.GetValueAt(0)->id, 1);  // keys start again at 1
}

TEST(XHashNameTable, RemovingOneOfTwoEqualRecordsLeavesTheOtherFindable) {
  for (int removeFirst = 0; removeFirst < 2; ++removeFirst) {
    Table table;
    Ptr a = Make("same", 1), b = Make("same", 2);
    table.AddHashValue(a, false);
    table.AddHashValue(b, false);
    table.RebuildHashNameTable();
    // With two values the first group has two slots, but equal offsets want the same one. So a
    // goes there and b moves on to a second group with one slot.
    EXPECT_EQ(table.GroupCount(), 2);
    EXPECT_EQ(table.FindHashName("same"), a);  // the earlier value, in the earlier group
    Ptr gone = removeFirst ? a : b, kept = removeFirst ? b : a;
    // Both removal orders matter: a removal that matched by triple would clear the slot of a when
    // asked to remove b.
    EXPECT_TRUE(table.RemoveHashValue(gone, true));
    EXPECT_EQ(table.FindHashName("same"), kept);
    EXPECT_EQ(table.Count(), 1);
    EXPECT_FALSE(table.RemoveHashValue(gone, true));
  }
}

TEST(XHashNameTable, ARecordOfAnotherTableIsNotRemovedByItsId) {
  Table one, two;
  Ptr mine = Make("mine");
  one.AddHashValue(mine, true);
  Ptr foreign = Make("foreign");
  two.AddHashValue(foreign, true);  // also id 1
  // Both records have id 1, so a removal that trusted the id alone would drop "mine" from the
  // first table.
  EXPECT_FALSE(one.RemoveHashValue(foreign, true));
  EXPECT_EQ(one.FindHashName("mine"), mine);
  EXPECT_EQ(one.Count(), 1);
}

TEST(XHashNameTable, TakeValueAtSkipsMissingPositions) {
  Table table;
  table.AddHashValue(Make("x", 1), true);
  EXPECT_EQ(table.TakeValueAt(5), nullptr);
  EXPECT_EQ(table.TakeValueAt(0)->tag, 1);
  EXPECT_EQ(table.Count(), 0);
  EXPECT_FALSE(table.ContainsKey("x"));
}

TEST(XHashNameTable, AnswersEqualLiteralSlotGroupsUnderRandomEdits) {
  // The fixed seed lets a failing step be reached again.
  std::mt19937 rng(4101);
  for (int run = 0; run < 20; ++run) {
    Table table;
    LiteralTable literal;
    std::vector<Ptr> all;
    // Few triples, offsets that collide often in small and 1361-slot groups.
    auto randomTriple = [&] {
      // With the factor 1361, offsets such as 1, 1362 and 2723 all fall into slot 1 of a 1361-slot
      // group. With the factor 3 they stay between 0 and 17, which makes them collide in the small
      // groups a rebuild creates.
      uint32_t o = static_cast<uint32_t>((rng() % 6) * (rng() % 2 ? 1361u : 3u) + rng() % 3);
      return std::array<uint32_t, 3>{o, static_cast<uint32_t>(rng() % 3), 7};
    };
    // Lists each offset that randomTriple can produce, so the lookups after a step cover the whole
    // range of triples, hits and misses alike.
    std::vector<uint32_t> offsets;
    for (uint32_t k = 0; k < 6; ++k) {
      for (uint32_t m : {1361u, 3u}) {
        for (uint32_t r = 0; r < 3; ++r) offsets.push_back(k * m + r);
      }
    }
    for (int step = 0; step < 150; ++step) {
      int op = static_cast<int>(rng() % 10);
      if (op < 4) {
        auto t = randomTriple();
        // Each side gets its own twin, since adding writes the id into the record and removal
        // compares pointers. Equal tags let the twins be matched later.
        Ptr a = std::make_shared<Record>(t[0], t[1], t[2], step);
        Ptr b = std::make_shared<Record>(t[0], t[1], t[2], step);
        bool place = op < 3;
        table.AddHashValue(a, place);
        literal.Add(b, place);
        all.push_back(a);
        all.push_back(b);
      } else if (op < 5) {
        table.RebuildHashNameTable();
        literal.Rebuild();
      } else if (op < 8 && table.Count() > 0) {
        int32_t at = static_cast<int32_t>(rng() % table.Count());
        // Both lists see the same adds and removals, so one position names twins.
        Ptr a = table.GetValueAt(at), b = literal.values.GetValueAt(at);
        EXPECT_EQ(table.RemoveHashValue(a, true), literal.Remove(b, true));
      } else if (op < 9 && table.Count() > 0) {
        int32_t at = static_cast<int32_t>(rng() % table.Count());
        // Clears a slot by triple but leaves the value in the list, so a later rebuild can make it
        // findable again.
        EXPECT_EQ(table.UpdateHashNameTable(table.GetValueAt(at), true),
                  literal.Update(literal.values.GetValueAt(at), true));
      } else {
        auto t = randomTriple();
        // These records go into the groups without entering the value list; the negative tag tells
        // them from added ones.
        Ptr a = std::make_shared<Record>(t[0], t[1], t[2], -step);
        Ptr b = std::make_shared<Record>(t[0], t[1], t[2], -step);
        EXPECT_EQ(table.UpdateHashNameTable(a, false), literal.Update(b, false));
      }
      ASSERT_EQ(table.GroupCount(), static_cast<int32_t>(literal.groups.size())) << "step " << step;
      ASSERT_EQ(table.Count(), literal.values.Count());
      for (uint32_t o : offsets) {
        for (uint32_t a = 0; a < 3; ++a) {
          Ptr x = table.FindHashName(o, a, 7), y = literal.Find(o, a, 7);
          ASSERT_EQ(x == nullptr, y == nullptr) << "step " << step << " triple " << o << "," << a;
          if (x) {
            ASSERT_EQ(x->tag, y->tag) << "step " << step;
            ASSERT_EQ(x->id, y->id) << "step " << step;
          }
        }
      }
    }
  }
}

TEST(XHashNameTable, SharedSlotPositionsGiveOneGroupPerValue) {
  Table table;
  const int n = 3000;
  // Offset 42 gives the same slot for all values whatever the group size, so each group can take
  // just one. Real slot arrays would need 3000 + 2999 + ... + 1 = 4,501,500 slots for this.
  for (int i = 0; i < n; ++i) table.AddHashValue(std::make_shared<Record>(42u, uint32_t(i), 0u, i), false);
  table.RebuildHashNameTable();
  EXPECT_EQ(table.GroupCount(), n);
  EXPECT_EQ(table.FindHashName(42, 2999, 0)->tag, 2999);
}

TEST(XHashNameGroup, SlotOperations) {
  // With four slots, offset 6 belongs to slot 6 % 4 = 2, which is why positions 2 and 6 are used
  // for the same slot below.
  XHashNameGroup<Record> group(4);
  Ptr r = std::make_shared<Record>(6u, 1u, 2u, 0);
  EXPECT_TRUE(group.IsEmptyInGroup(2));
  group.SetHashNameInGroup(r);
  EXPECT_FALSE(group.IsEmptyInGroup(2));
  EXPECT_EQ(group.FindHashNameInGroup(6, 1, 2), r);
  // Offset 2 leads to the same slot, but the full offset is compared too, so sharing a slot is not
  // a match.
  EXPECT_EQ(group.FindHashNameInGroup(2, 1, 2), nullptr);
  Ptr same = std::make_shared<Record>(6u, 1u, 2u, 1);
  EXPECT_TRUE(group.UpdateHashNameInGroup(same, false));
  EXPECT_EQ(group.FindHashNameInGroup(6, 1, 2), same);
  // A differing A hash means the slot belongs to another name, so even a clearing update must
  // leave it alone.
  EXPECT_FALSE(group.UpdateHashNameInGroup(std::make_shared<Record>(6u, 9u, 2u, 2), true));
  EXPECT_TRUE(group.UpdateHashNameInGroup(same, true));
  EXPECT_TRUE(group.IsEmptyInGroup(6));
}

}  // namespace

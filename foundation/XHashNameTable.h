#pragma once
// XHashNameTable: records found by name or by hash triple.
//
// The table's answers are those of its slot groups: groups are searched first to last, each at the
// slot `hashOffset % slotCount`, and the first slot holding a record with the asked triple answers.
// A record with triple T can only ever sit in the slot of T's offset, so a group holds at most one
// record of T, and the answer for T is the earliest group among those holding a T record. The table
// therefore keeps, per triple, its placements in group order, and counts the groups without
// allocating their slots: a lookup is one hash probe however many groups in-place additions have
// appended (each new name added in place is a group of 1361 slots), and a table filled name by name
// and never rebuilt costs memory per record, not per slot. The rebuild lays values out exactly as
// slot groups of the given sizes would, so GroupCount() and every answer are those of the groups.
//
// Not synchronised: one thread at a time.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/XCrypt.h"
#include "foundation/XHashNameBlizz.h"
#include "foundation/XKeyValueList.h"

namespace xhash_detail {

struct Triple {
  uint32_t offset, a, b;
  bool operator==(const Triple&) const = default;
};

// A flat map from hash triples to values: linear probing over 8-byte slots, each holding one
// word of the triple and the position of its entry in a dense array, where the whole triple and
// the value sit. The probe array stays small enough to live in a core's cache for the table sizes
// of a pak index (32768 slots for 20000 names), so a lookup costs one slot read from cache and
// one entry read. Removal shifts the probe run back, so no tombstones accumulate.
template <class V>
class TripleMap {
 public:
  V* Find(const Triple& t) {
    if (mEntries.empty()) return nullptr;
    for (size_t i = Home(t);; i = (i + 1) & mMask) {
      const Slot slot = mSlots[i];
      if (slot.entry == 0) return nullptr;
      if (slot.check == t.b) {
        auto& entry = mEntries[slot.entry - 1];
        if (entry.first == t) return &entry.second;
      }
    }
  }
  const V* Find(const Triple& t) const { return const_cast<TripleMap*>(this)->Find(t); }

  V& FindOrInsert(const Triple& t) {
    if (V* v = Find(t)) return *v;
    if (TooFull(mEntries.size() + 1)) Grow(mEntries.size() + 1);
    mEntries.emplace_back(t, V{});
    Place(t, static_cast<uint32_t>(mEntries.size()));
    return mEntries.back().second;
  }

  void Erase(const Triple& t) {
    if (mEntries.empty()) return;
    size_t i = SlotIndexOf(t);
    if (mSlots[i].entry == 0) return;
    uint32_t entry = mSlots[i].entry;
    RemoveSlot(i);
    // Keep the values dense: the last one moves into the freed position.
    if (entry != mEntries.size()) {
      Triple moved = mEntries.back().first;
      mEntries[entry - 1] = std::move(mEntries.back());
      mSlots[SlotIndexOf(moved)].entry = entry;
    }
    mEntries.pop_back();
  }

  void Clear() {
    mEntries.clear();
    mSlots.assign(mSlots.size(), Slot{});
  }
  void Reserve(size_t n) {
    if (TooFull(n)) Grow(n);
    mEntries.reserve(n);
  }

 private:
  struct Slot {
    uint32_t check = 0;  // the triple's third word
    uint32_t entry = 0;  // position + 1 in mEntries; 0 = empty
  };

  // At most two slots in three taken: short probe runs, and a small array.
  bool TooFull(size_t n) const { return n * 3 > mSlots.size() * 2; }

  // The name hashes are well mixed already: a word of the triple picks the home slot. (Not the
  // first word, whose low bits also pick the slot groups' slots.)
  size_t Home(const Triple& t) const { return t.a & mMask; }
  // The slot holding t, or the empty slot that ends its probe run.
  size_t SlotIndexOf(const Triple& t) const {
    size_t i = Home(t);
    while (mSlots[i].entry != 0 && !(mSlots[i].check == t.b && mEntries[mSlots[i].entry - 1].first == t))
      i = (i + 1) & mMask;
    return i;
  }
  void Place(const Triple& t, uint32_t entry) {
    size_t i = Home(t);
    while (mSlots[i].entry != 0) i = (i + 1) & mMask;
    mSlots[i] = Slot{t.b, entry};
  }
  void RemoveSlot(size_t hole) {
    mSlots[hole] = Slot{};
    for (size_t i = (hole + 1) & mMask; mSlots[i].entry != 0; i = (i + 1) & mMask) {
      size_t home = Home(mEntries[mSlots[i].entry - 1].first);
      // Move back a slot whose home does not lie in the (hole, i] run.
      bool between = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
      if (!between) {
        mSlots[hole] = mSlots[i];
        mSlots[i] = Slot{};
        hole = i;
      }
    }
  }
  void Grow(size_t n) {
    size_t size = 16;
    while (n * 3 > size * 2) size *= 2;
    mSlots.assign(size, Slot{});
    mMask = size - 1;
    for (uint32_t e = 0; e < mEntries.size(); ++e) Place(mEntries[e].first, e + 1);
  }

  std::vector<std::pair<Triple, V>> mEntries;
  std::vector<Slot> mSlots;
  size_t mMask = 0;
};

}  // namespace xhash_detail

// A fixed array of slots; the slot of a record is its hashOffset modulo the slot count.
template <class TValue>
class XHashNameGroup {
 public:
  using Ptr = std::shared_ptr<TValue>;

  explicit XHashNameGroup(int32_t hashCount)
      : hashNameList(hashCount > 0 ? static_cast<size_t>(hashCount) : 0) {}

  Ptr FindHashNameInGroup(uint32_t offset, uint32_t a, uint32_t b) const {
    if (hashNameList.empty()) return nullptr;
    const Ptr& slot = hashNameList[offset % hashNameList.size()];
    return slot && slot->IsSameHashName(offset, a, b) ? slot : nullptr;
  }
  bool UpdateHashNameInGroup(const Ptr& that, bool bSetNull) {
    if (hashNameList.empty() || !that) return false;
    Ptr& slot = hashNameList[that->hashOffset % hashNameList.size()];
    if (!slot || !slot->IsSameHashName(*that)) return false;
    slot = bSetNull ? nullptr : that;
    return true;
  }
  bool IsEmptyInGroup(uint32_t hashOffset) const {
    return hashNameList.empty() || !hashNameList[hashOffset % hashNameList.size()];
  }
  void SetHashNameInGroup(const Ptr& that) {
    if (!hashNameList.empty() && that) hashNameList[that->hashOffset % hashNameList.size()] = that;
  }

  std::vector<Ptr> hashNameList;
};

template <class TValue>
class XHashNameTable {
  static_assert(std::is_base_of_v<XHashNameBlizz, TValue>);

 public:
  using Ptr = std::shared_ptr<TValue>;
  static constexpr int32_t GROUP_SIZE_DEFAULT = 1361;

  int32_t Count() const { return hashValueList.Count(); }
  int32_t GroupCount() const { return mGroupCount; }
  // Every value held, keyed by the number Add(v) handed out (also the value's id).
  const XKeyValueList<Ptr>& GetValueList() const { return hashValueList; }

  void Clear() {
    hashValueList.Clear();
    mPlaced.Clear();
    mGroupCount = 0;
  }

  Ptr GetValueAt(int32_t index) const { return hashValueList.GetValueAt(index); }

  // Bulk loaders pass false and rebuild once at the end; single additions pass true.
  void AddHashValue(const Ptr& t, bool bSetHash) {
    if (!t) return;
    t->id = hashValueList.Add(t);
    if (bSetHash) UpdateHashNameTable(t, false);
  }

  // Takes `t` out of its slot (if it has one) and out of the value list. Only t's own slot is
  // emptied, so a record with the same hashes that is still held stays findable and t, once
  // removed, is never found again.
  bool RemoveHashValue(const Ptr& t, bool bSetHash) {
    if (!t) return false;
    if (bSetHash) Unplace(t);
    if (hashValueList.GetValueByKey(t->id) != t) return false;  // not a value of this table
    return hashValueList.Remove(t->id);
  }

  Ptr TakeValueAt(int32_t index) {
    Ptr value = hashValueList.GetValueAt(index);
    if (value) RemoveHashValue(value, true);
    return value;
  }

  Ptr TakeValueByKey(std::string_view sName) {
    Ptr found = FindHashName(sName);
    if (found) RemoveHashValue(found, true);
    return found;
  }

  bool ContainsKey(std::string_view sName) const { return FindHashName(sName) != nullptr; }
  bool ContainsKey(uint32_t offset, uint32_t a, uint32_t b) const {
    return Find(Triple{offset, a, b}) != nullptr;
  }

  // Lookups hand out the table's own pointer (an empty one when nothing is found) without
  // touching the record's count: copy it to keep the record past a change of the table.
  const Ptr& FindHashName(std::string_view sName) const {
    Triple t{};
    XCrypt::XHashName3(sName, t.offset, t.a, t.b);
    return Find(t);
  }
  const Ptr& FindHashName(const XHashNameBlizz& that) const {
    return Find(Triple{that.hashOffset, that.hashA, that.hashB});
  }
  const Ptr& FindHashName(uint32_t offset, uint32_t a, uint32_t b) const {
    return Find(Triple{offset, a, b});
  }
  // The same lookup without touching the record's count: valid while the table holds it.
  TValue* FindHashNameRaw(uint32_t offset, uint32_t a, uint32_t b) const {
    const Placements* p = mPlaced.Find(Triple{offset, a, b});
    return p ? p->first.get() : nullptr;
  }

  // In-place placement: the first group holding a record with v's hashes takes v (or loses the
  // record when bSetNull) and the answer is true. Otherwise false, and unless bSetNull a new group
  // of GROUP_SIZE_DEFAULT slots is appended holding v.
  bool UpdateHashNameTable(const Ptr& v, bool bSetNull) {
    if (!v) return false;
    Triple t{v->hashOffset, v->hashA, v->hashB};
    if (Placements* p = mPlaced.Find(t)) {
      if (!bSetNull) {
        p->first = v;
      } else {
        p->EraseAt(0);
        if (p->Empty()) mPlaced.Erase(t);
      }
      return true;
    }
    if (!bSetNull) {
      mPlaced.FindOrInsert(t).Append(v);
      ++mGroupCount;
    }
    return false;
  }

  // Lays all values out afresh: a first group of n slots (n values) takes each value whose slot is
  // free, in value-list order; each further group has one slot per value still pending and takes
  // them the same way. Equal hashes land in successive groups, the earlier value first.
  void RebuildHashNameTable() {
    mPlaced.Clear();
    mGroupCount = 0;
    const auto values = hashValueList.GetValueList();
    if (values.empty()) return;

    // Values sharing a hashOffset share their slot in every group: within a pass only the first
    // pending one of them can be placed. So each pass walks the distinct offsets (in the order of
    // their first pending value) rather than every pending value.
    const int32_t n = static_cast<int32_t>(values.size());
    // Value positions grouped by offset, in order within each offset (sorted as offset:position).
    std::vector<int32_t> byOffset(values.size());
    {
      std::vector<uint64_t> keys(values.size());
      for (int32_t i = 0; i < n; ++i)
        keys[i] = static_cast<uint64_t>(values[i]->hashOffset) << 32 | uint32_t(i);
      std::sort(keys.begin(), keys.end());
      for (int32_t i = 0; i < n; ++i) byOffset[i] = static_cast<int32_t>(keys[i] & 0xFFFFFFFFu);
    }
    struct Chain {
      uint32_t offset;
      int32_t next;  // into byOffset: the first pending member
      int32_t end;
    };
    std::vector<Chain> chains;
    std::vector<int32_t> chainOf(values.size());
    for (int32_t k = 0; k < n;) {
      const uint32_t offset = values[byOffset[k]]->hashOffset;
      int32_t e = k + 1;
      while (e < n && values[byOffset[e]]->hashOffset == offset) ++e;
      for (int32_t m = k; m < e; ++m) chainOf[byOffset[m]] = static_cast<int32_t>(chains.size());
      chains.push_back(Chain{offset, k, e});
      k = e;
    }
    auto head = [&](int32_t c) { return byOffset[chains[c].next]; };
    std::vector<int32_t> active;  // chains in the order of their first value
    active.reserve(chains.size());
    for (int32_t i = 0; i < n; ++i) {
      if (head(chainOf[i]) == i) active.push_back(chainOf[i]);
    }
    mPlaced.Reserve(values.size());

    size_t pending = values.size();
    std::vector<uint64_t> usedBits;
    std::unordered_set<uint32_t> usedSet;
    std::vector<int32_t> stillActive;
    while (pending > 0) {
      const uint32_t slotCount = static_cast<uint32_t>(pending);
      ++mGroupCount;
      // A bitmap when the group is not much larger than the chains tried in it, else a set.
      const bool bitmap = slotCount / 64 <= active.size();
      if (bitmap) {
        usedBits.assign(slotCount / 64 + 1, 0);
      } else {
        usedSet.clear();
      }
      auto take = [&](uint32_t slot) {
        if (!bitmap) return usedSet.insert(slot).second;
        uint64_t& word = usedBits[slot / 64];
        uint64_t bit = uint64_t{1} << (slot % 64);
        if (word & bit) return false;
        word |= bit;
        return true;
      };
      stillActive.clear();
      size_t placed = 0;
      for (int32_t c : active) {
        Chain& chain = chains[c];
        if (take(chain.offset % slotCount)) {
          const Ptr& v = values[byOffset[chain.next++]];
          mPlaced.FindOrInsert(Triple{v->hashOffset, v->hashA, v->hashB}).Append(v);
          ++placed;
        }
        if (chain.next < chain.end) stillActive.push_back(c);
      }
      pending -= placed;
      // Keep the pending order: by each chain's first pending value.
      std::sort(stillActive.begin(), stillActive.end(),
                [&](int32_t x, int32_t y) { return head(x) < head(y); });
      active.swap(stillActive);
    }
  }

 private:
  using Triple = xhash_detail::Triple;

  // The records of one triple in group order (earliest first); never empty while in the map.
  // Nearly every triple has one record, kept without a further allocation.
  struct Placements {
    Ptr first;
    std::vector<Ptr> rest;

    bool Empty() const { return !first; }
    void Append(const Ptr& v) {
      if (!first) {
        first = v;
      } else {
        rest.push_back(v);
      }
    }
    void EraseAt(size_t i) {
      if (i > 0) {
        rest.erase(rest.begin() + static_cast<ptrdiff_t>(i - 1));
      } else if (rest.empty()) {
        first = nullptr;
      } else {
        first = std::move(rest.front());
        rest.erase(rest.begin());
      }
    }
    const Ptr& At(size_t i) const { return i == 0 ? first : rest[i - 1]; }
    size_t Size() const { return first ? 1 + rest.size() : 0; }
  };

  const Ptr& Find(const Triple& t) const {
    static const Ptr kNone;
    const Placements* p = mPlaced.Find(t);
    return p ? p->first : kNone;
  }

  void Unplace(const Ptr& t) {
    Triple key{t->hashOffset, t->hashA, t->hashB};
    Placements* found = mPlaced.Find(key);
    if (!found) return;
    Placements& list = *found;
    for (size_t i = 0; i < list.Size(); ++i) {
      if (list.At(i) == t) {
        list.EraseAt(i);
        if (list.Empty()) mPlaced.Erase(key);
        return;
      }
    }
  }

  XKeyValueList<Ptr> hashValueList;
  xhash_detail::TripleMap<Placements> mPlaced;
  int32_t mGroupCount = 0;
};

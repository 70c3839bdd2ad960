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

// A fixed array of slots; the slot of a record is its hashOffset modulo the slot count.
template <class TValue>
class XHashNameGroup {
 public:
  using Ptr = std::shared_ptr<TValue>;

  explicit XHashNameGroup(int32_t hashCount) : hashNameList(hashCount > 0 ? static_cast<size_t>(hashCount) : 0) {}

  Ptr FindHashNameInGroup(uint32_t offset, uint32_t a, uint32_t b) const {
    if (hashNameList.empty()) return nullptr;
    const Ptr& slot = hashNameList[offset % hashNameList.size()];
    return slot && slot->IsSameHashName(offset, a, b) ? slot : nullptr;
  }
  bool UpdateHashNameInGroup(const Ptr& that, bool bSetNull) {
    if (hashNameList.empty()) return false;
    Ptr& slot = hashNameList[that->hashOffset % hashNameList.size()];
    if (!slot || !slot->IsSameHashName(*that)) return false;
    slot = bSetNull ? nullptr : that;
    return true;
  }
  bool IsEmptyInGroup(uint32_t hashOffset) const {
    return hashNameList.empty() || !hashNameList[hashOffset % hashNameList.size()];
  }
  void SetHashNameInGroup(const Ptr& that) {
    if (!hashNameList.empty()) hashNameList[that->hashOffset % hashNameList.size()] = that;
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
    mPlaced.clear();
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
  bool ContainsKey(uint32_t offset, uint32_t a, uint32_t b) const { return Find(Triple{offset, a, b}) != nullptr; }

  Ptr FindHashName(std::string_view sName) const {
    Triple t{};
    XCrypt::XHashName3(sName, t.offset, t.a, t.b);
    return Find(t);
  }
  Ptr FindHashName(const XHashNameBlizz& that) const { return Find(Triple{that.hashOffset, that.hashA, that.hashB}); }
  Ptr FindHashName(uint32_t offset, uint32_t a, uint32_t b) const { return Find(Triple{offset, a, b}); }
  // The same lookup without touching the record's count: valid while the table holds it.
  TValue* FindHashNameRaw(uint32_t offset, uint32_t a, uint32_t b) const {
    auto it = mPlaced.find(Triple{offset, a, b});
    return it == mPlaced.end() ? nullptr : it->second.first.get();
  }

  // In-place placement: the first group holding a record with v's hashes takes v (or loses the
  // record when bSetNull) and the answer is true. Otherwise false, and unless bSetNull a new group
  // of GROUP_SIZE_DEFAULT slots is appended holding v.
  bool UpdateHashNameTable(const Ptr& v, bool bSetNull) {
    Triple t{v->hashOffset, v->hashA, v->hashB};
    auto it = mPlaced.find(t);
    if (it != mPlaced.end()) {
      if (!bSetNull) {
        it->second.first = v;
      } else {
        it->second.EraseAt(0);
        if (it->second.Empty()) mPlaced.erase(it);
      }
      return true;
    }
    if (!bSetNull) {
      mPlaced[t].Append(v);
      ++mGroupCount;
    }
    return false;
  }

  // Lays all values out afresh: a first group of n slots (n values) takes each value whose slot is
  // free, in value-list order; each further group has one slot per value still pending and takes
  // them the same way. Equal hashes land in successive groups, the earlier value first.
  void RebuildHashNameTable() {
    mPlaced.clear();
    mGroupCount = 0;
    const std::vector<Ptr>& values = hashValueList.GetValueList();
    if (values.empty()) return;

    // Values sharing a hashOffset share their slot in every group: within a pass only the first
    // pending one of them can be placed. So each pass walks the distinct offsets (in the order of
    // their first pending value) rather than every pending value.
    struct Chain {
      uint32_t offset;
      std::vector<int32_t> members;  // value positions, in order
      size_t next = 0;               // first pending member
    };
    std::vector<Chain> chains;
    {
      std::unordered_map<uint32_t, int32_t> chainOf;
      chainOf.reserve(values.size());
      for (int32_t i = 0; i < static_cast<int32_t>(values.size()); ++i) {
        auto [it, fresh] = chainOf.try_emplace(values[i]->hashOffset, static_cast<int32_t>(chains.size()));
        if (fresh) chains.push_back(Chain{values[i]->hashOffset, {}, 0});
        chains[it->second].members.push_back(i);
      }
    }
    std::vector<int32_t> active(chains.size());
    for (size_t c = 0; c < chains.size(); ++c) active[c] = static_cast<int32_t>(c);  // by first member
    mPlaced.reserve(values.size());

    size_t pending = values.size();
    std::unordered_set<uint32_t> usedSlots;
    std::vector<int32_t> stillActive;
    while (pending > 0) {
      const uint32_t slotCount = static_cast<uint32_t>(pending);
      ++mGroupCount;
      usedSlots.clear();
      usedSlots.reserve(active.size());
      stillActive.clear();
      size_t placed = 0;
      for (int32_t c : active) {
        Chain& chain = chains[c];
        if (usedSlots.insert(chain.offset % slotCount).second) {
          const Ptr& v = values[chain.members[chain.next++]];
          mPlaced[Triple{v->hashOffset, v->hashA, v->hashB}].Append(v);
          ++placed;
        }
        if (chain.next < chain.members.size()) stillActive.push_back(c);
      }
      pending -= placed;
      // Keep the pending order: by each chain's first pending value.
      std::sort(stillActive.begin(), stillActive.end(), [&](int32_t x, int32_t y) {
        return chains[x].members[chains[x].next] < chains[y].members[chains[y].next];
      });
      active.swap(stillActive);
    }
  }

 private:
  struct Triple {
    uint32_t offset, a, b;
    bool operator==(const Triple&) const = default;
  };
  struct TripleHash {
    size_t operator()(const Triple& t) const noexcept {
      uint64_t h = (static_cast<uint64_t>(t.a) << 32 | t.offset) ^ (static_cast<uint64_t>(t.b) * 0x9E3779B97F4A7C15ull);
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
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

  Ptr Find(const Triple& t) const {
    auto it = mPlaced.find(t);
    return it == mPlaced.end() ? nullptr : it->second.first;
  }

  void Unplace(const Ptr& t) {
    auto it = mPlaced.find(Triple{t->hashOffset, t->hashA, t->hashB});
    if (it == mPlaced.end()) return;
    Placements& list = it->second;
    for (size_t i = 0; i < list.Size(); ++i) {
      if (list.At(i) == t) {
        list.EraseAt(i);
        if (list.Empty()) mPlaced.erase(it);
        return;
      }
    }
  }

  XKeyValueList<Ptr> hashValueList;
  std::unordered_map<Triple, Placements, TripleHash> mPlaced;
  int32_t mGroupCount = 0;
};

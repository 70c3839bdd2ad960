#pragma once
// The update's work lists, shared between the main thread and the download threads. Each list has
// its own innermost lock, held for one take, put-back, add, remove or lookup and never while
// another lock is taken.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/XCrypt.h"
#include "pak/XPakIndex.h"

// Records of the remote index in insertion order (the boot list, the silent list, the loading
// list), found by their name hashes. The lists hold the remote index's own record objects.
class XUpdateIndexList {
 public:
  using Ptr = std::shared_ptr<XPakIndex>;

  int32_t Count() const {
    std::lock_guard lock(mMutex);
    return static_cast<int32_t>(mItems.size());
  }
  void PushBack(const Ptr& p) {
    if (!p) return;
    std::lock_guard lock(mMutex);
    mItems.push_back(p);
  }
  // Records to pass over when taking (they stay where they are).
  using Skip = std::set<const XPakIndex*>;

  // The first record (not in `skip`), taken out; none when the list holds none.
  Ptr TakeFirst(const Skip* skip = nullptr) {
    std::lock_guard lock(mMutex);
    for (auto it = mItems.begin(); it != mItems.end(); ++it) {
      if (skip && skip->count(it->get())) continue;
      Ptr p = std::move(*it);
      mItems.erase(it);
      return p;
    }
    return nullptr;
  }
  // The first record with the name's hashes (not in `skip`), taken out; none when the list holds none.
  Ptr TakeByName(std::string_view name, const Skip* skip = nullptr) {
    uint32_t o = 0, a = 0, b = 0;
    XCrypt::XHashName3(name, o, a, b);
    std::lock_guard lock(mMutex);
    for (auto it = mItems.begin(); it != mItems.end(); ++it) {
      if ((*it)->IsSameHashName(o, a, b) && !(skip && skip->count(it->get()))) {
        Ptr p = std::move(*it);
        mItems.erase(it);
        return p;
      }
    }
    return nullptr;
  }
  bool ContainsName(std::string_view name) const {
    uint32_t o = 0, a = 0, b = 0;
    XCrypt::XHashName3(name, o, a, b);
    std::lock_guard lock(mMutex);
    for (const Ptr& p : mItems)
      if (p->IsSameHashName(o, a, b)) return true;
    return false;
  }
  // Removes this very record object (not others of the same name).
  bool Remove(const Ptr& p) {
    std::lock_guard lock(mMutex);
    for (auto it = mItems.begin(); it != mItems.end(); ++it) {
      if (*it == p) {
        mItems.erase(it);
        return true;
      }
    }
    return false;
  }
  void Clear() {
    std::lock_guard lock(mMutex);
    mItems.clear();
  }
  // Replaces the whole contents in one step (missing records are left out), so a thread taking
  // from the list sees either the old records or the new ones.
  void Replace(const std::vector<Ptr>& items) {
    std::deque<Ptr> next;
    for (const Ptr& p : items)
      if (p) next.push_back(p);
    std::lock_guard lock(mMutex);
    mItems.swap(next);
  }
  std::vector<Ptr> Snapshot() const {
    std::lock_guard lock(mMutex);
    return {mItems.begin(), mItems.end()};
  }

 private:
  mutable std::mutex mMutex;
  std::deque<Ptr> mItems;
};

// Bundle names in insertion order (the force list, the priority list); duplicates kept where the
// list allows them.
class XUpdateNameList {
 public:
  int32_t Count() const {
    std::lock_guard lock(mMutex);
    return static_cast<int32_t>(mItems.size());
  }
  void PushBack(const std::string& name) {
    std::lock_guard lock(mMutex);
    mItems.push_back(name);
  }
  // Adds the name unless it is already listed.
  void AddUnique(const std::string& name) {
    std::lock_guard lock(mMutex);
    for (const std::string& s : mItems)
      if (s == name) return;
    mItems.push_back(name);
  }
  // The first name, taken out; empty when there is none.
  std::string TakeFirst() {
    std::lock_guard lock(mMutex);
    if (mItems.empty()) return {};
    std::string s = std::move(mItems.front());
    mItems.pop_front();
    return s;
  }
  void Clear() {
    std::lock_guard lock(mMutex);
    mItems.clear();
  }
  // Replaces the whole contents in one step.
  void Replace(const std::vector<std::string>& names) {
    std::deque<std::string> next(names.begin(), names.end());
    std::lock_guard lock(mMutex);
    mItems.swap(next);
  }
  std::vector<std::string> Snapshot() const {
    std::lock_guard lock(mMutex);
    return {mItems.begin(), mItems.end()};
  }

 private:
  mutable std::mutex mMutex;
  std::deque<std::string> mItems;
};

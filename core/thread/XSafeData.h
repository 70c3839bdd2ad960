#pragma once
// Data shared between one tag's workers and the main thread, kept in a class-wide table by tag.
//
// Every data object carries its own lock (the data lock), re-entrant so that Destroy may call
// Clear. Each kind of data says how long its worker holds it (a whole step, or only while it takes
// and writes the shared parts); the main thread holds it whenever it reads or changes the shared
// parts, and implementations of Clear and Destroy take it themselves. No other lock is taken while
// a data lock or a table lock is held.
//
// The table holds the data by std::shared_ptr: a worker that looked its data up keeps it alive for
// its step even when the table is destroyed meanwhile.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

class XSafeDataBase {
 public:
  XSafeDataBase() = default;
  XSafeDataBase(const XSafeDataBase&) = delete;
  XSafeDataBase& operator=(const XSafeDataBase&) = delete;
  virtual ~XSafeDataBase() = default;

  virtual void Destroy() {}
  virtual void Clear() {}

  std::recursive_mutex& DataLock() const { return mDataLock; }

  std::string safeDataTag;

 private:
  mutable std::recursive_mutex mDataLock;
};

template <class T>
class XSafeDataDict {
  static_assert(std::is_base_of_v<XSafeDataBase, T>, "shared data derives from XSafeDataBase");

 public:
  // Null for an empty tag; otherwise the tag's data, made and stored when missing.
  static std::shared_ptr<T> GetInstance(std::string_view tag) {
    if (tag.empty()) return nullptr;
    std::lock_guard lock(TableLock());
    auto& table = Table();
    if (!table) table = std::make_unique<DataTable>();
    auto it = table->find(tag);
    if (it != table->end()) return it->second;
    auto data = std::make_shared<T>();
    data->safeDataTag = std::string(tag);
    table->emplace(std::string(tag), data);
    return data;
  }

  // The tag's data when it exists; never makes one (a worker must not bring back the data of a
  // grid that went away).
  static std::shared_ptr<T> FindInstance(std::string_view tag) {
    if (tag.empty()) return nullptr;
    std::lock_guard lock(TableLock());
    auto& table = Table();
    if (!table) return nullptr;
    auto it = table->find(tag);
    return it != table->end() ? it->second : nullptr;
  }

  // False for an empty tag; true when no table exists yet; otherwise whether the tag was removed.
  static bool DelInstance(std::string_view tag) {
    if (tag.empty()) return false;
    std::shared_ptr<T> removed;  // freed after the table lock is released
    {
      std::lock_guard lock(TableLock());
      auto& table = Table();
      if (!table) return true;
      auto it = table->find(tag);
      if (it == table->end()) return false;
      removed = std::move(it->second);
      table->erase(it);
    }
    return true;
  }

  // Destroy() on every data object, then the table is dropped (the next GetInstance starts anew).
  static void DestroyInstance() {
    std::unique_ptr<DataTable> table;
    {
      std::lock_guard lock(TableLock());
      table = std::move(Table());
    }
    if (!table) return;
    for (auto& [tag, data] : *table) data->Destroy();
  }

 private:
  using DataTable = std::map<std::string, std::shared_ptr<T>, std::less<>>;

  static std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
  }
  static std::unique_ptr<DataTable>& Table() {
    static std::unique_ptr<DataTable> table;
    return table;
  }
};

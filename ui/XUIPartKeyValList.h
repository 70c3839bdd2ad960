#pragma once
// XUIPartKeyValList: the insertion-ordered key/value list of the UI part model: parallel key and
// value lists, a key-to-position index and a count of the adds. A key is added once; reads by
// position or key give the default value when there is none. Its enumerator walks the pairs in
// insertion order: reading the current pair before the first step is an invalid operation, and
// using it after it was disposed an error of a disposed object.

#include <cstddef>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace XUIEditor::UIPart {

// A disposed enumerator was used.
struct ObjectDisposedError : std::logic_error {
  using std::logic_error::logic_error;
};
// The enumerator's current pair was read where there is none.
struct InvalidOperationError : std::logic_error {
  using std::logic_error::logic_error;
};

template <class K, class V>
class XUIPartKeyValList {
 public:
  class Enumerator {
   public:
    explicit Enumerator(const XUIPartKeyValList* list) : mList(list) {}
    // Steps to the next pair; false past the end.
    bool MoveNext() {
      Check();
      if (mIndex + 1 >= static_cast<long>(mList->Count())) {
        mIndex = static_cast<long>(mList->Count());
        return false;
      }
      ++mIndex;
      return true;
    }
    std::pair<K, V> Current() const {
      Check();
      if (mIndex < 0 || mIndex >= static_cast<long>(mList->Count()))
        throw InvalidOperationError("Enumeration has either not started or has already finished.");
      const auto i = static_cast<std::size_t>(mIndex);
      return {mList->_KeyList[i], mList->_ValueList[i]};
    }
    void Reset() {
      Check();
      mIndex = -1;
    }
    void Dispose() { mList = nullptr; }

   private:
    void Check() const {
      if (!mList) throw ObjectDisposedError("Cannot access a disposed object: XUIPartKeyValList enumerator.");
    }
    const XUIPartKeyValList* mList;
    long mIndex = -1;
  };

  std::size_t Count() const { return _KeyList.size(); }
  // False, nothing added, for a key already there.
  bool Add(const K& k, const V& v) {
    if (_IndexDict.count(k)) return false;
    _IndexDict.emplace(k, _KeyList.size());
    _KeyList.push_back(k);
    _ValueList.push_back(v);
    ++_AddRefCount;
    return true;
  }
  bool ContainsKey(const K& k) const { return _IndexDict.count(k) != 0; }
  // The value at the position; the default value outside 0 .. Count − 1.
  V operator[](long index) const {
    return index >= 0 && index < static_cast<long>(Count()) ? _ValueList[static_cast<std::size_t>(index)] : V{};
  }
  V GetValueByKey(const K& k) const {
    auto it = _IndexDict.find(k);
    return it == _IndexDict.end() ? V{} : _ValueList[it->second];
  }
  // False, with the defaults, outside 0 .. Count − 1.
  bool GetKeyValueAt(long index, K& k, V& v) const {
    if (index < 0 || index >= static_cast<long>(Count())) {
      k = K{};
      v = V{};
      return false;
    }
    k = _KeyList[static_cast<std::size_t>(index)];
    v = _ValueList[static_cast<std::size_t>(index)];
    return true;
  }
  void Clear() {
    _AddRefCount = 0;
    _IndexDict.clear();
    _KeyList.clear();
    _ValueList.clear();
  }
  Enumerator GetEnumerator() const { return Enumerator(this); }
  const std::vector<K>& keys() const { return _KeyList; }
  const std::vector<V>& values() const { return _ValueList; }
  int addRefCount() const { return _AddRefCount; }

 private:
  std::vector<K> _KeyList;
  std::vector<V> _ValueList;
  std::map<K, std::size_t> _IndexDict;
  int _AddRefCount = 0;
};

}  // namespace XUIEditor::UIPart

#pragma once
// XKeyValDict<K,V>: an ordered dictionary whose persisted form is the plain list of its pairs.
// After loading, the two maps are rebuilt from the list; a pair with a null or repeated key is
// skipped with an error but stays in the list (positions keep counting it).
//
// A skipped pair is not an entry of the dictionary: RemoveAt on one removes the pair from the list
// and leaves the live entry of its key alone; SetValAt on one answers false and changes nothing;
// removing a key's live pair makes its next pair in the list the entry. So the maps always equal
// what a reload of the pair list would build.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/XKeyValueList.h"
#include "foundation/XLog.h"

class XKeyValDictBase {
 public:
  virtual ~XKeyValDictBase() = default;

 protected:
  XKeyValDictBase() = default;
  XKeyValDictBase(const XKeyValDictBase&) = default;
  XKeyValDictBase& operator=(const XKeyValDictBase&) = default;
};

template <class K, class V>
class XKeyValDict : public XKeyValDictBase {
 public:
  class XKeyValDictPair : public XKeyValDictBase {
   public:
    XKeyValDictPair() = default;
    XKeyValDictPair(K key, V val) : k(std::move(key)), v(std::move(val)) {}
    K k{};
    V v{};
  };
  using Map = std::unordered_map<K, V>;

  bool IsReadOnly() const { return false; }

  // Dictionary views: hash-map order, not the pair list's.
  int32_t Count() const { return static_cast<int32_t>(_dictKeyVals.size()); }
  std::vector<K> Keys() const {
    std::vector<K> keys;
    keys.reserve(_dictKeyVals.size());
    for (const auto& [k, v] : _dictKeyVals) keys.push_back(k);
    return keys;
  }
  std::vector<V> Values() const {
    std::vector<V> values;
    values.reserve(_dictKeyVals.size());
    for (const auto& [k, v] : _dictKeyVals) values.push_back(v);
    return values;
  }
  typename Map::const_iterator begin() const { return _dictKeyVals.begin(); }
  typename Map::const_iterator end() const { return _dictKeyVals.end(); }

  // Reading by key: an absent key is a key-not-found error.
  const V& operator[](const K& k) const {
    auto it = _dictKeyVals.find(k);
    if (it == _dictKeyVals.end()) throw std::out_of_range("The given key was not present in the dictionary.");
    return it->second;
  }
  // Writing by key: changes an existing key only.
  void Set(const K& k, V v) { SetValByKey(k, std::move(v)); }

  bool ContainsKey(const K& k) const { return _dictKeyVals.count(k) != 0; }
  bool TryGetValue(const K& k, V& v) const {
    auto it = _dictKeyVals.find(k);
    if (it == _dictKeyVals.end()) {
      v = V{};
      return false;
    }
    v = it->second;
    return true;
  }

  // An existing key is silently ignored.
  void Add(const K& k, V v) { AddKeyVal(k, std::move(v)); }
  void Add(const std::pair<K, V>& pair) { AddKeyVal(pair.first, pair.second); }
  bool Remove(const K& k) { return RemoveByKey(k); }
  bool Remove(const std::pair<K, V>& pair) {
    if (!Contains(pair)) return false;
    RemoveAt(FindIndexByKey(pair.first));
    return true;
  }
  bool Contains(const std::pair<K, V>& pair) const {
    auto it = _dictKeyVals.find(pair.first);
    if (it == _dictKeyVals.end() || xkv_detail::IsNull(it->second)) return false;
    return it->second == pair.second;
  }

  void Clear() {
    _dictKeyIndexes.clear();
    _dictKeyVals.clear();
    _dictPairs.clear();
  }

  // Does nothing for a missing array, a negative start or too little room.
  void CopyTo(std::span<std::pair<K, V>> array, int32_t arrayIndex) const {
    if (array.data() == nullptr || arrayIndex < 0) return;
    if (array.size() - std::min(array.size(), static_cast<size_t>(arrayIndex)) < _dictKeyVals.size()) return;
    size_t i = static_cast<size_t>(arrayIndex);
    for (const auto& [k, v] : _dictKeyVals) array[i++] = {k, v};
  }

  int32_t FindIndexByKey(const K& k) const {
    auto it = _dictKeyIndexes.find(k);
    return it == _dictKeyIndexes.end() ? -1 : it->second;
  }

  bool AddKeyVal(const K& k, V v) {
    if (xkv_detail::IsNull(k) || _dictKeyVals.count(k) != 0) return false;
    _dictKeyIndexes.emplace(k, static_cast<int32_t>(_dictPairs.size()));
    _dictKeyVals.emplace(k, v);
    _dictPairs.emplace_back(k, std::move(v));
    return true;
  }

  void RemoveAt(int32_t index) {
    if (index < 0 || index >= PairCount()) return;
    bool live = IsLivePair(index);
    K key = std::move(_dictPairs[index].k);
    if (live) {
      _dictKeyVals.erase(key);
      _dictKeyIndexes.erase(key);
    }
    _dictPairs.erase(_dictPairs.begin() + index);
    // Later live pairs move down by one; skipped pairs have no index entry to lower.
    for (int32_t p = index; p < PairCount(); ++p) {
      auto it = IndexEntry(_dictPairs[p].k);
      if (it != _dictKeyIndexes.end() && it->second == p + 1) it->second = p;
    }
    // The next pair of a removed key becomes its entry, as a reload of the list would make it.
    if (live) {
      for (int32_t p = index; p < PairCount(); ++p) {
        if (_dictPairs[p].k == key) {
          _dictKeyIndexes.emplace(key, p);
          _dictKeyVals.emplace(key, _dictPairs[p].v);
          break;
        }
      }
    }
  }

  bool RemoveByKey(const K& k) {
    int32_t index = FindIndexByKey(k);
    if (index < 0) return false;
    RemoveAt(index);
    return true;
  }

  bool SetValAt(int32_t index, V v) {
    if (index < 0 || index >= PairCount() || !IsLivePair(index)) return false;
    XKeyValDictPair& pair = _dictPairs[index];
    _dictKeyVals[pair.k] = v;
    pair.v = std::move(v);
    return true;
  }

  bool SetValByKey(const K& k, V v) { return SetValAt(FindIndexByKey(k), std::move(v)); }

  V GetValAt(int32_t index) const { return index < 0 || index >= PairCount() ? V{} : _dictPairs[index].v; }
  V GetValByKey(const K& k) const { return GetValAt(FindIndexByKey(k)); }

  // Persistence: the pair list is the whole stored content; the maps are rebuilt after loading.
  const std::vector<XKeyValDictPair>& GetPairs() const { return _dictPairs; }
  int32_t PairCount() const { return static_cast<int32_t>(_dictPairs.size()); }
  void LoadPairs(std::vector<XKeyValDictPair> pairs) {
    _dictPairs = std::move(pairs);
    OnAfterDeserialize();
  }
  void OnBeforeSerialize() {}
  void OnAfterDeserialize() {
    _dictKeyIndexes.clear();
    _dictKeyVals.clear();
    for (int32_t p = 0; p < PairCount(); ++p) {
      const XKeyValDictPair& pair = _dictPairs[p];
      if (xkv_detail::IsNull(pair.k)) {
        XLog::LogError("[XKeyValDict] key is null");
      } else if (_dictKeyVals.count(pair.k) != 0) {
        XLog::LogError("[XKeyValDict] key is duplicate");
      } else {
        _dictKeyIndexes.emplace(pair.k, p);
        _dictKeyVals.emplace(pair.k, pair.v);
      }
    }
  }

 private:
  typename std::unordered_map<K, int32_t>::iterator IndexEntry(const K& k) {
    if (xkv_detail::IsNull(k)) return _dictKeyIndexes.end();
    return _dictKeyIndexes.find(k);
  }
  // Whether the pair at a position is the dictionary's entry of its key (not a skipped pair).
  bool IsLivePair(int32_t index) {
    auto it = IndexEntry(_dictPairs[index].k);
    return it != _dictKeyIndexes.end() && it->second == index;
  }

  std::vector<XKeyValDictPair> _dictPairs;
  std::unordered_map<K, int32_t> _dictKeyIndexes;
  Map _dictKeyVals;
};

#pragma once
// XKeyValueList<K,V>: an insertion-ordered map (key list, value list, key index) with positional
// and keyed access. The index holds each key's insertion number, not its position: entries only
// ever join at the end, so the numbers stay ascending along the list and a key's position is a
// binary search away, while a removal re-indexes nothing. The lists keep a spare stretch before
// their first entry: a removal in the front half moves the entries before it one slot back into
// it, one in the back half those after it one slot forward, so emptying a long list from either
// end stays linear. XKeyValueList<V> is the same map keyed by integers it hands out itself
// (1, 2, 3, ... in order of addition). Not synchronised: owners lock around shared use.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// Raised by an enumerator used after its release.
class XObjectDisposedError : public std::logic_error {
 public:
  explicit XObjectDisposedError(const std::string& objectName)
      : std::logic_error("Cannot access a disposed object. Object name: '" + objectName + "'.") {}
};

// A read-only view of one of a list's columns, in list order. Valid until the list next changes;
// converts to a vector where a copy is wanted.
template <class T>
class XListView {
 public:
  using value_type = T;
  using const_iterator = const T*;
  using iterator = const_iterator;

  XListView() = default;
  explicit XListView(std::span<const T> items) : mItems(items) {}

  const_iterator begin() const { return mItems.data(); }
  const_iterator end() const { return mItems.data() + mItems.size(); }
  size_t size() const { return mItems.size(); }
  bool empty() const { return mItems.empty(); }
  const T& operator[](size_t i) const { return mItems[i]; }

  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }
  friend bool operator==(const XListView& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::span<const T> mItems;
};

namespace xkv_detail {

// Whether a value counts as missing (null); plain values are always present.
template <class V>
bool IsNull(const V& v) {
  if constexpr (std::is_pointer_v<V> || std::is_null_pointer_v<V>) {
    return v == nullptr;
  } else if constexpr (requires { v.has_value(); }) {
    return !v.has_value();
  } else if constexpr (!std::is_arithmetic_v<V> && !std::is_enum_v<V> &&
                       requires { static_cast<bool>(v); }) {
    return !static_cast<bool>(v);  // smart pointers, handles, callbacks
  } else {
    return false;
  }
}

// Text keys are looked up by string_view without building a string.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class K>
struct IndexMap {
  using type = std::unordered_map<K, int64_t>;
};
template <>
struct IndexMap<std::string> {
  using type = std::unordered_map<std::string, int64_t, TextHash, std::equal_to<>>;
};

}  // namespace xkv_detail

template <class K, class V = void>
class XKeyValueList {
 public:
  using KeyType = K;
  using ValueType = V;

  class Enumerator;

  int32_t Count() const { return static_cast<int32_t>(_KeyList.size() - _Head); }
  int32_t AddRefCount() const { return _AddRefCount; }

  void Clear() {
    _AddRefCount = 0;
    _Head = 0;
    _IndexDict.clear();
    _NumberList.clear();
    _KeyList.clear();
    _ValueList.clear();
  }

  // Positional indexer: a bad position is a caller error.
  V& operator[](int32_t index) { return _ValueList[CheckedIndex(index)]; }
  const V& operator[](int32_t index) const { return _ValueList[CheckedIndex(index)]; }

  // The keys and the values in list order, as views of the live lists.
  XListView<K> GetKeyList() const { return XListView<K>(std::span<const K>(_KeyList).subspan(_Head)); }
  XListView<V> GetValueList() const { return XListView<V>(std::span<const V>(_ValueList).subspan(_Head)); }

  bool Add(const K& k, V v) {
    auto [it, inserted] = _IndexDict.try_emplace(k, _NextNumber);
    if (!inserted) return false;
    _NumberList.push_back(_NextNumber++);
    _KeyList.push_back(k);
    _ValueList.push_back(std::move(v));
    ++_AddRefCount;
    return true;
  }

  template <class Q>
  int32_t FindIndex(const Q& k) const {
    auto it = _IndexDict.find(k);
    if (it == _IndexDict.end()) return -1;
    const auto first = _NumberList.begin() + static_cast<std::ptrdiff_t>(_Head);
    return static_cast<int32_t>(std::lower_bound(first, _NumberList.end(), it->second) - first);
  }

  void RemoveAt(int32_t index) {
    if (index < 0 || index >= Count()) return;
    const size_t at = _Head + static_cast<size_t>(index);
    _IndexDict.erase(_KeyList[at]);
    // Released once the lists are whole again: its destruction may run code that reads them.
    [[maybe_unused]] V removed = std::move(_ValueList[at]);
    if (index < Count() / 2) {
      CloseFromFront(_KeyList, at);
      CloseFromFront(_ValueList, at);
      CloseFromFront(_NumberList, at);
      ++_Head;
      // The spare stretch never outgrows the entries: trimming it is paid for by the removals
      // that made it.
      if (_Head >= _KeyList.size() - _Head) {
        TrimFront(_KeyList);
        TrimFront(_ValueList);
        TrimFront(_NumberList);
        _Head = 0;
      }
    } else {
      _KeyList.erase(_KeyList.begin() + static_cast<std::ptrdiff_t>(at));
      _ValueList.erase(_ValueList.begin() + static_cast<std::ptrdiff_t>(at));
      _NumberList.erase(_NumberList.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }

  template <class Q>
  bool Remove(const Q& k) {
    int32_t index = FindIndex(k);
    if (index < 0) return false;
    RemoveAt(index);
    return true;
  }

  template <class Q>
  bool ContainsKey(const Q& k) const {
    return _IndexDict.find(k) != _IndexDict.end();
  }

  template <class Q>
  bool TryGetValue(const Q& k, V& v) const {
    int32_t index = FindIndex(k);
    if (index < 0) {
      v = V{};
      return false;
    }
    v = _ValueList[_Head + static_cast<size_t>(index)];
    return true;
  }

  template <class Q>
  V GetValueByKey(const Q& k) const {
    int32_t index = FindIndex(k);
    return index < 0 ? V{} : _ValueList[_Head + static_cast<size_t>(index)];
  }

  // A pointer to the stored value, or nullptr: keyed access without a copy.
  template <class Q>
  V* FindValue(const Q& k) {
    int32_t index = FindIndex(k);
    return index < 0 ? nullptr : &_ValueList[_Head + static_cast<size_t>(index)];
  }

  bool GetKeyValueAt(int32_t index, K& k, V& v) const {
    if (index < 0 || index >= Count()) {
      k = K{};
      v = V{};
      return false;
    }
    k = _KeyList[_Head + static_cast<size_t>(index)];
    v = _ValueList[_Head + static_cast<size_t>(index)];
    return true;
  }

  V GetValueAt(int32_t index) const {
    return index < 0 || index >= Count() ? V{} : _ValueList[_Head + static_cast<size_t>(index)];
  }
  K GetKeyAt(int32_t index) const {
    return index < 0 || index >= Count() ? K{} : _KeyList[_Head + static_cast<size_t>(index)];
  }

  // Removes the entry unless its value is null (plain values always count as present).
  V TakeValueAt(int32_t index) {
    V v = GetValueAt(index);
    if (!xkv_detail::IsNull(v)) RemoveAt(index);
    return v;
  }

  // Removes the entry whatever its value.
  template <class Q>
  V TakeValueByKey(const Q& k) {
    int32_t index = FindIndex(k);
    if (index < 0) return V{};
    V v = std::move(_ValueList[_Head + static_cast<size_t>(index)]);
    RemoveAt(index);
    return v;
  }

  Enumerator GetEnumerator() { return Enumerator(this); }

  // Iteration protocol of the scripts' enumerations: it keeps no version, so a change of the list
  // during an enumeration simply continues from the next position of the list as it is then.
  // The enumerator must not outlive its list.
  class Enumerator {
   public:
    using Pair = std::pair<K, V>;

    explicit Enumerator(XKeyValueList* parent) : mParent(parent) {}

    bool MoveNext() {
      CheckAlive();
      if (mNext < 0 || mNext >= mParent->Count()) {
        mNext = -1;
        mCurrent = Pair{};
        return false;
      }
      mParent->GetKeyValueAt(mNext, mCurrent.first, mCurrent.second);
      ++mNext;
      return true;
    }
    // The typed current pair, without checks.
    const Pair& Current() const { return mCurrent; }
    // The untyped current pair: only inside an enumeration.
    const Pair& CurrentChecked() const {
      CheckAlive();
      if (mNext <= 0) throw std::logic_error("Enumeration has either not started or has already finished.");
      return mCurrent;
    }
    void Reset() {
      CheckAlive();
      mCurrent = Pair{};
      mNext = 0;
    }
    void Dispose() { mParent = nullptr; }

   private:
    void CheckAlive() const {
      if (!mParent) throw XObjectDisposedError("XKeyValueList.Enumerator");
    }
    XKeyValueList* mParent;
    Pair mCurrent{};
    int32_t mNext = 0;
  };

 protected:
  // The slot of a position; a bad position throws.
  size_t CheckedIndex(int32_t index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("XKeyValueList index out of range");
    return _Head + static_cast<size_t>(index);
  }

  // Moves the entries from the first up to the one before `at` one slot on, over `at`; the first
  // slot joins the spare stretch, emptied.
  template <class T>
  void CloseFromFront(std::vector<T>& items, size_t at) const {
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(_Head);
    const auto gap = items.begin() + static_cast<std::ptrdiff_t>(at);
    std::move_backward(first, gap, gap + 1);
    *first = T{};
  }
  template <class T>
  void TrimFront(std::vector<T>& items) const {
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(_Head));
  }

  int32_t _AddRefCount = 0;
  // Slots [0, _Head) of the three lists are spare; the entries follow.
  size_t _Head = 0;
  std::vector<K> _KeyList;
  std::vector<V> _ValueList;
  // Key -> insertion number; the numbers of the entries in list order, ascending.
  typename xkv_detail::IndexMap<K>::type _IndexDict;
  std::vector<int64_t> _NumberList;
  int64_t _NextNumber = 0;
};

// The single-type form: keyed by the numbers it hands out.
template <class V>
class XKeyValueList<V, void> : public XKeyValueList<int32_t, V> {
  using Base = XKeyValueList<int32_t, V>;

 public:
  using Base::Add;

  // The key is AddRefCount + 1, so keys run 1, 2, 3, ... and are not reused after removals. When
  // an entry added under an explicit key already holds that number, the next free number is taken,
  // so the key returned is always the key of the value just added.
  int32_t Add(V v) {
    int32_t key = this->_AddRefCount + 1;
    while (this->ContainsKey(key)) ++key;
    Base::Add(key, std::move(v));
    return key;
  }
};

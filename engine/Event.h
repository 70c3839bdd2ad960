#pragma once
// Removable callbacks. std::function has no identity, so a Callback carries a key (owner and
// member, a script reference, or a token) and two callbacks are equal when their keys are.
// Event<Args...> is a multicast list of them: += appends (duplicates allowed), -= removes the
// last entry with an equal key, Invoke calls a snapshot in subscription order.

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Exceptions.h"

namespace engine {

// Identity of a callback: an owner address plus up to 16 bytes telling which of the owner's
// callbacks it is (a member pointer's bytes, a script reference number, a caller's token).
struct CallbackKey {
  const void* owner = nullptr;
  std::array<unsigned char, 16> which{};

  static CallbackKey Token(const void* owner, std::uint64_t token) {
    CallbackKey key;
    key.owner = owner;
    std::memcpy(key.which.data(), &token, sizeof token);
    return key;
  }
  template <class M>
  static CallbackKey Member(const void* owner, M member) {
    static_assert(sizeof(M) <= 16, "member pointer too large for a callback key");
    CallbackKey key;
    key.owner = owner;
    std::memcpy(key.which.data(), &member, sizeof(M));
    return key;
  }
  bool empty() const { return owner == nullptr && which == std::array<unsigned char, 16>{}; }
  friend bool operator==(const CallbackKey&, const CallbackKey&) = default;
};

template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  Callback() = default;
  Callback(std::nullptr_t) {}
  Callback(CallbackKey key, std::function<R(Args...)> fn) : mKey(key), mFn(std::move(fn)) {}

  // A member function of an object; the key is (object, member).
  template <class T, class M>
  static Callback Bind(T* object, M member) {
    return Callback(CallbackKey::Member(object, member), [object, member](Args... args) -> R {
      return (object->*member)(std::forward<Args>(args)...);
    });
  }
  // A member function of an engine object held weakly, for lists that may outlive it: once the
  // object is freed or destroyed the call does nothing. An event calls a snapshot, so a handler
  // can reach a subscriber that an earlier handler destroyed. The object must already be owned
  // (a component once added); the key is Bind's, so either form removes the other.
  template <class T, class M>
  static Callback BindWeak(T* object, M member) {
    return Callback(CallbackKey::Member(object, member),
                    [weak = object->weak_from_this(), object, member](Args... args) -> R {
                      const auto alive = weak.lock();
                      if (!alive || alive->IsDestroyed()) return R();
                      return (object->*member)(std::forward<Args>(args)...);
                    });
  }
  // A free function; its address is the key.
  static Callback Function(R (*fn)(Args...)) { return Callback(CallbackKey::Member(nullptr, fn), fn); }

  explicit operator bool() const { return static_cast<bool>(mFn); }
  R operator()(Args... args) const { return mFn(std::forward<Args>(args)...); }
  const CallbackKey& key() const { return mKey; }
  friend bool operator==(const Callback& a, const Callback& b) { return a.mKey == b.mKey; }

 private:
  CallbackKey mKey;
  std::function<R(Args...)> mFn;
};

template <class... Args>
class Event {
 public:
  using Handler = Callback<void(Args...)>;

  void Add(Handler handler) {
    if (handler) mHandlers.push_back(std::move(handler));
  }
  // Removes the last subscription with the same key; false when there is none.
  bool Remove(const Handler& handler) { return Remove(handler.key()); }
  bool Remove(const CallbackKey& key) {
    for (auto it = mHandlers.rbegin(); it != mHandlers.rend(); ++it) {
      if (it->key() == key) {
        mHandlers.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  Event& operator+=(Handler handler) {
    Add(std::move(handler));
    return *this;
  }
  Event& operator-=(const Handler& handler) {
    Remove(handler);
    return *this;
  }
  bool Contains(const CallbackKey& key) const {
    for (const auto& h : mHandlers)
      if (h.key() == key) return true;
    return false;
  }
  std::size_t size() const { return mHandlers.size(); }
  const std::vector<Handler>& handlers() const { return mHandlers; }
  bool empty() const { return mHandlers.empty(); }
  void Clear() { mHandlers.clear(); }

  // Calls every subscriber of a snapshot; an exception stops the call and reaches the caller.
  void Invoke(Args... args) const {
    auto snapshot = mHandlers;
    for (const auto& h : snapshot) h(args...);
  }
  // Calls every subscriber; an exception from one is logged and the others still run. The
  // engine raises its own events this way.
  void InvokeAll(Args... args) const {
    auto snapshot = mHandlers;
    for (const auto& h : snapshot) {
      try {
        h(args...);
      } catch (...) {
        LogCaughtException();
      }
    }
  }

 private:
  std::vector<Handler> mHandlers;
};

}  // namespace engine

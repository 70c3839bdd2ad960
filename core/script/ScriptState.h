#pragma once
// The script state: one LuaJIT state with the runtime's registry data (class tables per type,
// the release queue, shared references, the engine handle cache and the last error).
// Main thread only: references, their holder counts and the release queue are plain data, so
// debug builds assert the main thread (the engine's assert) wherever they change. A worker that
// ends up with the last copy of a reference or a callback hands it to the thread framework
// (XThreadEventQueue::FreeOnMainThread), which lets it go on the main thread.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/script/Lua.h"
#include "core/script/ScriptTypes.h"
#include "engine/MainThread.h"

namespace script {

class State;
class LuaRef;
class LuaFunction;
class LuaTable;
using LuaFunctionPtr = std::shared_ptr<LuaFunction>;
using LuaTablePtr = std::shared_ptr<LuaTable>;

// What a reference knows of its state; cleared when the state closes so late releases are no-ops.
struct StateLife {
  lua_State* L = nullptr;
  State* state = nullptr;
};

// A counted reference to a script value kept in the registry. It starts with one holder;
// Release drops one, and the value is let go when none is left (or when the object dies).
// A released reference counts as missing: IsAlive is false and Push pushes nil.
class LuaRef : public std::enable_shared_from_this<LuaRef> {
 public:
  virtual ~LuaRef();
  LuaRef(const LuaRef&) = delete;
  LuaRef& operator=(const LuaRef&) = delete;

  int RefNumber() const { return mRef; }
  bool IsAlive() const { return mRef > 0 && mLife->L != nullptr; }
  int Holders() const { return mHolders; }
  void Retain() {
    ENGINE_ASSERT_MAIN_THREAD();
    ++mHolders;
  }
  void Release();
  // Lets the value go at once, whatever the holder count.
  void Dispose();
  // One Release at the state's next collection step.
  void QueueRelease();
  // Pushes the value, or nil when released; returns whether it was alive.
  bool Push(lua_State* L) const;
  lua_State* StateL() const { return mLife->L; }

 protected:
  LuaRef(std::shared_ptr<StateLife> life, int ref, bool shared, int holders);

 private:
  friend class State;
  std::shared_ptr<StateLife> mLife;
  int mRef;
  int mHolders;
  bool mShared;
};

class LuaFunction final : public LuaRef {
 public:
  LuaFunction(std::shared_ptr<StateLife> life, int ref, bool shared, int holders)
      : LuaRef(std::move(life), ref, shared, holders) {}
};

class LuaTable final : public LuaRef {
 public:
  LuaTable(std::shared_ptr<StateLife> life, int ref, bool shared, int holders)
      : LuaRef(std::move(life), ref, shared, holders) {}
};

// The registry references of one registered type in one state.
struct ClassSlot {
  int table = LUA_NOREF;    // class table, also the metatable of its instances
  int getters = LUA_NOREF;  // instance variable getters by name
  int setters = LUA_NOREF;  // instance variable setters by name
  int values = LUA_NOREF;   // metatable of by-value instances stored in the handle (no __gc)
};

class State {
 public:
  State();
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  lua_State* L() const { return mL; }
  // The runtime's main state: the most recently created state still open.
  static State* Main() { return gMain; }
  static State* From(lua_State* L);

  // Opens LPeg and both cjson variants into package.loaded, as `require` finds them.
  void OpenNatives();
  // Runs a chunk of text in a protected call; throws ScriptError.
  void DoString(const std::string& code, const std::string& chunkName = "=chunk");

  // A new reference to the function (or table) at idx, one holder, or null for nil;
  // anything else throws TypeError.
  LuaFunctionPtr ToFunction(lua_State* L, int idx);
  LuaTablePtr ToTable(lua_State* L, int idx);
  // The one live reference the bridge uses for this function or table: the same script value
  // gives the same reference (and reference number) while it is alive. Zero holders: each
  // user retains it.
  LuaFunctionPtr SharedFunction(lua_State* L, int idx);
  LuaTablePtr SharedTable(lua_State* L, int idx);

  void QueueRelease(std::shared_ptr<LuaRef> ref);
  // The per-frame collection step: performs the queued releases.
  void Collect();
  size_t PendingReleases() const { return mReleaseQueue.size(); }
  // One step of the sweep of handles to destroyed engine objects: their cache entries go, and
  // the collector takes one step.
  void StepCollect();

  const std::string& LastError() const { return mLastError; }
  void SetLastError(std::string text) { mLastError = std::move(text); }

  ClassSlot& Slot(TypeIdT id) {
    if (id >= mSlots.size()) mSlots.resize(id + 64);
    return mSlots[id];
  }
  const ClassSlot* FindSlot(TypeIdT id) const { return id < mSlots.size() ? &mSlots[id] : nullptr; }

  int TracebackRef() const { return mTracebackRef; }
  int HandleCacheRef() const { return mHandleCacheRef; }
  // Shared metatables of the runtime's own value kinds.
  enum class Meta {
    Callback,
    Event,
    Int64,
    UInt64,
    Array,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Rect,
    Count
  };
  int MetaRef(Meta m) const { return mMetaRefs[static_cast<int>(m)]; }
  void SetMetaRef(Meta m, int ref) { mMetaRefs[static_cast<int>(m)] = ref; }
  const std::shared_ptr<StateLife>& Life() const { return mLife; }

  // Per-state data of other runtime parts (the bridge cache), destroyed before the Lua state.
  struct Extension {
    virtual ~Extension() = default;
  };
  template <class T>
  T& Ext() {
    auto& slot = mExtensions[TypeId<T>()];
    if (!slot) slot = std::make_unique<T>();
    return static_cast<T&>(*slot);
  }

 private:
  friend class LuaRef;
  void Unref(LuaRef& ref);
  template <class R>
  std::shared_ptr<R> MakeRef(lua_State* L, int idx, bool shared);

  static State* gMain;
  lua_State* mL = nullptr;
  State* mPrevMain = nullptr;
  std::shared_ptr<StateLife> mLife;
  std::vector<ClassSlot> mSlots;
  std::vector<std::shared_ptr<LuaRef>> mReleaseQueue;
  std::unordered_map<int, std::weak_ptr<LuaRef>> mShared;  // shared reference number -> ref
  std::unordered_map<TypeIdT, std::unique_ptr<Extension>> mExtensions;
  std::string mLastError;
  int mTracebackRef = LUA_NOREF;
  int mHandleCacheRef = LUA_NOREF;
  int mIdentityRef = LUA_NOREF;  // script value -> shared reference number
  int mMetaRefs[static_cast<int>(Meta::Count)];
};

// Restores the stack top on scope exit.
class StackGuard {
 public:
  explicit StackGuard(lua_State* L) : mL(L), mTop(lua_gettop(L)) {}
  ~StackGuard() { lua_settop(mL, mTop); }
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;
  int Top() const { return mTop; }

 private:
  lua_State* mL;
  int mTop;
};

// The runtime's debug log; by default lines go to the engine console as info lines.
void SetDebugLog(std::function<void(const std::string&)> sink);
void DebugLog(const std::string& line);

// "number expected, got string" style type text for the value at idx.
std::string TypeErrorText(lua_State* L, int idx, const std::string& expected);

}  // namespace script

#pragma once
// Per-frame tasks as the scripts hold them. A task not yet started travels as a task object,
// which the member that starts tasks takes (once); a started task travels as a handle that the
// members that stop tasks take back. A spent task object or a handle of a task that has finished
// or was stopped reads as absent to those members, and is pushed as nil. Part of ScriptStack.h,
// which includes it.

#include <memory>
#include <utility>

#include "core/script/ScriptStack.h"
#include "engine/Coroutine.h"

namespace script {

// The script classes behind the two forms (registered with the engine's classes).
struct TaskBox {
  engine::Task task;
};
struct CoroutineBox {
  engine::Coroutine coroutine;
};

template <>
struct IsLibraryType<engine::Task> : std::true_type {};
template <>
struct IsLibraryType<engine::Coroutine> : std::true_type {};

template <>
struct Traits<engine::Task> {
  static TaskBox* Box(lua_State* L, int idx) {
    Handle* h = ToHandle(L, idx);
    if (!h || h->head.type != TypeId<TaskBox>() || !h->Alive()) return nullptr;
    return static_cast<TaskBox*>(h->ptr);
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Box(L, idx) != nullptr; }
  // Takes the task out of its object: a second start gets none.
  static engine::Task Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    TaskBox* box = Box(L, idx);
    if (!box) detail::ThrowType(L, idx, TypeName(TypeId<TaskBox>()));
    return std::move(box->task);
  }
  static void Push(lua_State* L, engine::Task& task) {
    if (!task || task.done()) {
      lua_pushnil(L);
      return;
    }
    auto box = std::make_shared<TaskBox>();
    box->task = std::move(task);
    detail::PushHostHandle(L, TypeId<TaskBox>(), box.get(), box);
  }
  static void Push(lua_State* L, engine::Task&& task) { Push(L, task); }
};

template <>
struct Traits<engine::Coroutine> {
  static CoroutineBox* Box(lua_State* L, int idx) {
    Handle* h = ToHandle(L, idx);
    if (!h || h->head.type != TypeId<CoroutineBox>() || !h->Alive()) return nullptr;
    return static_cast<CoroutineBox*>(h->ptr);
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Box(L, idx) != nullptr; }
  static engine::Coroutine Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    CoroutineBox* box = Box(L, idx);
    if (!box) detail::ThrowType(L, idx, TypeName(TypeId<CoroutineBox>()));
    return box->coroutine;
  }
  static void Push(lua_State* L, const engine::Coroutine& coroutine) {
    if (!coroutine.IsRunning()) {
      lua_pushnil(L);
      return;
    }
    auto box = std::make_shared<CoroutineBox>();
    box->coroutine = coroutine;
    detail::PushHostHandle(L, TypeId<CoroutineBox>(), box.get(), box);
  }
};

}  // namespace script

/*
 * Names Delegate instantiations for callback signatures, grouped by where the signatures come
 * from. Nothing here runs: each alias pairs a function type with a tag that serves only as a type
 * argument, so the structs named inside the aliases need no definition. Action and TweenCallback,
 * for example, are both void() yet are two unrelated types, which overloads and template
 * specialisations can tell apart. Getter and Setter leave the value type open and therefore take
 * their tags from templates.
 */
#pragma once
// Callback types of the base library and the engine that native code hands to scripts or takes
// from them. Types of one shape stay distinct through their tags.

#include <string>
#include <vector>

#include "core/script/ScriptDelegate.h"
#include "engine/Log.h"

namespace script::sys {

// Carries the value type into the tag, so GetterTag<int> and GetterTag<float> are unrelated types.
// It holds no data.
template <class T>
struct GetterTag {};
template <class T>
struct SetterTag {};

// base library
using Action = Delegate<void(), struct ActionTag>;
using Predicate_int = Delegate<bool(int), struct PredicateIntTag>;
using Action_int = Delegate<void(int), struct ActionIntTag>;
using Comparison_int = Delegate<int(int, int), struct ComparisonIntTag>;
using Func_int_int = Delegate<int(int), struct FuncIntIntTag>;
using Action_bool = Delegate<void(bool), struct ActionBoolTag>;
using Action_string = Delegate<void(std::string), struct ActionStringTag>;
using Func_bool = Delegate<bool(), struct FuncBoolTag>;
using Predicate_string = Delegate<bool(std::string), struct PredicateStringTag>;
using Comparison_string = Delegate<int(std::string, std::string), struct ComparisonStringTag>;
using Func_string_bool = Delegate<bool(std::string), struct FuncStringBoolTag>;
using Action_strings = Delegate<void(std::vector<std::string>), struct ActionStringsTag>;

// engine events
using EventAction = Delegate<void(), struct EventActionTag>;
using EventAction_string = Delegate<void(std::string), struct EventActionStringTag>;
using EventAction_float = Delegate<void(float), struct EventActionFloatTag>;
using EventAction_bool = Delegate<void(bool), struct EventActionBoolTag>;

// engine application, audio clip and canvas
using AdvertisingIdentifierCallback =
    Delegate<void(std::string, bool, std::string), struct AdvertisingIdentifierCallbackTag>;
using LowMemoryCallback = Delegate<void(), struct LowMemoryCallbackTag>;
using LogCallback = Delegate<void(std::string, std::string, engine::LogType), struct LogCallbackTag>;
using PCMReaderCallback = Delegate<void(std::vector<float>), struct PCMReaderCallbackTag>;
using PCMSetPositionCallback = Delegate<void(int), struct PCMSetPositionCallbackTag>;
using WillRenderCanvases = Delegate<void(), struct WillRenderCanvasesTag>;

// tweening library
using TweenCallback = Delegate<void(), struct TweenCallbackTag>;
using TweenCallback_int = Delegate<void(int), struct TweenCallbackIntTag>;
using TweenCallback_float = Delegate<void(float), struct TweenCallbackFloatTag>;
template <class T>
using Getter = Delegate<T(), GetterTag<T>>;
// Setter<bool> becomes Delegate<void(bool), SetterTag<bool>>: the same shape as Action_bool, but a
// different type because the tags differ.
template <class T>
using Setter = Delegate<void(T), SetterTag<T>>;

}  // namespace script::sys

// The error texts of member, constructor, variable and event calls.

#include "core/script/ScriptClass.h"

namespace script {
namespace detail {

// The count is quoted in the text, so a call with 3 arguments ends in "takes '3' arguments".
[[noreturn]] void ThrowArgCount(int given) {
  throw std::runtime_error("no overload for method takes '" + std::to_string(given) + "' arguments");
}

// The name comes from the running closure's first upvalue, so a caller must run inside a C closure
// created with the full member name there; without a string in that slot the text ends in "?".
[[noreturn]] void ThrowNoOverload(lua_State* L, const char* prefix) {
  const char* full = lua_tostring(L, lua_upvalueindex(1));
  throw std::runtime_error(std::string(prefix) + (full ? full : "?"));
}

[[noreturn]] void ThrowNilMember(lua_State* L) {
  throw std::runtime_error(std::string("attempt to index ") + ShortName(L) + " on a nil value");
}

[[noreturn]] void ThrowNilIndex(lua_State* L) {
  const char* key = lua_tostring(L, 2);
  throw std::runtime_error(std::string("attempt to index ") + (key ? key : "?") + " on a nil value");
}

// A handle whose object is gone gets the nil text whatever was caught, while a value that is no
// handle at all keeps the caught message.
int RaiseVarError(lua_State* L, const std::string& message) {
  Handle* h = ToHandle(L, 1);
  if (h && !h->Alive()) {
    const char* key = lua_tostring(L, 2);
    return RaiseCaught(L, std::string("attempt to index ") + (key ? key : "?") + " on a nil value");
  }
  return RaiseCaught(L, message);
}

// Key Changed on class Foo.Bar is reported as 'Foo.Bar.Changed'.
std::string EventAssignText(lua_State* L, TypeIdT cls) {
  const char* key = lua_tostring(L, 2);
  const std::string& full = TypeName(cls);
  return "The event '" + full + "." + (key ? key : "?") +
         "' can only appear on the left hand side of += or -= when used outside of the type '" + full + "'";
}

}  // namespace detail
}  // namespace script

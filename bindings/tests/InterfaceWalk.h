#pragma once
// Walks a whole script interface given as a table of listed members: every class offers exactly
// its listed members under its script name with their kinds, every enumeration its values, and
// engine components compare by identity.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <span>
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"

namespace wrapstest {

struct Listed {
  const char* path;   // dotted script path of the class or enumeration
  const char* kind;   // "functions", "read-only", "enum values", ...
  const char* names;  // space-separated; constants and enum values as name=value
};

// The class probe of the fixture, reached by a dotted path (nested modules and enumerations).
inline constexpr const char* kPathProbe = R"lua(
local function at(path)
  local t = _G
  for part in path:gmatch("[^.]+") do
    if type(t) ~= "table" then return nil end
    t = t[part]
  end
  return t
end
function offeredAt(path)
  local leaf = path:match("([^.]+)$")
  -- A class of the global table has no parent path.
  local parent = #path > #leaf and path:sub(1, #path - #leaf - 1) or ""
  local saved = Tovrin
  Tovrin = at(parent)
  local ok, out = pcall(offered, leaf)
  Tovrin = saved
  return ok and out or ("error " .. tostring(out))
end
function enumAt(path, name, value)
  local E = at(path)
  if type(E) ~= "table" or rawget(E, "IntToEnum") == nil then return "no enumeration" end
  if E[name] == nil then return "missing" end
  return E.IntToEnum(tonumber(value)) == E[name] and "ok" or "other value"
end
function comparesAt(path)
  local C = at(path)
  return type(C) == "table" and rawget(C, "__eq") ~= nil
end
)lua";

class InterfaceWalk : public ScriptWrapsFixture {
 protected:
  explicit InterfaceWalk(const std::string& tag) : ScriptWrapsFixture(tag) { state.DoString(kPathProbe); }

  void CheckClasses(std::span<const Listed> listed, std::size_t classCount, std::size_t enumCount) {
    static const std::map<std::string, std::string> kOfferedAs = {
        {"new", "f"},         {"functions", "f"}, {"static functions", "f"},    {"delegate constructors", "f"},
        {"read-write", "rw"}, {"read-only", "r"}, {"static read-write", "srw"}, {"static read-only", "sr"},
        {"constants", "c"}};
    std::set<std::string> paths;
    for (const Listed& l : listed) paths.insert(l.path);
    std::map<std::string, std::map<std::string, std::string>> expected;
    std::set<std::string> enums;
    for (const Listed& l : listed) {
      const std::string kind = l.kind;
      if (kind == "enum values") {
        enums.insert(l.path);
        continue;
      }
      auto& names = expected[l.path];
      for (const std::string& word : Words(l.names)) {
        std::string as = kOfferedAs.at(kind);
        if (as == "c") as += word.substr(word.find('='));
        names[word.substr(0, word.find('='))] = as;
      }
    }
    EXPECT_EQ(expected.size(), classCount);
    EXPECT_EQ(enums.size(), enumCount);
    for (const auto& [path, names] : expected) {
      SetGlobal("p", path);
      state.DoString("got = offeredAt(p)");
      auto got = ParseOffered(Global("got"));
      // Nested classes and enumerations sit in their outer class's table.
      for (auto it = got.begin(); it != got.end();)
        it = paths.count(path + "." + it->first) ? got.erase(it) : std::next(it);
      EXPECT_EQ(got, names) << path;
    }
  }

  void CheckEnumerations(std::span<const Listed> listed) {
    for (const Listed& l : listed) {
      if (std::string(l.kind) != "enum values") continue;
      for (const std::string& word : Words(l.names)) {
        SetGlobal("p", l.path);
        SetGlobal("n", word.substr(0, word.find('=')));
        SetGlobal("v", word.substr(word.find('=') + 1));
        state.DoString("got = enumAt(p, n, v)");
        EXPECT_EQ(Global("got"), "ok") << l.path << "." << word;
      }
    }
  }

  void CheckComparesByIdentity(std::span<const char* const> paths) {
    for (const char* path : paths) {
      SetGlobal("p", path);
      state.DoString("got = comparesAt(p)");
      EXPECT_EQ(Global("got"), "true") << path;
    }
  }
};

}  // namespace wrapstest

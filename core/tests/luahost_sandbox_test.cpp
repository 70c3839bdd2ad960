// What the scripts' state leaves out: native code other than the binding tables, binary chunks,
// the debug functions that reach behind the runtime's closures, and file writes outside the
// writable folders.
#include <filesystem>
#include <fstream>

#include "core/script/XLuaLoader.h"
#include "core/tests/luahost_fixture.h"

namespace luahost_test {
namespace {

namespace fs = std::filesystem;

// Runs scripts that try what the state leaves out and checks the error text as well as the files
// on disk. Each test gets two folders: `inside`, below the persistent data path where scripts may
// write, and `outside`, a temporary folder where they may not. Both paths are handed to the
// scripts as globals of the same names. A script leaves its answer in `__r` or reports through
// `rec`, and the listing of the outside folder then shows whether anything was written there.
struct Sandbox : HostFixture {
  // The process id keeps test runs at the same time from sharing a folder.
  fs::path outside = fs::temp_directory_path() / ("luahost_outside_" + std::to_string(::getpid()));
  fs::path inside;

  void SetUp() override {
    // Comes first because Global writes into the state that this builds.
    Create();
    inside = fs::path(engine::Application::persistentDataPath()) / "sandbox";
    fs::create_directories(inside);
    fs::create_directories(outside);
    // These two files are the markers: the tests check later that neither was changed in place,
    // removed or moved by name.
    std::ofstream(outside / "keep.txt") << "keep";
    std::ofstream(inside / "mine.txt") << "mine";
    Global("outside", outside.string());
    Global("inside", inside.string());
  }
  void TearDown() override {
    // The option is static, so it would carry over into later tests if it stayed on.
    XLuaLoader::SetCompiledChunksAllowed(false);
    // With an error code, removing the folders does not throw when something goes wrong during
    // clean-up.
    std::error_code ec;
    fs::remove_all(outside, ec);
    fs::remove_all(inside, ec);
  }
  void Global(const char* name, const std::string& value) {
    lua_pushlstring(L(), value.data(), value.size());
    lua_setglobal(L(), name);
  }
  // The text of __r after running the code.
  std::string Result(const std::string& code) {
    // Clears `__r` first, so a value left by an earlier case cannot be taken for this one's
    // answer.
    Run("__r = nil " + code);
    lua_getglobal(L(), "__r");
    const char* s = lua_tostring(L(), -1);
    // `lua_tostring` gives null for nil, tables and booleans, and a std::string must not be built
    // from null.
    std::string out = s ? s : "(not a string)";
    lua_pop(L(), 1);
    return out;
  }
  // Every file below the outside folder, as names.
  std::vector<std::string> OutsideFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(outside))
      out.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(Sandbox, EveryEscapeIsRefusedWithItsErrorAndNothingOutsideChanges) {
  // `string.dump` accepts only Lua functions, so the bytecode cases below need one to dump.
  Run("function dumped() return 42 end");
  // Most cases use `select(2, ...)` to pick the message: `pcall` returns false and the error,
  // while `load`, `io.open`, `os.remove` and `os.rename` return nil and the error.
  struct Case {
    const char* what;
    const char* code;  // sets __r
    const char* expected;
  } cases[] = {
      {"require ffi", "__r = select(2, pcall(require, 'ffi'))", "module 'ffi' not found"},
      {"ffi left in the tables", "__r = tostring(package.preload.ffi) .. tostring(package.loaded.ffi)",
       "nilnil"},
      {"jit.util", "__r = select(2, pcall(require, 'jit.util'))", "module 'jit.util' not found"},
      {"string.buffer (raw pointers)", "__r = select(2, pcall(require, 'string.buffer'))",
       "module 'string.buffer' not found"},
      {"load of bytecode", "__r = select(2, load(string.dump(dumped)))", "attempt to load a binary chunk"},
      {"loadstring of bytecode behind a # line",
       "__r = select(2, loadstring('#!x\\n' .. string.dump(dumped)))", "attempt to load a binary chunk"},
      {"load of bytecode from a reader",
       "local s, i = string.dump(dumped), 0 "
       "__r = select(2, load(function() i = i + 1 return s:sub(i, i) end))",
       "attempt to load a binary chunk"},
      {"bytecode with a mode that allows it", "__r = select(2, load(string.dump(dumped), 'x', 'b'))",
       "attempt to load a binary chunk"},
      {"text chunks still load, with a reader and an environment",
       "local parts, i = {'return ', 'x'}, 0 "
       "__r = load('return 1 + 1')() .. ' ' .. load(function() i = i + 1 return parts[i] end, 'r', 't', {x = "
       "'env'})()",
       "2 env"},
      {"debug functions behind closures",
       "local out = {} for _, n in ipairs{'getupvalue', 'setupvalue', 'upvalueid', 'upvaluejoin', "
       "'getregistry', "
       "'getmetatable', 'setmetatable', 'setlocal'} do out[#out + 1] = type(debug[n]) end "
       "__r = table.concat(out, ' ')",
       "nil nil nil nil nil nil nil nil"},
      {"debug functions that stay",
       "__r = type(debug.traceback) .. type(debug.getinfo) .. debug.getinfo(1, 'S').what",
       "functionfunctionmain"},
      {"io.open for writing outside", "__r = select(2, io.open(outside .. '/new.txt', 'w'))",
       "new.txt: path outside the writable folders"},
      {"io.open for update outside", "__r = select(2, io.open(outside .. '/keep.txt', 'r+'))",
       "keep.txt: path outside the writable folders"},
      {"io.open through '..'", "__r = select(2, io.open(inside .. '/../../../new.txt', 'a'))",
       "path outside the writable folders"},
      {"os.remove outside", "__r = select(2, os.remove(outside .. '/keep.txt'))",
       "keep.txt: path outside the writable folders"},
      {"os.rename out of the roots",
       "__r = select(2, os.rename(inside .. '/mine.txt', outside .. '/mine.txt'))",
       "mine.txt: path outside the writable folders"},
      {"os.rename into the roots",
       "__r = select(2, os.rename(outside .. '/keep.txt', inside .. '/keep.txt'))",
       "keep.txt: path outside the writable folders"},
      {"io.output outside", "__r = select(2, pcall(io.output, outside .. '/out.txt'))",
       "out.txt: path outside the writable folders"},
  };
  // Looks for a part of the text, because the full messages carry folder names that differ from
  // run to run.
  for (const auto& c : cases)
    EXPECT_NE(Result(c.code).find(c.expected), std::string::npos) << c.what << ": " << Result(c.code);
  // A refused call must also leave the disk alone: the outside folder still holds just its marker,
  // and the file that was to be renamed is still inside.
  EXPECT_EQ(OutsideFiles(), std::vector<std::string>{"keep.txt"});
  EXPECT_TRUE(fs::exists(inside / "mine.txt"));
}

// `collect` notes the function at each stack level and the functions among that level's locals. It
// runs first in the error handler of a failing `io.output`, then in a call hook while `io.open`
// and `os.remove` work on an inside file. The C functions found, apart from `pcall`, `xpcall` and
// `error`, are then called with an outside path. At the end the default output is set back to
// stdout, as one of those calls may have changed it.
TEST_F(Sandbox, TheOriginalsOfGuardedFunctionsAreOnNoStackAScriptCanWalk) {
  // Every C function found on the stack from an error handler (of an error raised inside the
  // original io.output) and from a call hook is tried on a path outside: none may write there.
  Run(R"(
    local found = {}
    local function collect(from)
      for level = from, 30 do
        local info = debug.getinfo(level, "f")
        if not info then break end
        found[#found + 1] = info.func
        for i = 1, 30 do
          local name, value = debug.getlocal(level, i)
          if not name then break end
          if type(value) == "function" then found[#found + 1] = value end
        end
      end
    end
    xpcall(function() io.output({}) end, function() collect(1) end)
    debug.sethook(function() collect(2) end, "c")
    local f = io.open(inside .. "/y.txt", "w")
    os.remove(inside .. "/y.txt")
    debug.sethook()
    if f then f:close() end
    local tried = 0
    for _, fn in ipairs(found) do
      if debug.getinfo(fn, "S").what == "C" and fn ~= pcall and fn ~= xpcall and fn ~= error then
        tried = tried + 1
        pcall(fn, outside .. "/escaped.txt", "w")
      end
    end
    io.output(io.stdout)
    rec(tried > 0))");
  // Shows that at least one function was tried; with an empty list the file check below would
  // prove nothing.
  EXPECT_EQ(Trace(), std::vector<std::string>{"true"});
  // The script ignores the outcome of each attempt, so the folder's content decides.
  EXPECT_EQ(OutsideFiles(), std::vector<std::string>{"keep.txt"});
}

TEST_F(Sandbox, CompiledChunksThroughTheLoaderAreRefusedUnlessTheOptionAllowsThem) {
  Run("__code = string.dump(function() rec('compiled ran') end)");
  lua_getglobal(L(), "__code");
  // Bytecode may contain zero bytes, so the length has to come from Lua and not from the first
  // zero.
  size_t n = 0;
  const char* code = lua_tolstring(L(), -1, &n);
  // The names are those that "app/compiled.lua" maps to. The bytes are copied here, before the pop
  // lets go of the Lua string.
  chunks[{"lua_app.jet", "compiled.lua.bytes"}] = std::string(code, n);
  lua_pop(L(), 1);

  try {
    // From C++ the refusal arrives as an exception; through `require` below it is a script error
    // that `pcall` catches.
    XLuaManager::Instance()->DoFile("app/compiled.lua");
    FAIL() << "a compiled chunk ran";
  } catch (const script::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("attempt to load a binary chunk (app/compiled.lua)"),
              std::string::npos)
        << e.what();
  }
  EXPECT_NE(Result("__r = select(2, pcall(require, 'app.compiled'))").find("attempt to load a binary chunk"),
            std::string::npos);
  // The dumped function would have recorded a line, so an empty trace proves that neither attempt
  // ran it.
  EXPECT_TRUE(Trace().empty());

  // The setting counts from the next load on: the same stored chunk that was refused above now
  // runs.
  XLuaLoader::SetCompiledChunksAllowed(true);
  XLuaManager::Instance()->DoFile("app/compiled.lua");
  EXPECT_EQ(Trace(), std::vector<std::string>{"compiled ran"});
  // Script-given text never: the option is the loader's, for the game's bundles.
  EXPECT_NE(Result("__r = select(2, load(__code))").find("attempt to load a binary chunk"),
            std::string::npos);
}

TEST_F(Sandbox, ScriptsCannotRunShellsOrLoadNativeLibraries) {
  std::string note = (inside / "note.txt").string();
  // The path lies in the writable folder, so that ordinary file work can be checked beside the
  // calls that are refused.
  Global("note", note);
  Run(R"(
    rec(pcall(os.execute, "true"))
    rec(pcall(io.popen, "ls"))
    rec(pcall(package.loadlib, "/lib/x.so", "f"))
    local f = assert(io.open(note, "w")) f:write("ok") f:close()
    rec(io.open(note, "r"):read("*a"), os.remove(note))
    rec(pcall(require, "socket.core")))");
  const auto& t = Trace();
  // Each `rec` call adds one line with its arguments joined by spaces; the size must be right
  // before the lines are indexed.
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0], "false os.execute is not available to scripts");
  EXPECT_EQ(t[1], "false io.popen is not available to scripts");
  EXPECT_EQ(t[2], "false package.loadlib is not available to scripts");
  // Lua evaluates arguments from left to right, so the text is read before the file is removed.
  EXPECT_EQ(t[3], "ok true");
  // `rfind` from position 0 tests whether the line starts with "false"; the rest of the message is
  // left open.
  EXPECT_EQ(t[4].rfind("false", 0), 0u);  // no native searcher
}

}  // namespace
}  // namespace luahost_test

// Window tables whose "XOnDestroy" destroys objects while the engine is still destroying: a
// child destroying its parent, a parent its child, an object itself, a sibling in the middle of
// the walk, deferred and immediate. Run under AddressSanitizer, any use of a freed object fails.
#include <string>

#include "bindings/tests/ScriptWrapsFixture.h"

namespace {

struct ReentrantDestroy : wrapstest::ScriptWrapsFixture {
  ReentrantDestroy() : ScriptWrapsFixture("reentrant_destroy") {
    state.DoString(R"(
      U, B = Tovrin.XUtility, Tovrin.XLuaBehaviour
      -- A window table on go that records its XOnDestroy and then runs step (once).
      function wnd(go, name, step)
        B.BindLua_LXWnd(go, { XOnDestroy = function()
          calls[#calls + 1] = name
          if step then local s = step step = nil s() end
        end })
      end
      function alive(...)
        local out = {}
        for _, go in ipairs({...}) do out[#out + 1] = U.IsValidObject(go) and "1" or "0" end
        return table.concat(out)
      end)");
  }
};

TEST_F(ReentrantDestroy, EveryOrderOfDestroysFromCallbacksEndsWithEachOnDestroyOnce) {
  struct Case {
    const char* what;
    const char* code;  // p with the children c and d; sets `done` to a function run after one frame
    const char* calls;
    const char* alive;  // p, c, d after the frame
  } cases[] = {
      {"a child destroys its parent at once",
       "wnd(c, 'c', function() U.DestroyImmediate(p) end) U.DestroyImmediate(c)", "c", "000"},
      {"a parent destroys its child at once",
       "wnd(p, 'p', function() U.DestroyImmediate(c) end) wnd(c, 'c') U.DestroyImmediate(p)", "p c", "000"},
      {"an object destroys itself, at once and deferred",
       "wnd(c, 'c', function() U.DestroyImmediate(c) U.Destroy(c) end) U.DestroyImmediate(c)", "c", "101"},
      {"a sibling is destroyed in the middle of the walk",
       "wnd(c, 'c', function() U.DestroyImmediate(d) end) wnd(d, 'd') U.DestroyImmediate(p)", "c d", "000"},
      {"a deferred destroy whose callback destroys the parent at once",
       "wnd(c, 'c', function() U.DestroyImmediate(p) end) U.Destroy(c)", "c", "000"},
      {"a deferred destroy of the parent whose child defers it again",
       "wnd(p, 'p') wnd(c, 'c', function() U.Destroy(p) end) U.Destroy(p)", "p c", "000"},
      {"destroying all children while the first destroys the parent",
       "wnd(c, 'c', function() U.DestroyImmediate(p) end) wnd(d, 'd') U.DestroyAllChildImmediate(p)", "c d",
       "000"},
      {"children parked on a trash object that the first destroys",
       "trash = U.NewGameObject('trash', nil) wnd(c, 'c', function() U.DestroyImmediate(trash) end) wnd(d, "
       "'d') "
       "U.DestroyAllChildOnTrash(trash.transform, p.transform, false)",
       "c d", "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state.DoString(std::string("calls = {} p = U.NewGameObject('p', nil) c = U.NewGameObject('c', p) "
                               "d = U.NewGameObject('d', p) ") +
                   c.code);
    world.Step(1.0 / 30);
    state.DoString("__calls = table.concat(calls, ' ') __alive = alive(p, c, d)");
    EXPECT_EQ(Global("__calls"), c.calls);
    EXPECT_EQ(Global("__alive"), c.alive);
    state.DoString("for _, go in ipairs({p, c, d, trash}) do U.DestroyImmediate(go) end trash = nil");
  }
}

}  // namespace

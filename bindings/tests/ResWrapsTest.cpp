// The object pool and the image compression classes as the scripts see them.
#include <gtest/gtest.h>

#include "bindings/tests/ScriptWrapsFixture.h"
#include "engine/SpriteRenderer.h"
#include "res/XImageCompress.h"
#include "res/XSimplePool.h"

namespace {

using wrapstest::Words;

// Exercises the object pool and the image compression classes from Lua. The first test compares
// the offered names and kinds with a table. The other two build engine objects in C++, let a
// script or a script handler work on them, and check the outcome through Lua globals and, for the
// pool, in the C++ object too.
struct ResWraps : wrapstest::ScriptWrapsFixture {
  ResWraps() : ScriptWrapsFixture("reswraps") {}
  // The static handler holds a Lua function after the compression test. This body runs before the
  // base fixture is destroyed, so the handler is let go first and cannot carry over into another
  // test.
  ~ResWraps() override { XImageCompress::imageCompressOnAwake = nullptr; }
  std::string Eval(const std::string& code) {
    state.DoString("__r = tostring(" + code + ")");
    return Global("__r");
  }
};

TEST_F(ResWraps, ExactlyTheListedNamesUnderTheirScriptNames) {
  struct Listed {
    const char* cls;
    const char* functions;
    const char* readWrite;
    const char* staticReadWrite;
  };
  for (const Listed& l : {
           Listed{"XSimplePool",
                  "IsValid ClearPool InitPool GlowUp InsertObjectToPool GetPoolChildCount GetObjectFromPool "
                  "ReturnObjectToPool",
                  "glowUpMode itemTemplate poolMaxSize poolInitSize glowUpCustom objectStack objectOutCount",
                  ""},
           Listed{"XImageCompressUtil", "New CheckTexxMetaAssetAndTxt GetFileNameWithoutSizeInfo", "",
                  "oriSizeSplitSymbol oriSizeSplitSubSymbol"},
           Listed{"XImageCompress", "ImageCompressOnAwake", "spriteRender", "imageCompressOnAwake"},
           Listed{"XImageCompressMeta", "AddImageInfo GetImageWidth GetImageHeight Clear",
                  "imageName imageWidth imageHeight", ""},
       }) {
    std::map<std::string, std::string> expected;
    for (const std::string& f : Words(l.functions)) expected[f] = "f";
    for (const std::string& v : Words(l.readWrite)) expected[v] = "rw";
    for (const std::string& v : Words(l.staticReadWrite)) expected[v] = "srw";
    EXPECT_EQ(Offered(l.cls), expected) << l.cls;
  }
  EXPECT_EQ(Eval("type(Tovrin.XImageCompress.ImageCompressOnAwake)"), "function");
  EXPECT_EQ(Eval("Tovrin.XImageCompressUtil.oriSizeSplitSymbol"), "__wh__");
}

TEST_F(ResWraps, APoolFromScripts) {
  auto* list = engine::GameObject::Create("list");
  auto* item = engine::GameObject::Create("item");
  auto* pool = list->AddComponent<XSimplePool>();
  script::Push(L, static_cast<engine::Component*>(pool));
  lua_setglobal(L, "pool");
  script::Push(L, item);
  lua_setglobal(L, "item");
  // IsValid is read before the pool has a template, hence false. Mode 2 is Custom, so the empty
  // pool grows by glowUpCustom, 3, on the first request. One object goes out and two stay stacked.
  state.DoString(R"(
    valid = pool:IsValid()
    pool.itemTemplate = item
    pool.glowUpMode = 2
    pool.glowUpCustom = 3
    got = pool:GetObjectFromPool(true)
    name, active = got.name, got.activeSelf
    children, stacked, out = pool:GetPoolChildCount(), pool.objectStack.Length, pool.objectOutCount
    pool:ReturnObjectToPool(got.transform)
    pool:InsertObjectToPool(nil)
    pool:ReturnObjectToPool(nil)
    after = pool.objectOutCount
  )");
  EXPECT_EQ(Global("valid"), "false");
  EXPECT_EQ(Global("name"), "item");
  EXPECT_EQ(Global("active"), "true");
  // The object handed out still counts as a child: 2 stacked and 1 out make 3.
  EXPECT_EQ(Global("children"), "3");
  EXPECT_EQ(Global("stacked"), "2");
  EXPECT_EQ(Global("out"), "1");
  EXPECT_EQ(Global("after"), "0");
  EXPECT_EQ(pool->glowUpMode, XSimplePool::GlowUpMode::Custom);
  // The return brings the stack from 2 back to 3. The two calls with nil add nothing and leave the
  // count of objects out at 0.
  EXPECT_EQ(pool->objectStack.size(), 3u);
}

TEST_F(ResWraps, TheCompressionHandlerIsAScriptFunction) {
  state.DoString(R"(
    seen = {}
    Tovrin.XImageCompress.imageCompressOnAwake = Tovrin.XImageCompress.ImageCompressOnAwake(function(name, renderer)
      seen[#seen + 1] = name .. ":" .. renderer.gameObject.name
    end)
    meta = nil
  )");
  auto texture = engine::Texture2D::Create(4, 4);
  auto* go = engine::GameObject::Create("pic");
  // Kept inactive until the sprite is named and assigned, so that the handler, expected once,
  // finds the full name and the renderer when the object is switched on.
  go->SetActive(false);
  auto* renderer = go->AddComponent<engine::SpriteRenderer>();
  auto sprite = engine::Sprite::Create(texture, engine::Rect(0, 0, 4, 4));
  sprite->set_name("hero__wh__8x8");
  renderer->set_sprite(sprite);
  go->AddComponent<XImageCompress>();
  go->SetActive(true);
  EXPECT_EQ(Eval("#seen"), "1");
  EXPECT_EQ(Eval("seen[1]"), "hero__wh__8x8:pic");
  // The name loses its extension and all from __wh__ onwards and is lowercased, whereas the
  // handler above received the sprite name uncut.
  EXPECT_EQ(Eval(R"(Tovrin.XImageCompressUtil.GetFileNameWithoutSizeInfo("Hero__wh__8x8.png"))"), "hero");
}

}  // namespace

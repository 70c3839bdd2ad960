// The object pool, the configuration table and the image compression metadata, as scene data in
// bundles packed from small contents gives them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/AssetBundle.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/World.h"
#include "foundation/XFileUtil.h"
#include "res/XConfTabAsset.h"
#include "res/XFontMeta.h"
#include "res/XImageCompress.h"
#include "res/XImageCompressMeta.h"
#include "res/XImageCompressUtil.h"
#include "res/XResBundleTypes.h"
#include "res/XSimplePool.h"
#include "tools/jet/JetPacker.h"

namespace {

using engine::GameObject;
using engine::LogType;

// A 2 x 2 PNG.
std::vector<std::uint8_t> Png() { return engine::Texture2D::Create(2, 2)->EncodeToPNG(); }

// Fixture for tests that read components and assets out of packed bundles. The world is declared
// before the bundle list, so it exists before the first load and is destroyed after the bundles
// are let go.
struct ResBundleTypes : ::testing::Test {
  engine::World world;
  std::vector<std::shared_ptr<engine::AssetBundle>> loaded;

  void SetUp() override { XResBundleTypes::Register(); }
  // The handler is static and may capture a test's locals by reference. Clearing it here covers a
  // test that a failed assertion ends early, before its own reset.
  void TearDown() override { XImageCompress::imageCompressOnAwake = nullptr; }

  // Packs the content and loads every bundle of it; later loads are searched first.
  void Load(jetpack::Content content) {
    // A failed assertion returns from this helper alone: the calling test goes on, with nothing of
    // this content loaded.
    auto built = jetpack::Build(content);
    ASSERT_TRUE(built) << built.error;
    for (const auto& b : built.bundles) loaded.push_back(engine::AssetBundle::LoadFromMemory(b.bytes));
  }
  template <class T>
  std::shared_ptr<T> Asset(const std::string& name) {
    // Newest first matters because PoolOf packs the same "list.prefab" on each call. A second pool
    // in one test must come from its own fields, not from the first bundle.
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
      if (auto a = (*it)->LoadAsset<T>(name)) return a;
    return nullptr;
  }

  // A list whose pool keeps copies of its inactive child "Item".
  XSimplePool* PoolOf(const std::string& fields) {
    // The fields text is pasted in front of a comma, so it must hold at least one field or the
    // JSON breaks.
    jetpack::Content c;
    c.Add("ui/list.prefab.json",
          R"({"name": "List", "components": [{"type": "XSimplePool", "fields": {)" + fields +
              R"(, "itemTemplate": {"object": "Item"}}}], "children": [{"name": "Item", "active": false}]})");
    Load(c);
    auto list = Asset<GameObject>("list.prefab");
    EXPECT_TRUE(list);
    GameObject* copy = engine::Instantiate(list.get());
    auto* pool = copy->GetComponent<XSimplePool>();
    EXPECT_EQ(pool->itemTemplate.Get(), copy->childObject(0));  // the copy's own child
    return pool;
  }
};

// The template is itself a child of the list, so the child count is the number of copies plus one.
// Each call of PoolOf gives a separate list with its own counters.
TEST_F(ResBundleTypes, PoolGrowsByItsModeUpToItsMaximum) {
  // Double with nothing handed out adds 0: null.
  XSimplePool* doubling = PoolOf(R"("glowUpMode": 1, "poolInitSize": 0)");
  EXPECT_EQ(doubling->GetObjectFromPool(true), nullptr);
  // Double with 4 out and an empty stack makes 4 more and hands out one of them.
  XSimplePool* d = PoolOf(R"("glowUpMode": 1, "poolInitSize": 4)");
  d->InitPool();
  // Taking all four empties the stack, so the next request has to grow the pool.
  for (int i = 0; i < 4; ++i) ASSERT_NE(d->GetObjectFromPool(false), nullptr);
  const int before = d->GetPoolChildCount();  // the template and the 4 handed out
  GameObject* fifth = d->GetObjectFromPool(true);
  ASSERT_NE(fifth, nullptr);
  EXPECT_TRUE(fifth->activeSelf());
  // Doubling adds as many as are out: 5 children become 9. Of the 4 new copies one is handed out
  // at once, which leaves 3 on the stack and 5 out.
  EXPECT_EQ(d->GetPoolChildCount(), before + 4);
  EXPECT_EQ(d->objectOutCount, 5);
  EXPECT_EQ(d->objectStack.size(), 3u);

  // At its maximum the pool gives null; one below it, Custom 5 takes it to nine children.
  XSimplePool* capped = PoolOf(R"("glowUpMode": 2, "glowUpCustom": 5, "poolMaxSize": 5, "poolInitSize": 4)");
  capped->InitPool();
  for (int i = 0; i < 4; ++i) capped->GetObjectFromPool(false);
  ASSERT_EQ(capped->GetPoolChildCount(), 5);  // the template and four copies
  engine::LogCapture log;
  EXPECT_EQ(capped->GetObjectFromPool(false), nullptr);
  // Reaching the maximum is an ordinary answer to the caller, so nothing may be logged.
  EXPECT_TRUE(log.Texts().empty());
  XSimplePool* below = PoolOf(R"("glowUpMode": 2, "glowUpCustom": 5, "poolMaxSize": 5, "poolInitSize": 3)");
  below->InitPool();
  for (int i = 0; i < 3; ++i) below->GetObjectFromPool(false);
  ASSERT_EQ(below->GetPoolChildCount(), 4);
  EXPECT_NE(below->GetObjectFromPool(false), nullptr);
  // The maximum decides whether growth starts, not how far it goes. With 4 children, below 5, the
  // whole custom step of 5 is added: 4 + 5 = 9.
  EXPECT_EQ(below->GetPoolChildCount(), 9);
}

TEST_F(ResBundleTypes, CopiesAreNamedLikeTheTemplateAndGoBackOnTheStack) {
  XSimplePool* pool = PoolOf(R"("poolInitSize": 2)");
  pool->InitPool();
  ASSERT_EQ(pool->objectStack.size(), 2u);
  GameObject* a = pool->GetObjectFromPool(true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "Item");
  EXPECT_EQ(a->transform()->parent(), pool->transform());
  EXPECT_EQ(pool->objectOutCount, 1);
  pool->ReturnObjectToPool(a->transform());
  // Returning switches the copy off and puts it at the back of the vector, which is the top of the
  // stack.
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(pool->objectStack.size(), 2u);
  EXPECT_EQ(pool->objectStack.back().Get(), a);  // last returned on top
  EXPECT_EQ(pool->objectOutCount, 0);
  // An object that was never handed out goes below 0.
  GameObject* stranger = GameObject::Create("stranger");
  pool->ReturnObjectToPool(stranger->transform());
  // The counter drops by one for each returned object without a check of where it came from: 0 - 1
  // = -1. The stranger is still adopted, as the third stack entry and as a child of the pool.
  EXPECT_EQ(pool->objectOutCount, -1);
  EXPECT_EQ(pool->objectStack.size(), 3u);
  EXPECT_EQ(stranger->transform()->parent(), pool->transform());
}

TEST_F(ResBundleTypes, ClearPoolLeavesHandedOutCopiesAlone) {
  XSimplePool* pool = PoolOf(R"("poolInitSize": 4)");
  pool->InitPool();
  // Weak references are used because a raw pointer could not tell whether its object was
  // destroyed. Two of the four copies go out, so the front of the stack is one that stayed in.
  engine::Ref<GameObject> out1(pool->GetObjectFromPool(true)), out2(pool->GetObjectFromPool(true));
  engine::Ref<GameObject> pooled = pool->objectStack.front();
  pool->ClearPool();
  // The step lets any destruction put off to the end of the frame happen before the references are
  // read.
  world.Step(0.02);
  EXPECT_TRUE(out1 && out2);
  EXPECT_FALSE(pooled);
  EXPECT_TRUE(pool->objectStack.empty());
  // The counter starts again at 0 even though two copies are still in use.
  EXPECT_EQ(pool->objectOutCount, 0);
}

TEST_F(ResBundleTypes, NoTemplateOrNoObjectIsNeverDereferenced) {
  auto* pool = GameObject::Create("pool")->AddComponent<XSimplePool>();
  engine::LogCapture log;
  pool->InitPool();
  // The list is compared whole, so InitPool must report the absent template exactly once.
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{"itemTemplate must set"});
  EXPECT_FALSE(pool->IsValid());
  EXPECT_EQ(pool->GetObjectFromPool(true), nullptr);
  // Null is accepted by both calls and changes neither the stack nor the counter.
  pool->InsertObjectToPool(nullptr);
  pool->ReturnObjectToPool(nullptr);
  EXPECT_TRUE(pool->objectStack.empty());
  EXPECT_EQ(pool->objectOutCount, 0);
  // A template destroyed later makes the pool invalid; a pooled copy destroyed is skipped.
  GameObject* item = GameObject::Create("item");
  pool->itemTemplate = engine::Ref<GameObject>(item);
  // GlowUp stacks two copies without InitPool. The top one is then destroyed, so the next request
  // has to pass over a dead entry to reach the one beneath.
  pool->GlowUp(2);
  engine::DestroyImmediate(pool->objectStack.back().Get());
  EXPECT_NE(pool->GetObjectFromPool(false), nullptr);
  engine::DestroyImmediate(item);
  EXPECT_FALSE(pool->IsValid());
  // Both copies have left the stack by now, so an object could come only from growth, and that
  // needs the template.
  EXPECT_EQ(pool->GetObjectFromPool(false), nullptr);
}

TEST_F(ResBundleTypes, ConfigurationTableFromPackedCsv) {
  jetpack::Content c;
  // The first line names the columns and the first cell of each row is its key. The "bye" row has
  // two cells for three columns, which leaves its "zh" without a value.
  c.Add("conf/lang.csv", "id,en,zh\nhello,Hello,Ni hao\nbye,Bye\n");
  Load(c);
  auto table = Asset<XConfTabAsset>("lang.csv");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->confName, "lang");
  EXPECT_EQ(table->GetConfTabVal("hello", "zh"), "Ni hao");
  // The key column can be asked for like the others and gives the key back.
  EXPECT_EQ(table->GetConfTabVal("hello", "id"), "hello");
  EXPECT_EQ(table->GetConfTabVal("bye", "en"), "Bye");
  EXPECT_EQ(table->GetConfTabVal("bye", "zh"), std::nullopt);  // the row is shorter
  EXPECT_EQ(table->GetConfTabVal("nope", "en"), std::nullopt);
  EXPECT_EQ(table->GetConfTabVal("hello", "fr"), std::nullopt);
  table->Clear();
  // Clear leaves the name without a value, which is different from an empty name.
  EXPECT_EQ(table->confName, std::nullopt);
  EXPECT_EQ(table->GetConfTabVal("hello", "en"), std::nullopt);
  // A table without stored tables answers nothing either.
  jetpack::Content empty;
  empty.Add("conf/e.asset.json", R"({"type": "XConfTabAsset", "fields": {"confName": "e"}})");
  Load(empty);
  EXPECT_EQ(Asset<XConfTabAsset>("e")->GetConfTabVal("a", "b"), std::nullopt);
}

TEST_F(ResBundleTypes, FontMetaCarriesItsMaterials) {
  jetpack::Content c;
  c.Add("font/a.mat.json", R"({"shader": "QV/Text"})");
  c.Add(
      "font/f.prefab.json",
      R"({"components": [{"type": "XFontMeta", "fields": {"matList": [{"asset": "font/a.mat.json"}, null]}}]})");
  Load(c);
  auto* meta = Asset<GameObject>("f.prefab")->GetComponent<XFontMeta>();
  ASSERT_NE(meta, nullptr);
  // The null entry keeps its place in the list, so the positions of the other materials do not
  // shift.
  ASSERT_EQ(meta->matList.size(), 2u);
  // The prefab's link and a lookup by name must lead to the same material object, not to two equal
  // ones.
  EXPECT_EQ(meta->matList[0], Asset<engine::Material>("a.mat"));
  EXPECT_EQ(meta->matList[1], nullptr);
}

TEST_F(ResBundleTypes, NameWithoutSizeInfo) {
  // The folder and extension go and the rest is lowercased. The size text is taken from the last
  // marker on, then removed wherever that exact text occurs: "__wh__2x2" appears twice in the
  // fifth case and both go, while in the sixth "__wh__1x1" differs and stays.
  const std::pair<const char*, const char*> cases[] = {
      {"UI/texx2D/Hero_Card__wh__512x256.png", "hero_card"},
      {"Icon.PNG", "icon"},
      {"__wh__10x10.png", "__wh__10x10"},  // the marker at the start stays
      {"Flag__wh__.png", "flag__wh__"},    // nothing after the marker
      {"a__wh__2x2__wh__2x2.tga", "a"},    // every occurrence with the size
      {"a__wh__1x1__wh__2x2.png", "a__wh__1x1"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(XImageCompressUtil::GetFileNameWithoutSizeInfo(in), out) << in;
}

TEST_F(ResBundleTypes, ImageInfoListsKeepTheirEntriesTogether) {
  auto* meta = GameObject::Create("m")->AddComponent<XImageCompressMeta>();
  meta->AddImageInfo("a", 10, 20);
  meta->AddImageInfo("b", 30, 40);
  meta->AddImageInfo("a", 11, 21);
  // Adding a known name overwrites its sizes in place, so "a" goes from 10 x 20 to 11 x 21 and the
  // list keeps two names.
  EXPECT_EQ(meta->imageName, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(meta->GetImageWidth("a"), 11);
  EXPECT_EQ(meta->GetImageHeight("b"), 40);
  EXPECT_EQ(meta->GetImageWidth("c"), -1);
  // Filled separately: names without sizes answer -1, and adding pads the size lists first.
  meta->imageName = {"x", "y", "z"};
  meta->imageWidth = {1};
  meta->imageHeight = {};
  EXPECT_EQ(meta->GetImageWidth("x"), 1);
  EXPECT_EQ(meta->GetImageWidth("y"), -1);
  EXPECT_EQ(meta->GetImageHeight("x"), -1);
  // "z" is the third name, so both size lists are filled with -1 up to three entries before index
  // 2 is written: {1} becomes {1, -1, 5} and {} becomes {-1, -1, 6}.
  meta->AddImageInfo("z", 5, 6);
  EXPECT_EQ(meta->imageWidth, (std::vector<float>{1, -1, 5}));
  EXPECT_EQ(meta->imageHeight, (std::vector<float>{-1, -1, 6}));
  // A padded entry reads the same as one that was absent, so padding does not change what "y"
  // answers.
  EXPECT_EQ(meta->GetImageWidth("y"), -1);
  meta->Clear();
  EXPECT_TRUE(meta->imageName.empty() && meta->imageWidth.empty() && meta->imageHeight.empty());
}

TEST_F(ResBundleTypes, ImageCompressReportsItsSpriteWhenCreated) {
  jetpack::Content c;
  c.Add("ui/texx2d/pics/star__wh__64x64.png", Png());
  c.Add("ui/pic.prefab.json", R"({"components": [
      {"type": "SpriteRenderer", "fields": {"sprite": {"asset": "ui/texx2d/pics/star__wh__64x64.png"}}},
      {"type": "XImageCompress"},
      {"type": "XImageCompressMeta", "fields": {"imageName": ["star"], "imageWidth": [64.0], "imageHeight": [32]}}]})");
  c.Add("ui/bare.prefab.json", R"({"components": [{"type": "SpriteRenderer"}, {"type": "XImageCompress"}]})");
  c.Add("ui/none.prefab.json", R"({"components": [{"type": "XImageCompress"}]})");
  Load(c);
  std::vector<std::pair<std::string, engine::SpriteRenderer*>> calls;
  XImageCompress::imageCompressOnAwake = XImageCompress::ImageCompressOnAwake::Native(
      [&](const std::string& name, engine::SpriteRenderer* r) { calls.emplace_back(name, r); });
  auto pic = Asset<GameObject>("pic.prefab");
  ASSERT_TRUE(pic);
  EXPECT_TRUE(calls.empty());  // a template is not created until copied
  GameObject* copy = engine::Instantiate(pic.get());
  ASSERT_EQ(calls.size(), 1u);
  // The handler gets the sprite's name with the size text still in it, whereas the metadata is
  // keyed by the bare "star".
  EXPECT_EQ(calls[0].first, "star__wh__64x64");
  EXPECT_EQ(calls[0].second, copy->GetComponent<engine::SpriteRenderer>());
  EXPECT_EQ(copy->GetComponent<XImageCompress>()->spriteRender.Get(), calls[0].second);
  // The field says 32 where the file name says 64, so the answer can only come from the metadata.
  EXPECT_EQ(copy->GetComponent<XImageCompressMeta>()->GetImageHeight("star"), 32);
  // A renderer without a sprite, or no renderer: no call.
  engine::Instantiate(Asset<GameObject>("bare.prefab").get());
  engine::Instantiate(Asset<GameObject>("none.prefab").get());
  EXPECT_EQ(calls.size(), 1u);
  // Without a handler nothing happens.
  XImageCompress::imageCompressOnAwake = nullptr;
  engine::Instantiate(pic.get());
  EXPECT_EQ(calls.size(), 1u);
}

// This test stands outside the fixture because its world needs its own application paths.
TEST(ImageCompressCheck, ReportsSizeTextsWithoutTheirPicture) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path project = fs::temp_directory_path() / ("texxcheck_" + std::to_string(::getpid()));
  engine::WorldOptions options;
  options.application.dataPath = (project / "Assets").string();
  options.application.persistentDataPath = (project / "persistent").string();
  options.application.temporaryCachePath = (project / "cache").string();
  {
    // The inner scope ends the world and the log capture before the folder is removed.
    engine::World world(options);
    engine::LogCapture log;
    XImageCompressUtil::CheckTexxMetaAssetAndTxt();  // no folders: only the end line
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].type, LogType::Warning);
    // Only the start of the line is compared; what follows it is left open.
    EXPECT_EQ(log.Lines()[0].text.rfind("压缩图片信息检查结束", 0), 0u);

    const fs::path ui = project / "Assets/Res/UI/texx2D/cards";
    const fs::path ts = project / "Assets/Res/TS/texx2D";
    fs::create_directories(ui);
    fs::create_directories(ts);
    // "Hero" pairs up although its text has a size part and an upper-case extension, and "b" pairs
    // with a .tga. A file named just ".txt" is not reported either, which leaves "lost" as the one
    // error.
    for (const fs::path& f : {ui / "Hero__wh__10x20.TXT", ui / "Hero.png", ui / "lost__wh__1x1.txt",
                              ts / "b.txt", ts / "b.tga", ts / ".txt"})
      std::ofstream(f) << "x";
    log.Clear();
    XImageCompressUtil::CheckTexxMetaAssetAndTxt();
    EXPECT_EQ(log.Texts(LogType::Error),
              std::vector<std::string>{"检查到无用的 txt|" + (ui / "lost__wh__1x1.txt").generic_string()});
    EXPECT_EQ(log.Texts(LogType::Warning).size(), 1u);
  }
  fs::remove_all(project);
}

}  // namespace

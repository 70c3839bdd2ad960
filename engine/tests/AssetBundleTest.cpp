// Bundles loaded synchronously: each kind as its class, name matching, pixels, atlases,
// templates with registered components, links across bundles, manifests and unloading.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <stb/stb_image.h>

#include "engine/AssetBundle.h"
#include "engine/ComponentTypes.h"
#include "engine/DataAsset.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/SerializedFields.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/bundle/JetReader.h"
#include "engine/tests/BundleTestKit.h"

namespace {

using namespace engine;
using bundletest::WriteValue;
using jet::WriteObject;
using jet::Writer;

// A component type that templates carry in these tests.
class Probe : public MonoBehaviour {
 public:
  // Shared by all probes, templates and copies alike, and set to zero in SetUp so that each test
  // counts from the start.
  static inline int awakes = 0;
  int count = 0;
  std::string label;
  // This and the renderer link point at objects of the same tree, so a copy has to have them
  // remapped. The texture below is an asset and stays shared.
  Ref<GameObject> target;
  Ref<SpriteRenderer> renderer;
  std::shared_ptr<Texture2D> texture;
  std::vector<std::string> names;

 protected:
  // Counts wake-ups, which is how the template test tells a sleeping template from a live copy.
  void Awake() override { ++awakes; }
  // Copies the fields as they are, so the links still point into the source tree until
  // RemapReferences runs on the copy. A field added to Probe must be added here too, or copies
  // lose it.
  std::shared_ptr<Component> Clone() const override {
    auto c = std::make_shared<Probe>();
    c->count = count;
    c->label = label;
    c->target = target;
    c->renderer = renderer;
    c->texture = texture;
    c->names = names;
    return c;
  }
  // Turns links to objects of the source tree into links to their counterparts in the copy. The
  // texture is left out because it is not part of the tree.
  void RemapReferences(const ObjectRemap& map) override {
    target = map.Remap(target);
    renderer = map.Remap(renderer);
  }
};

// A data asset type filled by the reader that SetUp registers under the name "Notes".
class Notes : public DataAsset {
 public:
  std::string title;
  std::vector<int> values;
};

// Gives each test a fresh world, the two registered types and a temporary directory for the tests
// that load from files.
struct AssetBundles : ::testing::Test {
  World world;
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bundles_" + std::to_string(::getpid()));

  void SetUp() override {
    Probe::awakes = 0;
    // The reader maps stored field names to members. The name "Probe" is what templates store as
    // the component type, so both must match exactly for the component to be made.
    ComponentTypes::Register<Probe>("Probe", [](Probe& p, const SerializedFields& f) {
      p.count = f["count"].AsInt();
      p.label = f["label"].AsText();
      p.target = f["target"].AsObject<GameObject>();
      p.renderer = f["renderer"].AsObject<SpriteRenderer>();
      p.texture = f["texture"].AsAsset<Texture2D>();
      // Each element is a record with the single field "n", so [{n: a}, {n: b}] becomes the list
      // a, b.
      for (const auto& n : f["names"].AsArray()) p.names.push_back(n.AsRecord()["n"].AsText());
    });
    DataAssetTypes::Register<Notes>("Notes", [](Notes& n, const SerializedFields& f) {
      n.title = f["title"].AsText();
      // Elements may be stored as different number types; AsInt brings them all to int, dropping a
      // fraction.
      for (const auto& v : f["values"].AsArray()) n.values.push_back(v.AsInt());
    });
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    auto path = (dir / name).string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // One bundle of the kinds that need no other bundle.
  static std::vector<std::uint8_t> Kinds() {
    // Ten assets, one for each of ten classes. Tests below check the total and the position of one
    // name in the sorted list, so adding an asset here means changing those numbers as well.
    Writer w("kinds.jet");
    w.AddText("assets/res/lua/main.lua.bytes", bundletest::Bytes("print(1)"));
    // An uneven size, so that swapped dimensions or rows left unflipped would show in the pixel
    // test.
    auto tex = bundletest::Texture(5, 3, 7);
    // With the two lines below, this is expected back as point filtering, clamped wrapping and a
    // mip chain.
    tex.filter = 0;
    tex.wrap = 1;
    tex.flags = jet::kTextureMipChain;
    w.AddTexture("assets/res/ui/Frame.png", tex);
    jet::WriteSprite a, b;
    a.name = "btn";
    // The two rectangles lie on a 6 x 4 page: btn covers the lower left 4 x 2 pixels and dot the
    // upper right 2 x 2.
    a.rect = {0, 0, 4, 2};
    // The pivot is a fraction of the rectangle here, while the loaded sprite reports it in pixels.
    a.pivot = {0, 1};
    a.border = {1, 0, 1, 0};
    a.pixelsPerUnit = 50;
    b.name = "dot";
    b.rect = {4, 2, 2, 2};
    w.AddAtlas("assets/res/ui/ui_texx2d_icons.spriteatlas", "ui_texx2d_icons", {a, b},
               bundletest::Texture(6, 4, 2));
    // The link's index 0 means this bundle itself; other bundles get their index from
    // AddDependency. The path is in lower case although the texture was added as Frame.png, so
    // resolving it depends on case folding.
    w.AddMaterial("assets/res/ui/glow.mat", "QV/UI/Default", {"GLOW", "SOFT"},
                  {{"_Strength", WriteValue::Float(0.5f)},
                   {"_Tint", WriteValue::Floats(jet::ValueType::Color, {1, 0, 0, 1})},
                   {"_MainTex", WriteValue::Asset(0, "assets/res/ui/frame.png")}});
    // The values mix int, long and float on purpose, to check the conversion to int: 3, 4 and 5.9
    // are read as 3, 4 and 5.
    w.AddData(
        "assets/res/notes.asset", "Notes",
        {{"title", WriteValue::String("hi")},
         {"values", WriteValue::Array({WriteValue::Int(3), WriteValue::Long(4), WriteValue::Float(5.9f)})}});
    // Samples are counted per channel: 88200 / 44100 gives two seconds, whatever the channel
    // count.
    w.AddRecord("assets/res/click.wav", jet::AssetKind::AudioClip,
                {{"samples", WriteValue::Int(88200)},
                 {"channels", WriteValue::Int(2)},
                 {"frequency", WriteValue::Int(44100)}});
    w.AddRecord("assets/res/ui.shader", jet::AssetKind::Shader,
                {{"name", WriteValue::String("QV/UI/Default")},
                 {"passCount", WriteValue::Int(2)},
                 {"properties", WriteValue::Array({WriteValue::String("_MainTex")})}});
    w.AddRecord("assets/res/hero.controller", jet::AssetKind::AnimatorController,
                {{"clips", WriteValue::Array({WriteValue::Record(
                               {{"name", WriteValue::String("idle")}, {"length", WriteValue::Float(2)}})})}});
    w.AddRecord("assets/res/intro.mp4", jet::AssetKind::VideoClip,
                {{"width", WriteValue::Int(640)}, {"frameCount", WriteValue::Long(300)}});
    w.AddRecord("assets/res/warm.shadervariants", jet::AssetKind::ShaderVariants,
                {{"shaders", WriteValue::Array({WriteValue::String("QV/UI/Default")})}});
    return w.Finish();
  }

  // A template: Root (Probe) > Item (SpriteRenderer, inactive) and Root > Label, with links to
  // the item, its renderer, a texture of the bundle, and an unknown component type.
  static std::vector<std::uint8_t> TemplateBundle() {
    // Objects refer to each other by their index in the list: 0 is the root, 1 the item, 2 the
    // label. The order also fixes the order of children, which the tests look up by position.
    Writer w("ui_login.jet");
    w.AddTexture("assets/res/ui/login/bg.png", bundletest::Texture(2, 2, 9));
    std::vector<WriteObject> o(3);
    o[0].name = "LoginWnd";
    o[0].layer = 5;
    o[0].tag = "Wnd";
    // Sets the position of the transform that the object has anyway; it does not add a component
    // of its own.
    o[0].components.push_back(
        {"Transform", true, {{"localPosition", WriteValue::Floats(jet::ValueType::Vector3, {1, 2, 3})}}});
    // The links name object 1, and component 0 of object 1, which comes later in the list. They
    // can only be resolved once the whole tree exists. The texture is linked by its file name
    // alone.
    o[0].components.push_back(
        {"Probe",
         true,
         {{"count", WriteValue::Int(4)},
          {"label", WriteValue::String("login")},
          {"target", WriteValue::Object(1)},
          {"renderer", WriteValue::Object(1, 0)},
          {"texture", WriteValue::Asset(0, "bg.png")},
          {"names", WriteValue::Array({WriteValue::Record({{"n", WriteValue::String("a")}}),
                                       WriteValue::Record({{"n", WriteValue::String("b")}})})}}});
    // No test registers this type, so loading has to leave the component out, with a warning, and
    // keep the rest of the object.
    o[0].components.push_back({"NoSuchType", true, {}});
    o[1].name = "Item";
    o[1].parent = 0;
    o[1].active = false;
    // The component is switched off by its own flag, apart from the object being inactive, and
    // draw mode 1 is read back as Sliced.
    o[1].components.push_back({"SpriteRenderer", false, {{"drawMode", WriteValue::Int(1)}}});
    o[2].name = "Label";
    o[2].parent = 0;
    w.AddTemplate("assets/res/ui/login/loginwnd.prefab", o);
    return w.Finish();
  }
};

TEST_F(AssetBundles, EachKindLoadsAsItsClassAndOnlyAsIt) {
  auto bundle = AssetBundle::LoadFromMemory(Kinds());
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->name(), "kinds.jet");
  auto text = bundle->LoadAsset<TextAsset>("main.lua.bytes");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "print(1)");
  // Only the last extension is removed for the name, so main.lua.bytes becomes main.lua.
  EXPECT_EQ(text->name(), "main.lua");
  EXPECT_TRUE(bundle->LoadAsset<Texture2D>("frame"));
  EXPECT_TRUE(bundle->LoadAsset<SpriteAtlas>("ui_texx2d_icons"));
  EXPECT_TRUE(bundle->LoadAsset<Material>("glow.mat"));
  EXPECT_TRUE(bundle->LoadAsset<Notes>("notes"));
  EXPECT_TRUE(bundle->LoadAsset<AudioClip>("click"));
  EXPECT_TRUE(bundle->LoadAsset<Shader>("ui.shader"));
  EXPECT_TRUE(bundle->LoadAsset<RuntimeAnimatorController>("hero"));
  EXPECT_TRUE(bundle->LoadAsset<VideoClip>("intro"));
  EXPECT_TRUE(bundle->LoadAsset<ShaderVariantCollection>("warm"));
  // A texture asked for as an atlas, a text as a texture: null, never a reinterpretation.
  EXPECT_EQ(bundle->LoadAsset<SpriteAtlas>("frame"), nullptr);
  EXPECT_EQ(bundle->LoadAsset<Texture2D>("main.lua.bytes"), nullptr);
  EXPECT_EQ(bundle->LoadAsset<GameObject>("glow"), nullptr);
  EXPECT_EQ(bundle->LoadAsset<Notes>("click"), nullptr);
  // Any class through the base; the same object each time.
  EXPECT_EQ(bundle->LoadAsset<Object>("frame"), bundle->LoadAsset<Texture2D>("frame"));
  // Asking for the base class finds the one texture asset. The atlas's page texture is not an
  // asset of its own and is not counted.
  EXPECT_EQ(bundle->LoadAllAssets<Texture>().size(), 1u);
  EXPECT_EQ(bundle->LoadAllAssets().size(), 10u);
}

// All spellings that match must give the same object, so the hits are compared by pointer and not
// just for being non-null.
TEST_F(AssetBundles, NamesMatchByFullPathFileNameOrStemWithCaseFolded) {
  auto bundle = AssetBundle::LoadFromMemory(Kinds());
  ASSERT_TRUE(bundle);
  auto frame = bundle->LoadAsset<Texture2D>("assets/res/ui/frame.png");
  ASSERT_TRUE(frame);
  for (const char* name : {"ASSETS/RES/UI/FRAME.PNG", "Frame.png", "frame.PNG", "FRAME"})
    EXPECT_EQ(bundle->LoadAsset<Texture2D>(name), frame) << name;
  // Matching is all or nothing: a part of the path, a cut-off extension, or a path without its
  // extension finds nothing.
  for (const char* name : {"ui/frame.png", "frame.pn", "res/ui/frame", ""})
    EXPECT_EQ(bundle->LoadAsset<Texture2D>(name), nullptr) << name;
  EXPECT_TRUE(bundle->Contains("MAIN.LUA.BYTES"));
  // The stem of main.lua.bytes is main.lua, so main alone is no match.
  EXPECT_FALSE(bundle->Contains("main"));
  // Stored order: folded names ascending.
  const auto names = bundle->GetAllAssetNames();
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names.front(), "assets/res/click.wav");
  // Position 6 follows from the folded order: click, hero, intro, lua/main, notes, ui.shader, then
  // ui/frame, since '.' sorts before '/'. The name comes back in the case it was written with.
  EXPECT_EQ(names[6], "assets/res/ui/Frame.png");
  // The comparison takes its strings by value so that it can fold them in place. The cast to
  // unsigned char is needed because tolower is undefined for negative values.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](std::string a, std::string b) {
    for (auto* s : {&a, &b})
      for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a < b;
  }));
}

TEST_F(AssetBundles, TexturePixelsAreTheDecodersWithTheImportSettings) {
  auto bundle = AssetBundle::LoadFromMemory(Kinds());
  auto frame = bundle->LoadAsset<Texture2D>("frame");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width(), 5);
  EXPECT_EQ(frame->height(), 3);
  EXPECT_EQ(frame->filterMode(), FilterMode::Point);
  EXPECT_EQ(frame->wrapMode(), TextureWrapMode::Clamp);
  // 5 x 3, then 2 x 1, then 1 x 1: three levels.
  EXPECT_EQ(frame->mipmapCount(), 3);
  EXPECT_EQ(frame->format(), TextureFormat::RGBA32);
  // The same arguments as the texture in Kinds(), so the separate decode below starts from the
  // same image.
  const auto png = bundletest::Png(5, 3, 7);
  int w, h, comp;
  // The last argument asks for four channels whatever the file holds, so the offsets below can
  // count four bytes a pixel.
  unsigned char* raw = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &comp, 4);
  ASSERT_NE(raw, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // stb_image gives the top row first, while GetPixel32 counts rows from the bottom. Pixel (1,
      // 0) of the 5 x 3 image is therefore read from row 2, at byte (2 * 5 + 1) * 4 = 44.
      const unsigned char* p = raw + (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
      ASSERT_EQ(frame->GetPixel32(x, y), Color32(p[0], p[1], p[2], p[3])) << x << "," << y;
    }
  stbi_image_free(raw);
}

TEST_F(AssetBundles, AtlasHandsOutCopiesOfItsSprites) {
  auto bundle = AssetBundle::LoadFromMemory(Kinds());
  auto atlas = bundle->LoadAsset<SpriteAtlas>("ui_texx2d_icons");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->tag(), "ui_texx2d_icons");
  EXPECT_EQ(atlas->spriteCount(), 2);
  auto btn = atlas->GetSprite("btn");
  ASSERT_TRUE(btn);
  EXPECT_EQ(btn->name(), "btn(Clone)");
  // Each call makes a new copy, so a caller can change or destroy its sprite without touching the
  // atlas.
  EXPECT_NE(btn, atlas->GetSprite("btn"));
  EXPECT_EQ(btn->rect(), Rect(0, 0, 4, 2));
  EXPECT_EQ(btn->pivot(), Vector2(0, 2));  // (0, 1) of a 4 x 2 rectangle, in pixels
  EXPECT_EQ(btn->border(), Vector4(1, 0, 1, 0));
  EXPECT_EQ(btn->pixelsPerUnit(), 50);
  // Sprite names are matched with their case, unlike the names of assets in a bundle.
  EXPECT_EQ(atlas->GetSprite("BTN"), nullptr);
  ASSERT_TRUE(btn->texture());
  // The copies are separate sprites but share the one page texture.
  EXPECT_EQ(btn->texture(), atlas->GetSprite("dot")->texture());
  const auto px = bundletest::Pattern(6, 4, 2);  // top row first
  const Color32 topRight = btn->texture()->GetPixel32(5, 3);
  // The top right pixel is column 5 of the first row, four bytes a pixel. In the texture's own
  // count from the bottom it is row 3 of 4.
  const std::size_t i = 5 * 4;
  EXPECT_EQ(topRight, Color32(px[i], px[i + 1], px[i + 2], px[i + 3]));
}

TEST_F(AssetBundles, MaterialsDataAssetsAndRecordsCarryTheirFields) {
  auto bundle = AssetBundle::LoadFromMemory(Kinds());
  auto glow = bundle->LoadAsset<Material>("glow");
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->shaderName(), "QV/UI/Default");
  EXPECT_EQ(glow->shaderKeywords(), (std::vector<std::string>{"GLOW", "SOFT"}));
  EXPECT_FLOAT_EQ(glow->GetFloat("_Strength"), 0.5f);
  EXPECT_EQ(glow->GetColor("_Tint"), Color(1, 0, 0, 1));
  // The link resolves to the object the bundle hands out for that name, not to a second texture.
  EXPECT_EQ(glow->mainTexture(), bundle->LoadAsset<Texture2D>("frame").get());

  auto notes = bundle->LoadAsset<Notes>("notes");
  EXPECT_EQ(notes->title, "hi");
  EXPECT_EQ(notes->values, (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(bundle->LoadAsset<AudioClip>("click")->length(), 2.0f);
  // Found by the stem of its file, ui.shader, yet its name is the one stored in the record.
  auto shader = bundle->LoadAsset<Shader>("ui");
  EXPECT_EQ(shader->name(), "QV/UI/Default");
  EXPECT_EQ(shader->passCount, 2);
  EXPECT_EQ(shader->propertyNames, std::vector<std::string>{"_MainTex"});
  auto controller = bundle->LoadAsset<RuntimeAnimatorController>("hero");
  ASSERT_EQ(controller->animationClips().size(), 1u);
  EXPECT_EQ(controller->animationClips()[0]->name(), "idle");
  EXPECT_EQ(bundle->LoadAsset<VideoClip>("intro")->frameCount, 300u);
  EXPECT_EQ(bundle->LoadAsset<ShaderVariantCollection>("warm")->shaderNames.size(), 1u);
}

// Covers two different failures: an unknown type gives no asset at all, while a field of the wrong
// type gives a warning and an asset that can still be used.
TEST_F(AssetBundles, UnknownDataTypesAndMismatchedFieldsWarn) {
  Writer w("d.jet");
  w.AddData("a.asset", "Unregistered", {});
  w.AddData("b.asset", "Notes", {{"title", WriteValue::Int(5)}});
  auto bundle = AssetBundle::LoadFromMemory(w.Finish());
  // Started after the bundle has loaded, so it catches the messages of the asset loads: types and
  // fields are looked at only when an asset is made.
  LogCapture log;
  EXPECT_EQ(bundle->LoadAsset<DataAsset>("a"), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Warning, "data asset type 'Unregistered' is not registered"));
  auto b = bundle->LoadAsset<Notes>("b");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->title, "");
  EXPECT_TRUE(log.Contains(LogType::Warning,
                           "Field 'AssetBundle 'd.jet' asset 'b.asset'.title': string expected, int found"));
}

TEST_F(AssetBundles, TemplateKeepsHierarchyComponentsAndFieldsAndWakesOnlyWhenCopied) {
  auto bundle = AssetBundle::LoadFromMemory(TemplateBundle());
  // Must be in place before the load, because the warning about the unknown component comes while
  // the template is built.
  LogCapture log;
  auto wnd = bundle->LoadAsset<GameObject>("loginwnd");
  ASSERT_TRUE(wnd);
  EXPECT_TRUE(
      log.Contains(LogType::Warning, "component type 'NoSuchType' of object 'LoginWnd' is not registered"));
  EXPECT_TRUE(wnd->IsAsset());
  EXPECT_EQ(wnd->name(), "LoginWnd");
  EXPECT_EQ(wnd->layer(), 5);
  EXPECT_EQ(wnd->tag(), "Wnd");
  EXPECT_EQ(wnd->transform()->localPosition(), Vector3(1, 2, 3));
  ASSERT_EQ(wnd->childObjectCount(), 2);
  GameObject* item = wnd->childObject(0);
  EXPECT_EQ(item->name(), "Item");
  EXPECT_FALSE(item->activeSelf());
  EXPECT_EQ(wnd->childObject(1)->name(), "Label");
  auto* renderer = item->GetComponent<SpriteRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_FALSE(renderer->enabled());
  EXPECT_EQ(renderer->drawMode(), SpriteDrawMode::Sliced);
  auto* probe = wnd->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 4);
  EXPECT_EQ(probe->label, "login");
  // Both links were stored as indices and now point at the actual objects of the tree.
  EXPECT_EQ(probe->target.Get(), item);
  EXPECT_EQ(probe->renderer.Get(), renderer);
  EXPECT_EQ(probe->texture, bundle->LoadAsset<Texture2D>("bg"));
  EXPECT_EQ(probe->names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(wnd->GetComponents().size(), 2u);  // transform and probe; the unknown one left out

  // A template is no scene object: it wakes nothing, even when switched on.
  EXPECT_FALSE(wnd->scene().IsValid());
  wnd->SetActive(false);
  wnd->SetActive(true);
  EXPECT_EQ(Probe::awakes, 0);
  // The first wake-up comes from the copy, which is a scene object.
  GameObject* copy = Instantiate(wnd.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Probe::awakes, 1);
  EXPECT_EQ(copy->name(), "LoginWnd(Clone)");
  EXPECT_FALSE(copy->IsAsset());
  auto* copied = copy->GetComponent<Probe>();
  // Links inside the tree point into the copy; links to assets stay.
  EXPECT_EQ(copied->target.Get(), copy->childObject(0));
  // The renderer link was remapped to the copy's own component. Had it kept the template's,
  // changes made through it would reach every later copy.
  EXPECT_EQ(copied->renderer.Get(), copy->childObject(0)->GetComponent<SpriteRenderer>());
  EXPECT_EQ(copied->texture, probe->texture);
}

// The ui bundle is loaded twice from the same bytes, first without the bundle it links to and then
// with it. The first part shows that a missing bundle costs only the link; the second shows links
// to a texture and to a sprite inside an atlas.
TEST_F(AssetBundles, LinksIntoOtherBundlesResolveWhileTheyAreLoaded) {
  Writer common("common.jet");
  common.AddTexture("assets/res/common/frame.png", bundletest::Texture(2, 2));
  jet::WriteSprite s;
  s.name = "star";
  s.rect = {0, 0, 2, 2};
  common.AddAtlas("assets/res/common/icons.spriteatlas", "icons", {s}, bundletest::Texture(2, 2));
  const auto commonBytes = common.Finish();
  Writer ui("ui.jet");
  // The returned index is what links use to name the other bundle, in the place where 0 means this
  // one.
  const std::uint32_t dep = ui.AddDependency("common.jet");
  ui.AddMaterial("m.mat", "S", {}, {{"_MainTex", WriteValue::Asset(dep, "assets/res/common/frame.png")}});
  std::vector<WriteObject> o(1);
  // The third argument picks one sprite of the atlas that the path names.
  o[0].components.push_back(
      {"SpriteRenderer",
       true,
       {{"sprite", WriteValue::Asset(dep, "assets/res/common/icons.spriteatlas", "star")}}});
  ui.AddTemplate("w.prefab", o);
  const auto uiBytes = ui.Finish();

  {
    auto bundle = AssetBundle::LoadFromMemory(uiBytes);
    EXPECT_EQ(bundle->dependencies(), std::vector<std::string>{"common.jet"});
    LogCapture log;
    auto m = bundle->LoadAsset<Material>("m");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->mainTexture(), nullptr);
    EXPECT_TRUE(log.Contains(
        LogType::Warning,
        "link to 'assets/res/common/frame.png' of bundle 'common.jet' unresolved: the bundle is not loaded"));
    // Destroys the material made without its texture, so the second part begins with a newly made
    // one.
    bundle->Unload(true);
  }
  // Loaded before any asset of the ui bundle is asked for, so the links find it.
  auto c = AssetBundle::LoadFromMemory(commonBytes);
  auto bundle = AssetBundle::LoadFromMemory(uiBytes);
  EXPECT_EQ(bundle->LoadAsset<Material>("m")->mainTexture(), c->LoadAsset<Texture2D>("frame").get());
  auto w = bundle->LoadAsset<GameObject>("w");
  Sprite* star = w->GetComponent<SpriteRenderer>()->sprite();
  ASSERT_NE(star, nullptr);
  EXPECT_EQ(star->name(), "star");  // the atlas's own sprite, not a copy
  EXPECT_EQ(star->texture(), c->LoadAsset<SpriteAtlas>("icons")->packedSprites()[0]->texture());
  // Loaded bundles are found by name with the case folded, as assets are.
  EXPECT_EQ(AssetBundle::FindLoaded("COMMON.JET"), c);
}

TEST_F(AssetBundles, ManifestListsEachDependencyOnceThroughDiamondsAndCycles) {
  Writer w("a__002_res.jet");
  // a -> b, c; b -> d; c -> d (a diamond); e <-> f (a cycle)
  std::array<std::uint8_t, 16> hash{};
  // Setting just the first and last byte checks both the byte order and the leading zero of the
  // text: 0xab comes first and 0x01 is written as 01.
  hash[0] = 0xab;
  hash[15] = 0x01;
  // The numbers in the last braces are positions in this same list, so {1, 2} for a.jet means
  // b.jet and c.jet.
  w.AddManifest("AssetBundleManifest", {{"a.jet", 11, hash, {1, 2}},
                                        {"b.jet", 12, {}, {3}},
                                        {"c.jet", 13, {}, {3}},
                                        {"d.jet", 14, {}, {}},
                                        {"e.jet", 15, {}, {5}},
                                        {"f.jet", 16, {}, {4}}});
  auto bundle = AssetBundle::LoadFromMemory(w.Finish());
  auto m = bundle->LoadAsset<BundleManifest>("AssetBundleManifest");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetAllAssetBundles().size(), 6u);
  EXPECT_EQ(m->GetDirectDependencies("a.jet"), (std::vector<std::string>{"b.jet", "c.jet"}));
  // Each dependency comes after those it needs itself: going through b reaches d first, giving d,
  // b; then c adds only itself, since d is already listed.
  EXPECT_EQ(m->GetAllDependencies("A.JET"), (std::vector<std::string>{"d.jet", "b.jet", "c.jet"}));
  // In the cycle the walk comes back to its start, which is left out of its own list.
  EXPECT_EQ(m->GetAllDependencies("e.jet"), std::vector<std::string>{"f.jet"});
  EXPECT_EQ(m->GetAllDependencies("f.jet"), std::vector<std::string>{"e.jet"});
  EXPECT_TRUE(m->GetAllDependencies("nope.jet").empty());
  EXPECT_EQ(m->GetAssetBundleHash("a.jet"), "ab000000000000000000000000000001");
  EXPECT_EQ(m->GetAssetBundleHash("nope.jet"), std::string(32, '0'));
  EXPECT_EQ(m->GetAssetBundleCrc("d.jet"), 14u);
}

// The same bundle is unloaded in both ways: false takes away the bundle but leaves the assets
// already handed out, true destroys them as well.
TEST_F(AssetBundles, UnloadKeepsOrDestroysWhatWasTaken) {
  auto bundle = AssetBundle::LoadFromMemory(TemplateBundle());
  auto wnd = bundle->LoadAsset<GameObject>("loginwnd");
  auto bg = bundle->LoadAsset<Texture2D>("bg");
  // A Ref does not keep its object alive, it only turns false when the object is destroyed. That
  // lets the test see what happened to a child it does not own.
  Ref<GameObject> item(wnd->childObject(0));
  bundle->Unload(false);
  EXPECT_TRUE(bundle->IsDestroyed());
  EXPECT_FALSE(wnd->IsDestroyed());
  EXPECT_FALSE(bg->IsDestroyed());
  EXPECT_TRUE(item);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  LogCapture log;
  // The shared pointer still holds the unloaded bundle object, so calling it is possible; it
  // answers null and logs an error.
  EXPECT_EQ(bundle->LoadAsset<Texture2D>("bg"), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Error, "was unloaded"));

  // Loading the same bytes again makes new objects, apart from those of the first bundle that are
  // still in use.
  auto again = AssetBundle::LoadFromMemory(TemplateBundle());
  auto wnd2 = again->LoadAsset<GameObject>("loginwnd");
  Ref<GameObject> item2(wnd2->childObject(0));
  auto bg2 = again->LoadAsset<Texture2D>("bg");
  again->Unload(true);
  EXPECT_TRUE(wnd2->IsDestroyed());
  EXPECT_FALSE(item2);
  EXPECT_TRUE(bg2->IsDestroyed());
  EXPECT_FALSE(wnd->IsDestroyed());  // the first bundle's objects are not this one's
}

TEST_F(AssetBundles, FileStreamAndMemoryGiveTheSameBundleAndRecordTheirSource) {
  const auto bytes = Kinds();
  const std::string path = WriteFile("kinds.jet", bytes);
  auto fromFile = AssetBundle::LoadFromFile(path);
  auto fromStream = AssetBundle::LoadFromStream(MemoryStream::Create(bytes), jet::BundleCrc(bytes), 100);
  // The vector is copied so that the move below leaves the original for the later checks.
  auto copy = bytes;
  // The address is taken before the move; a moved vector hands over its buffer, so finding the
  // same address in the bundle proves that no copy was made.
  const std::uint8_t* buffer = copy.data();
  auto fromMemory = AssetBundle::LoadFromMemory(std::move(copy), jet::BundleCrc(bytes));
  ASSERT_TRUE(fromFile && fromStream && fromMemory);
  EXPECT_EQ(fromMemory->data()->bytes->data(), buffer);  // kept, not copied
  EXPECT_EQ(fromFile->source(), BundleSource::File);
  EXPECT_EQ(fromFile->sourcePath(), path);
  EXPECT_EQ(fromStream->source(), BundleSource::Stream);
  EXPECT_EQ(fromMemory->source(), BundleSource::Memory);
  // A synchronous load reads on the calling thread, unlike the asynchronous ones.
  EXPECT_EQ(fromFile->readThread(), std::this_thread::get_id());
  EXPECT_EQ(fromFile->completionFrame(), Time::frameCount());
  EXPECT_EQ(fromStream->byteSize(), bytes.size());
  for (const auto& b : {fromFile, fromStream})
    EXPECT_EQ(b->LoadAsset<TextAsset>("main.lua.bytes")->text(), "print(1)");
  // Bundles of the same name can be loaded side by side; none replaces another here.
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 3u);
}

TEST_F(AssetBundles, BundlesPastTheSizeCapAreRefusedUnread) {
  const auto bytes = Kinds();
  const std::string path = WriteFile("kinds.jet", bytes);
  // The cap is shared by all loads in the process, so it is saved here and restored at the end.
  const auto cap = AssetBundle::maxBundleBytes();
  // One byte less than the bundle needs, the closest value that must refuse it. Each of the three
  // sources then logs its own error.
  AssetBundle::set_maxBundleBytes(bytes.size() - 1);
  LogCapture log;
  EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr);
  EXPECT_EQ(AssetBundle::LoadFromMemory(bytes), nullptr);
  EXPECT_EQ(AssetBundle::LoadFromStream(MemoryStream::Create(bytes)), nullptr);
  EXPECT_EQ(log.Texts(LogType::Error).size(), 3u);
  EXPECT_TRUE(
      log.Contains(LogType::Error, "AssetBundle " + path + " refused: " + std::to_string(bytes.size()) +
                                       " bytes, past the cap of " + std::to_string(bytes.size() - 1)));
  // A bundle of exactly the cap's size is still accepted.
  AssetBundle::set_maxBundleBytes(bytes.size());
  EXPECT_TRUE(AssetBundle::LoadFromFile(path));
  AssetBundle::set_maxBundleBytes(cap);
}

}  // namespace

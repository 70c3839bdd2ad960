// The container reader: what it parses from the writer's bytes, and everything it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/AssetBundle.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/bundle/JetReader.h"
#include "engine/tests/BundleTestKit.h"

namespace {

using namespace engine::jet;
using bundletest::WriteValue;

// Moves the bytes into a shared read-only buffer, the form ReadBundle takes.
std::shared_ptr<const std::vector<std::uint8_t>> Share(std::vector<std::uint8_t> b) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(b));
}

// Overwrites four bytes in place, lowest byte first: 9999 is 0x270F and is stored as 0F 27 00 00.
// The caller must keep at + 4 within the vector, as nothing is checked here.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Reads back what PutU32 stores. Each byte is widened to 32 unsigned bits before the shift, since
// a byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t GetU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{b[at + static_cast<std::size_t>(i)]} << (8 * i);
  return v;
}

// A small bundle of every structure the checks look at: a dependency, a text, a template of
// three objects and a data asset with a nested record.
std::vector<std::uint8_t> Small() {
  Writer w("small.jet");
  w.AddDependency("common.jet");
  w.AddText("assets/res/a.txt", bundletest::Bytes("hello"));
  std::vector<WriteObject> objects(3);
  objects[0].name = "Root";
  objects[1].name = "A";
  // Parents are positions in the same list: Root holds A and A holds B, so each parent comes
  // before its child.
  objects[1].parent = 0;
  objects[2].name = "B";
  objects[2].parent = 1;
  objects[2].components.push_back({"Thing", true, {{"target", WriteValue::Object(1)}}});
  w.AddTemplate("assets/res/t.prefab", objects);
  // The asset link names dependency 1, which is common.jet: dependencies are counted from 1 in
  // links.
  w.AddData("assets/res/d.asset", "Table",
            {{"rows", WriteValue::Array({WriteValue::Record({{"k", WriteValue::String("x")}})})},
             {"tex", WriteValue::Asset(1, "frame.png")}});
  return w.Finish();
}

// Gives the reader's error, or an empty string when the bundle was accepted. A crc of 0 means that
// no checksum is compared, so tests can patch bytes without having to recompute it.
std::string Refusal(std::vector<std::uint8_t> bytes, std::uint32_t crc = 0) {
  ReadResult r = ReadBundle(Share(std::move(bytes)), crc);
  return r.bundle ? std::string() : r.error;
}

TEST(JetReader, ParsesWhatTheWriterWrote) {
  auto bytes = Small();
  // Passing the checksum here makes the good bundle go through the comparison as well.
  ReadResult r = ReadBundle(Share(bytes), BundleCrc(bytes));
  ASSERT_TRUE(r.bundle) << r.error;
  const BundleData& b = *r.bundle;
  EXPECT_EQ(b.name, "small.jet");
  ASSERT_EQ(b.dependencies.size(), 1u);
  EXPECT_EQ(b.dependencies[0], "common.jet");
  ASSERT_EQ(b.assets.size(), 3u);
  // Sorted by folded name.
  EXPECT_EQ(b.assets[0].name, "assets/res/a.txt");
  EXPECT_EQ(b.assets[1].name, "assets/res/d.asset");
  EXPECT_EQ(b.assets[2].name, "assets/res/t.prefab");
  // std::get throws when the payload holds another alternative, so these lines also check that
  // each asset was read as its own kind.
  auto text = std::get<std::span<const std::uint8_t>>(b.assets[0].payload);
  EXPECT_EQ(std::string(text.begin(), text.end()), "hello");
  const auto& tree = std::get<TreeData>(b.assets[2].payload);
  ASSERT_EQ(tree.objects.size(), 3u);
  EXPECT_EQ(tree.objects[2].parent, 1);
  // B's only field links to object 1, which is A; the link is kept as a position in the tree.
  EXPECT_EQ(std::get<ObjectLink>(tree.objects[2].components[0].fields[0].value.data).object, 1);
  const auto& data = std::get<DataAssetData>(b.assets[1].payload);
  EXPECT_EQ(data.type, "Table");
  const auto& link = std::get<AssetLink>(FindProperty(data.fields, "tex")->data);
  EXPECT_EQ(link.bundle, 1u);
  EXPECT_EQ(link.asset, "frame.png");
  EXPECT_FALSE(link.hasSub);
}

TEST(JetReader, EveryPrefixIsRefused) {
  const auto bytes = Small();
  // Cuts the bundle at every length from 0 to one byte short of whole. Below kHeadSize the head
  // itself is incomplete; from there on the head can be read and the length it states no longer
  // matches.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::string why =
        Refusal(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
    ASSERT_FALSE(why.empty()) << "prefix of " << n << " bytes";
    EXPECT_TRUE(why.find(n < kHeadSize ? "shorter than its head" : "file length") != std::string::npos)
        << why;
  }
}

TEST(JetReader, RefusesEveryBrokenCheck) {
  const auto good = Small();
  // The asset entries follow the head directly, and the dependency list follows the entries. Small
  // writes three assets, so the 3 in the next line has to change with it.
  const std::size_t entries = kHeadSize;
  const std::size_t deps = entries + 3 * kEntrySize;
  struct Case {
    const char* what;
    std::function<std::vector<std::uint8_t>()> make;
    const char* error;
  };
  // Builds a maker that damages a fresh copy of the good bundle, so cases cannot affect each
  // other. It refers to good rather than copying it and must not outlive this test.
  auto patched = [&](std::function<void(std::vector<std::uint8_t>&)> f) {
    return [f, &good] {
      auto b = good;
      f(b);
      return b;
    };
  };
  // Wraps an integer in depth records. The integer is a level too: kMaxValueDepth records go one
  // level too deep, while one record fewer just fits, as the last check of this test shows.
  auto nested = [](int depth) {
    WriteValue v = WriteValue::Int(1);
    for (int i = 0; i < depth; ++i) v = WriteValue::Record({{"r", v}});
    Writer w("n.jet");
    w.AddData("d", "T", {{"top", v}});
    return w.Finish();
  };
  // The patches rely on the layout. In the head, byte 4 starts the version, 6 the flags, 8 the
  // asset count, 12 the dependency count and 16 the string table's length. Within an entry, 0 is
  // the name's string index, 4 the kind, 6 reserved, 8 the payload offset and 16 the payload
  // length. Each patch breaks one check and leaves the earlier ones passing, so the expected
  // message is the first one met.
  const Case cases[] = {
      {"wrong magic", patched([](auto& b) { b[0] = 'X'; }), "not a .jet bundle (magic)"},
      {"version 2", patched([](auto& b) { b[4] = 2; }), "format version 2 not supported"},
      {"unknown flag", patched([](auto& b) { b[6] = 2; }), "unknown flags 2"},
      {"asset count past the end", patched([](auto& b) { PutU32(b, 8, 0x10000000); }),
       "asset count 268435456 past the end"},
      {"dependency count past the end", patched([](auto& b) { PutU32(b, 12, 1u << 30); }),
       "dependency count 1073741824 past the end"},
      {"string table past the end", patched([](auto& b) { PutU32(b, 16, 1u << 30); }),
       "string table length 1073741824 past the end"},
      {"payload offset past the end", patched([&](auto& b) { PutU32(b, entries + 8, 1u << 20); }),
       "asset entry 0: payload past the end"},
      {"payload length past the end", patched([&](auto& b) { PutU32(b, entries + 16, 1u << 20); }),
       "asset entry 0: payload past the end"},
      {"string index past the table", patched([&](auto& b) { PutU32(b, deps, 9999); }),
       "dependencies: string index 9999 past the table"},
      {"unknown kind", patched([&](auto& b) { b[entries + 4] = 14; }), "asset entry 0: unknown kind 14"},
      {"reserved entry bytes", patched([&](auto& b) { b[entries + 6] = 1; }),
       "asset entry 0: reserved bytes not 0"},
      {"name twice", patched([&](auto& b) { PutU32(b, entries + kEntrySize, GetU32(b, entries)); }),
       "asset entry 1: asset name 'assets/res/a.txt' twice"},
      {"entries out of order", patched([&](auto& b) {
         // Swaps only the name indexes of the first two entries, so d.asset comes before a.txt.
         // The error falls on entry 1, the first that is smaller than the one before it.
         const std::uint32_t a = GetU32(b, entries), c = GetU32(b, entries + kEntrySize);
         PutU32(b, entries, c);
         PutU32(b, entries + kEntrySize, a);
       }),
       "asset entry 1: entries not sorted by name"},
      {"a parent after its child",
       [] {
         // Object 0 keeps the default parent and is the root. Object 1 names object 2, which is
         // only read later, so parents can be resolved in one pass only if this is refused.
         std::vector<WriteObject> o(3);
         o[1].parent = 2;
         o[2].parent = 0;
         Writer w("p.jet");
         w.AddTemplate("t", o);
         return w.Finish();
       },
       "object 1's parent 2 does not come before it"},
      {"a second root",
       [] {
         Writer w("r.jet");
         // Neither object is given a parent, so both are roots and the second is refused.
         w.AddTemplate("t", std::vector<WriteObject>(2));
         return w.Finish();
       },
       "object 1 is a second root"},
      {"a tree deeper than its cap",
       [] {
         // A single chain in which each object hangs under the one before it, one object longer
         // than the cap allows.
         std::vector<WriteObject> o(kMaxTreeDepth + 1);
         for (std::size_t i = 1; i < o.size(); ++i) o[i].parent = static_cast<std::int32_t>(i - 1);
         Writer w("deep.jet");
         w.AddTemplate("t", o);
         return w.Finish();
       },
       "tree deeper than 64"},
      {"values nested past the cap", [&] { return nested(kMaxValueDepth); }, "values nested deeper than 16"},
      {"object link past the tree",
       [] {
         // A tree of one object has position 0 only.
         std::vector<WriteObject> o(1);
         o[0].components.push_back({"C", true, {{"x", WriteValue::Object(5)}}});
         Writer w("l.jet");
         w.AddTemplate("t", o);
         return w.Finish();
       },
       "object link 5 past the tree"},
      {"object link outside a tree",
       [] {
         // Position 0 would be valid in a tree, but a data asset has none, so any object link in
         // it is refused.
         Writer w("l.jet");
         w.AddData("d", "T", {{"x", WriteValue::Object(0)}});
         return w.Finish();
       },
       "object link outside an object tree"},
      {"asset link past the dependencies",
       [] {
         // This bundle declares no dependencies, so even the first is out of range.
         Writer w("l.jet");
         w.AddData("d", "T", {{"x", WriteValue::Asset(1, "a")}});
         return w.Finish();
       },
       "asset link to dependency 1 of 0"},
      {"bytes after a payload's content",
       [] {
         // AddRaw stores the given bytes as they are. The four zeros already make up a complete
         // payload, which leaves the 9 as the one byte too many.
         Writer w("x.jet");
         w.AddRaw("d", static_cast<std::uint16_t>(AssetKind::AudioClip), {0, 0, 0, 0, 9});
         return w.Finish();
       },
       "asset 'd': 1 bytes past its content"},
      {"a scene outside a streamed-scene bundle",
       [] {
         Writer w("s.jet");
         w.AddScene("s.scene", "S", std::vector<WriteObject>(1));
         return w.Finish();
       },
       "scene in a bundle that is not a streamed-scene bundle"},
      {"a texture that is no PNG",
       [] {
         // Byte 1 of a PNG is the P of its signature, so the data is no longer recognised as a
         // PNG.
         Writer w("x.jet");
         auto t = bundletest::Texture(4, 4);
         t.png[1] = 'Q';
         w.AddTexture("t.png", t);
         return w.Finish();
       },
       "texture is not a well-formed PNG"},
      {"a texture record of another size than its PNG",
       [] {
         // The picture stays 4x4 while its record claims 8x4; the two must agree.
         Writer w("x.jet");
         auto t = bundletest::Texture(4, 4);
         t.width = 8;
         w.AddTexture("t.png", t);
         return w.Finish();
       },
       "PNG is 4x4, its record says 8x4"},
      {"float pixels one byte short",
       [] {
         // Format 20 is checked at 16 bytes a pixel: 2 * 3 * 16 = 96, and the case supplies 95.
         Writer w("x.jet");
         WriteTexture t;
         t.format = 20;
         t.width = 2, t.height = 3;
         t.png.assign(2 * 3 * 16 - 1, 0);
         w.AddTexture("t.tex", t);
         return w.Finish();
       },
       "float pixels of 95 bytes for 2x3"},
      {"an atlas of float pixels",
       [] {
         // The 16 bytes are the right amount for one pixel, so it is the format that is refused
         // here and not the size.
         Writer w("x.jet");
         WriteTexture t;
         t.format = 20;
         t.width = t.height = 1;
         t.png.assign(16, 0);
         w.AddAtlas("a.spriteatlas", "a", {}, t);
         return w.Finish();
       },
       "texture format 20 not supported"},
      {"a sprite outside its atlas",
       [] {
         // The rectangle starts at 2 and is 4 wide, so it reaches 6 in an atlas of only 4.
         Writer w("x.jet");
         WriteSprite s;
         s.name = "s";
         s.rect = {2, 2, 4, 4};
         w.AddAtlas("a.spriteatlas", "a", {s}, bundletest::Texture(4, 4));
         return w.Finish();
       },
       "sprite 's': rectangle empty or outside its texture"},
      {"a manifest dependency past its list",
       [] {
         // The manifest lists one bundle, at position 0, so a dependency on position 1 points past
         // the list.
         Writer w("m.jet");
         w.AddManifest("AssetBundleManifest", {{"a.jet", 0, {}, {1}}});
         return w.Finish();
       },
       "dependency position 1 past the list"},
  };
  // Looks for the expected text inside the error, which may have more around it. A bundle wrongly
  // accepted gives an empty string and so fails too.
  for (const Case& c : cases) {
    const std::string why = Refusal(c.make());
    EXPECT_NE(why.find(c.error), std::string::npos) << c.what << ": got '" << why << "'";
  }
  // Up to the caps is fine.
  EXPECT_EQ(Refusal(nested(kMaxValueDepth - 1)), "");
}

TEST(JetReader, ComparesTheCrcOnlyWhenGivenOne) {
  auto bytes = Small();
  const std::uint32_t crc = BundleCrc(bytes);
  // The writer stores the checksum in the head at byte 20.
  EXPECT_EQ(crc, GetU32(bytes, 20));
  // The first payload is the text's: change a letter of it.
  const std::size_t payload = kHeadSize + 3 * kEntrySize + 4 + GetU32(bytes, 16);
  // The offset above adds the head, three entries, one dependency index of 4 bytes and the string
  // table. If the layout changes, this stops the test before it alters some other byte.
  ASSERT_EQ(bytes[payload], 'h');
  bytes[payload] = 'H';
  EXPECT_EQ(Refusal(bytes), "");  // not computed
  // Given the original checksum, the reader must notice the changed letter even though the head
  // still holds the old value.
  const std::string why = Refusal(bytes, crc);
  EXPECT_NE(why.find("CRC-32"), std::string::npos) << why;
  EXPECT_NE(why.find("expected"), std::string::npos) << why;
}

TEST(JetReader, ARefusedBundleIsNullWithOneErrorNamingIt) {
  engine::World world;
  engine::LogCapture log;
  auto bytes = Small();
  // Byte 4 is the low byte of the format version.
  bytes[4] = 7;
  EXPECT_EQ(engine::AssetBundle::LoadFromMemory(bytes), nullptr);
  auto errors = log.Texts(engine::LogType::Error);
  // One refusal gives exactly one error, without follow-up messages from later stages.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "AssetBundle from memory refused: format version 7 not supported");
  // Emptied so that the next comparison sees only the missing file's error.
  log.Clear();
  EXPECT_EQ(engine::AssetBundle::LoadFromFile("/no/such/dir/x.jet"), nullptr);
  EXPECT_EQ(log.Texts(engine::LogType::Error),
            std::vector<std::string>{"AssetBundle /no/such/dir/x.jet refused: no such file"});
}

}  // namespace

// The packer on a fixture content folder: the bytes it writes, read by hand against the layout
// table of the container; the same bytes twice; what it refuses; the folder check.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <stb/stb_image.h>

#include "engine/bundle/JetData.h"
#include "foundation/XMd5.h"
#include "tools/jet/JetPacker.h"

namespace {

namespace fs = std::filesystem;

// Packs the fixture folder in memory and decodes the resulting bundles with Hand, a reader that
// shares no code with the packer, so a change to the written layout shows up as a failed
// comparison. BuildFixture supplies the bundles. Hand::Head must run first on each one, because it
// fills the string table and entry list that the other readers use. At then jumps to a payload,
// the typed readers turn it into text, and End checks that it was used up exactly. The later tests
// compare repeated builds, match error messages for bad content, and damage a written folder to
// see what VerifyFolder reports.
std::string Fixture() { return std::string(ZELMORA_SOURCE_DIR) + "/tools/jet/tests/fixture"; }

// A file that cannot be opened gives an empty vector, not an error, so a missing fixture shows up
// only where the bytes are compared or decoded.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one. After a failed AddFolder the build still runs, and the failure is
// already recorded.
jetpack::BuildResult BuildFixture() {
  jetpack::Content content;
  std::string error;
  EXPECT_TRUE(content.AddFolder(Fixture(), error)) << error;
  return jetpack::Build(content);
}

// Reads a bundle by hand, field by field as the layout table gives it; values come out as text.
class Hand {
 public:
  explicit Hand(const std::vector<std::uint8_t>& b) : mB(b) {}

  // Reads go through at(), so running past the end throws and fails the test instead of reading
  // foreign memory.
  std::uint8_t U8() { return mB.at(mAt++); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Le(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Le(4)); }
  std::uint64_t U64() { return Le(8); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() {
    std::uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  // Strings are stored as 32-bit indexes into the bundle's table. That table is filled by Head, so
  // before Head has run any index throws.
  std::string Str() { return strings.at(U32()); }
  std::string Floats(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + Num(F32());
    return s;
  }
  // %g drops trailing zeros and keeps six significant digits: 0.5 prints as "0.5" and 1.0 as "1".
  // This is why whole floats appear without a point in the expected texts.
  static std::string Num(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
  }
  // A value is one tag byte followed by data whose size depends on the tag, so a value cannot be
  // skipped without knowing its tag. A tag with no case here fails the test, and the reads after
  // it would start at the wrong place.
  std::string Value() {
    const std::uint8_t t = U8();
    switch (t) {
      case 0:
        return "none";
      case 1:
        return U8() ? "true" : "false";
      case 2:
        return "int:" + std::to_string(I32());
      case 3:
        return "long:" + std::to_string(static_cast<std::int64_t>(U64()));
      case 4:
        return "float:" + Num(F32());
      case 6:
        return "str:" + Str();
      case 8:
        return "vec3:" + Floats(3);
      case 10:
        return "color:" + Floats(4);
      case 11:
        return "rect:" + Floats(4);
      case 12: {
        // The first number is read in its own statement because C++ does not fix the order in
        // which the operands of + are evaluated. Two reads in one expression could swap the object
        // and the number after it.
        const std::int32_t o = I32();
        return "object:" + std::to_string(o) + ":" + std::to_string(I32());
      }
      case 13: {
        const std::uint32_t bundle = U32();
        std::string s = "asset:" + std::to_string(bundle) + ":" + Str();
        const std::uint32_t sub = U32();
        // All bits set means the link names no sub-asset and prints as "-". Any other value is a
        // string index, such as the sprite name in an atlas link.
        return s + ":" + (sub == 0xFFFFFFFFu ? "-" : strings.at(sub));
      }
      case 14: {
        std::string s = "[";
        // The count is read once, in the loop's initialiser. Elements carry their own tags, so
        // lists can nest and can mix types.
        for (std::uint32_t i = 0, n = U32(); i < n; ++i) s += (i ? "," : "") + Value();
        return s + "]";
      }
      case 15:
        return "{" + Block() + "}";
    }
    ADD_FAILURE() << "value type " << int(t);
    return "?";
  }
  // A count, then that many pairs of name index and tagged value. An empty block gives an empty
  // string, which Tree prints as "{}". Name and value are appended in two statements so that the
  // name is read first.
  std::string Block() {
    std::string s;
    for (std::uint32_t i = 0, n = U32(); i < n; ++i) {
      s += (i ? " " : "") + Str() + "=";
      s += Value();
    }
    return s;
  }
  // name parent active layer tag | components type enabled {fields}
  std::vector<std::string> Tree() {
    std::vector<std::string> out;
    for (std::uint32_t i = 0, n = U32(); i < n; ++i) {
      std::string s = Str();
      s += " " + std::to_string(I32());
      s += " " + std::to_string(U8());
      s += " " + std::to_string(U8());
      // Two zero bytes follow the one-byte active and layer fields, which brings the record back
      // to a multiple of four before the tag's string index.
      EXPECT_EQ(U16(), 0);
      s += " " + Str() + " |";
      for (std::uint32_t c = 0, m = U32(); c < m; ++c) {
        s += " " + Str();
        s += " " + std::to_string(U8());
        s += " {" + Block() + "}";
      }
      out.push_back(s);
    }
    return out;
  }

  // The head, entries, dependencies and strings; positions the reader at the payload area.
  void Head() {
    // ASSERT leaves only Head, not the calling test. The caller then sees an empty entry list,
    // which its own check on the number of entries catches.
    ASSERT_GE(mB.size(), 32u);
    EXPECT_EQ(std::string(mB.begin(), mB.begin() + 4), "ZJET");
    mAt = 4;
    version = U16();
    flags = U16();
    // Declarators in one declaration are evaluated from left to right, so these three reads follow
    // the file's order.
    const std::uint32_t assets = U32(), deps = U32(), stringBytes = U32();
    crc = U32();
    length = U64();
    // The head is 4 bytes of magic, two 16-bit fields, four 32-bit fields and one 64-bit field: 4
    // + 4 + 16 + 8 = 32.
    EXPECT_EQ(mAt, 32u);
    struct E {
      std::uint32_t name;
      std::uint16_t kind;
      std::uint64_t offset;
      std::uint32_t length;
    };
    std::vector<E> es;
    // An entry takes 4 + 2 + 2 + 8 + 4 = 20 bytes. With three entries and no dependencies the
    // strings therefore start at 32 + 60 = 92.
    for (std::uint32_t i = 0; i < assets; ++i) {
      E e;
      e.name = U32();
      e.kind = U16();
      EXPECT_EQ(U16(), 0);
      e.offset = U64();
      e.length = U32();
      es.push_back(e);
    }
    // Dependencies are string indexes but stand before the string table in the file, so they are
    // kept as numbers here and resolved once the strings have been read.
    std::vector<std::uint32_t> depIndex;
    for (std::uint32_t i = 0; i < deps; ++i) depIndex.push_back(U32());
    // stringBytes covers the length prefixes as well as the characters. A string that runs over
    // the end of the table makes the equality check after the loop fail.
    const std::size_t tableEnd = mAt + stringBytes;
    while (mAt < tableEnd) {
      const std::uint32_t n = U32();
      strings.emplace_back(mB.begin() + static_cast<std::ptrdiff_t>(mAt),
                           mB.begin() + static_cast<std::ptrdiff_t>(mAt + n));
      mAt += n;
    }
    EXPECT_EQ(mAt, tableEnd);
    payload = mAt;
    for (std::uint32_t d : depIndex) dependencies.push_back(strings.at(d));
    // Tracks where the next payload has to start. Together with the size check at the end, this
    // proves that there are no gaps, overlaps or trailing bytes.
    std::uint64_t next = 0;
    for (const E& e : es) {
      EXPECT_EQ(e.offset, next);  // back to back, in entry order
      next += e.length;
      entries.push_back({strings.at(e.name), e.kind, payload + e.offset, payload + e.offset + e.length});
    }
    EXPECT_EQ(payload + next, mB.size());
  }
  void At(std::size_t i) { mAt = entries.at(i).begin; }
  // Catches a payload that is longer or shorter than what was decoded, which comparing the decoded
  // values alone would not show.
  void End(std::size_t i) { EXPECT_EQ(mAt, entries.at(i).end) << entries.at(i).name; }
  // Copies n raw bytes and moves past them. The range must lie within the bundle.
  std::vector<std::uint8_t> Bytes(std::size_t n) {
    std::vector<std::uint8_t> out(mB.begin() + static_cast<std::ptrdiff_t>(mAt),
                                  mB.begin() + static_cast<std::ptrdiff_t>(mAt + n));
    mAt += n;
    return out;
  }

  struct Entry {
    std::string name;
    std::uint16_t kind;
    // Absolute positions in the bundle. The file stores offsets relative to the payload area, and
    // Head adds its start.
    std::size_t begin, end;
  };
  std::uint16_t version = 0, flags = 0;
  std::uint32_t crc = 0;
  std::uint64_t length = 0;
  std::size_t payload = 0;
  std::vector<std::string> strings, dependencies;
  std::vector<Entry> entries;

 private:
  // Assembles the value with the lowest byte first, whatever the host's byte order: the bytes 01
  // 02 give 1 + 2 * 256 = 513.
  std::uint64_t Le(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint64_t{mB.at(mAt++)} << (8 * i);
    return v;
  }
  // Only a reference, so the BuildResult that owns the bytes must outlive the reader.
  const std::vector<std::uint8_t>& mB;
  std::size_t mAt = 0;
};

// The checksum covers what follows the 32-byte head, so the CRC field does not take part in its
// own value. The bundle must hold at least those 32 bytes, or the length would wrap.
std::uint32_t Crc(const std::vector<std::uint8_t>& b) {
  return static_cast<std::uint32_t>(
      crc32(crc32(0, Z_NULL, 0), b.data() + 32, static_cast<uInt>(b.size() - 32)));
}

TEST(JetPacker, BuildsTheBundlesTheLoadersAskFor) {
  auto result = BuildFixture();
  ASSERT_TRUE(result) << result.error;
  std::vector<std::string> names;
  for (const auto& b : result.bundles) names.push_back(b.name);
  // The order counts in this comparison. It is plain byte order: '.' sorts before '_', so lua.jet
  // comes ahead of lua_app and lua_common.
  EXPECT_EQ(names,
            (std::vector<std::string>{"a__002_res.jet", "common.jet", "conf.jet", "lua.jet",
                                      "lua_app_ui_wnd_loginwnd.lua.jet", "lua_common.jet", "map_scenes.jet",
                                      "media.jet", "ui_login.jet", "ui_texx2d_icons.spriteatlas.jet"}));
  // Each of these bundles holds a single script, stored with kind 1, the same kind as the plain
  // text file in common.jet.
  for (const char* lua : {"lua.jet", "lua_common.jet", "lua_app_ui_wnd_loginwnd.lua.jet"}) {
    Hand h(result.Find(lua)->bytes);
    h.Head();
    ASSERT_EQ(h.entries.size(), 1u);
    EXPECT_EQ(h.entries[0].kind, 1);
  }
  Hand main(result.Find("lua.jet")->bytes);
  main.Head();
  EXPECT_EQ(main.entries[0].name, "assets/res/lua/main.lua.bytes");
  Hand wnd(result.Find("lua_app_ui_wnd_loginwnd.lua.jet")->bytes);
  wnd.Head();
  EXPECT_EQ(wnd.entries[0].name, "assets/res/lua/app/ui/wnd/loginwnd.lua.bytes");
}

TEST(JetPacker, HeadEntriesAndEveryKindByteByByte) {
  auto result = BuildFixture();
  ASSERT_TRUE(result) << result.error;

  // common.jet: the head and entries, a text, a texture and a material.
  const auto& common = result.Find("common.jet")->bytes;
  Hand c(common);
  c.Head();
  EXPECT_EQ(c.version, 1);
  EXPECT_EQ(c.flags, 0);
  EXPECT_EQ(c.crc, Crc(common));
  EXPECT_EQ(c.length, common.size());
  EXPECT_EQ(c.strings.at(0), "common.jet");
  EXPECT_TRUE(c.dependencies.empty());
  ASSERT_EQ(c.entries.size(), 3u);
  EXPECT_EQ(c.entries[0].name, "assets/res/common/frame.png");
  EXPECT_EQ(c.entries[0].kind, 2);
  EXPECT_EQ(c.entries[1].name, "assets/res/common/glow.mat");
  EXPECT_EQ(c.entries[1].kind, 4);
  EXPECT_EQ(c.entries[2].name, "assets/res/common/readme.txt");
  EXPECT_EQ(c.entries[2].kind, 1);
  // Entries can be visited in any order, since At sets the position outright.
  c.At(2);
  auto text = c.Bytes(c.entries[2].end - c.entries[2].begin);
  EXPECT_EQ(std::string(text.begin(), text.end()), "Shared pieces.\n");
  c.At(0);
  EXPECT_EQ(c.U16(), 4);  // RGBA32
  EXPECT_EQ(c.U8(), 1);   // mip chain
  EXPECT_EQ(c.U8(), 0);   // point
  EXPECT_EQ(c.U8(), 1);   // clamp
  // Three zero bytes fill the settings up to 2 + 1 + 1 + 1 + 3 = 8 bytes, ahead of the width and
  // height.
  EXPECT_EQ(c.Bytes(3), std::vector<std::uint8_t>(3, 0));
  EXPECT_EQ(c.U32(), 4u);
  EXPECT_EQ(c.U32(), 4u);
  const std::uint32_t pngLength = c.U32();
  // The PNG is stored as it was read from the folder, not encoded again.
  EXPECT_EQ(c.Bytes(pngLength), FileBytes(Fixture() + "/common/frame.png"));
  c.End(0);
  c.At(1);
  EXPECT_EQ(c.Str(), "QV/UI/Default");
  EXPECT_EQ(c.U32(), 1u);
  EXPECT_EQ(c.Str(), "GLOW");
  // Fields come out sorted by name. Bundle number 0 in an asset link means the bundle that holds
  // the link, which is why common.jet has no dependencies.
  EXPECT_EQ(c.Block(),
            "_MainTex=asset:0:assets/res/common/frame.png:- _Strength=float:0.5 _Tint=color:1,0.5,0,1");
  c.End(1);

  // The atlas: sprites by file name, packed with padding, the pixels where the rectangles say.
  const auto& atlasBytes = result.Find("ui_texx2d_icons.spriteatlas.jet")->bytes;
  Hand a(atlasBytes);
  a.Head();
  ASSERT_EQ(a.entries.size(), 1u);
  EXPECT_EQ(a.entries[0].name, "assets/res/ui/texx2d/icons/ui_texx2d_icons.spriteatlas");
  EXPECT_EQ(a.entries[0].kind, 3);
  a.At(0);
  EXPECT_EQ(a.Str(), "ui_texx2d_icons");
  ASSERT_EQ(a.U32(), 2u);
  struct S {
    std::string name, rect, pivot, border;
    float ppu;
  };
  // Each sprite record is a string index and eleven floats, 4 + 44 = 48 bytes. Rectangles are kept
  // as text for easy comparison, and the star's is parsed back below.
  std::vector<S> sprites;
  for (int i = 0; i < 2; ++i) {
    S s;
    s.name = a.Str();
    s.rect = a.Floats(4);
    s.pivot = a.Floats(2);
    s.border = a.Floats(4);
    s.ppu = a.F32();
    sprites.push_back(s);
  }
  EXPECT_EQ(sprites[0].name, "coin");
  EXPECT_EQ(sprites[0].pivot, "0,1");
  EXPECT_EQ(sprites[0].border, "1,0,1,0");
  EXPECT_EQ(sprites[0].ppu, 50);
  EXPECT_EQ(sprites[1].name, "star");
  EXPECT_EQ(sprites[1].pivot, "0.5,0.5");
  EXPECT_EQ(sprites[1].ppu, 100);
  // The atlas pixels start with the same eight-byte settings as frame.png, but here each of the
  // three one-byte settings has the opposite value.
  EXPECT_EQ(a.U16(), 4);
  EXPECT_EQ(a.U8(), 0);
  EXPECT_EQ(a.U8(), 1);
  EXPECT_EQ(a.U8(), 0);
  a.Bytes(3);
  const std::uint32_t w = a.U32(), h = a.U32();
  auto png = a.Bytes(a.U32());
  a.End(0);
  int pw, ph, comp;
  // Asking for four channels gives both images four bytes per pixel, whatever the PNGs hold, so
  // whole rows can be compared with memcmp.
  unsigned char* atlas = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &pw, &ph, &comp, 4);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(static_cast<std::uint32_t>(pw), w);
  EXPECT_EQ(static_cast<std::uint32_t>(ph), h);
  auto star = FileBytes(Fixture() + "/ui/texx2d/icons/star.png");
  int sw, sh;
  unsigned char* src = stbi_load_from_memory(star.data(), static_cast<int>(star.size()), &sw, &sh, &comp, 4);
  ASSERT_NE(src, nullptr);
  float rx, ry, rw, rh;
  ASSERT_EQ(std::sscanf(sprites[1].rect.c_str(), "%f,%f,%f,%f", &rx, &ry, &rw, &rh), 4);
  EXPECT_EQ(rw, sw);
  EXPECT_EQ(rh, sh);
  // The rectangle counts from the bottom; the PNG's rows from the top.
  const int top = ph - static_cast<int>(ry) - sh;
  // Compares one row at a time, because an atlas row is pw pixels wide and a sprite row only sw.
  // With ph 64, ry 2 and sh 8, the sprite's first row is atlas row 64 - 2 - 8 = 54.
  for (int y = 0; y < sh; ++y)
    EXPECT_EQ(std::memcmp(atlas + (static_cast<std::size_t>(top + y) * pw + static_cast<std::size_t>(rx)) * 4,
                          src + static_cast<std::size_t>(y) * sw * 4, static_cast<std::size_t>(sw) * 4),
              0);
  // stb allocates both pixel buffers and leaves it to the caller to free them.
  stbi_image_free(atlas);
  stbi_image_free(src);

  // The template: objects parents first, a Transform first on each, links by path.
  Hand t(result.Find("ui_login.jet")->bytes);
  t.Head();
  // Asset links count these dependencies from 1, as 0 is the bundle itself. In the tree below,
  // asset:1 is therefore common.jet and asset:2 the atlas bundle.
  EXPECT_EQ(t.dependencies, (std::vector<std::string>{"common.jet", "ui_texx2d_icons.spriteatlas.jet"}));
  ASSERT_EQ(t.entries.size(), 1u);
  EXPECT_EQ(t.entries[0].name, "assets/res/ui/login/loginwnd.prefab");
  EXPECT_EQ(t.entries[0].kind, 5);
  t.At(0);
  // Parent and object numbers are positions in this list, with -1 for no parent. The link
  // object:1:1 means object 1, Item, and its component 1, the SpriteRenderer after the Transform.
  // In object:1:-1 the -1 picks no component, so the link is to the object itself.
  EXPECT_EQ(t.Tree(),
            (std::vector<std::string>{
                "LoginWnd -1 1 5 Wnd | Transform 1 {localPosition=vec3:0,1,0} Probe 1 {count=int:3 "
                "frame=asset:1:assets/res/common/frame.png:- names=[str:a,str:b] renderer=object:1:1 "
                "target=object:1:-1}",
                "Item 0 0 0 Untagged | Transform 1 {} SpriteRenderer 0 {drawMode=int:1 "
                "sprite=asset:2:assets/res/ui/texx2d/icons/ui_texx2d_icons.spriteatlas:star}"}));
  t.End(0);

  // Data assets: a configuration table from CSV, and a typed description.
  Hand d(result.Find("conf.jet")->bytes);
  d.Head();
  ASSERT_EQ(d.entries.size(), 2u);
  EXPECT_EQ(d.entries[0].kind, 7);
  d.At(0);
  EXPECT_EQ(d.Str(), "XConfTabAsset");
  // "Ni, hao" has a single str: prefix, so the comma belongs to one cell and does not split it.
  // The row "bye" keeps its two values and is not padded to the three columns.
  EXPECT_EQ(
      d.Block(),
      "confName=str:lang confTabCols=[{k=str:id v={colName=str:id}},{k=str:en v={colName=str:en}},{k=str:zh "
      "v={colName=str:zh}}] confTabRows=[{k=str:hello v={rowKey=str:hello "
      "rowVals=[str:hello,str:Hello,str:Ni, "
      "hao]}},{k=str:bye v={rowKey=str:bye rowVals=[str:bye,str:Bye]}}]");
  d.End(0);
  d.At(1);
  EXPECT_EQ(d.Str(), "Rules");
  // 5000000000 does not fit in 32 bits, so it must come out as a long.
  EXPECT_EQ(d.Block(), "big=long:5000000000 limits=rect:0,0,10,20 speed=float:2.5");
  d.End(1);

  // The scene bundle: flagged, scenes only.
  Hand s(result.Find("map_scenes.jet")->bytes);
  s.Head();
  EXPECT_EQ(s.flags, 1);
  ASSERT_EQ(s.entries.size(), 1u);
  EXPECT_EQ(s.entries[0].kind, 6);
  s.At(0);
  // A scene payload starts with the scene's name, where a template starts straight with its tree.
  // A scene may also have several roots: Map and Sky both have parent -1, and Tiles hangs under
  // Map at index 0.
  EXPECT_EQ(s.Str(), "World");
  EXPECT_EQ(s.Tree(), (std::vector<std::string>{"Map -1 1 0 Untagged | Transform 1 {}",
                                                "Tiles 0 1 0 Untagged | Transform 1 {}",
                                                "Sky -1 1 0 Untagged | Transform 1 {}"}));
  s.End(0);

  // The records.
  Hand m(result.Find("media.jet")->bytes);
  m.Head();
  // These kinds hold a bare block with no type name in front, so one loop can read them all.
  std::vector<std::string> records;
  for (std::size_t i = 0; i < m.entries.size(); ++i) {
    m.At(i);
    records.push_back(m.entries[i].name + " " + std::to_string(m.entries[i].kind) + " " + m.Block());
    m.End(i);
  }
  EXPECT_EQ(records,
            (std::vector<std::string>{
                "assets/res/media/click.audio 9 channels=int:1 frequency=int:44100 samples=int:44100",
                "assets/res/media/hero.controller 11 clips=[{length=float:2 name=str:idle}]",
                "assets/res/media/intro.video 10 frameCount=int:90 frameRate=float:30 height=int:360 "
                "length=float:3 width=int:640",
                "assets/res/media/ui.shader 12 name=str:QV/UI/Default passCount=int:1 "
                "properties=[str:_MainTex,str:_Color]",
                "assets/res/media/warm.shadervariants 13 shaders=[str:QV/UI/Default] variantCount=int:4"}));

  // The manifest: every other bundle with its head's CRC, the MD5 of its bytes, its dependencies.
  Hand man(result.Find("a__002_res.jet")->bytes);
  man.Head();
  ASSERT_EQ(man.entries.size(), 1u);
  EXPECT_EQ(man.entries[0].name, "AssetBundleManifest");
  EXPECT_EQ(man.entries[0].kind, 8);
  man.At(0);
  // Ten bundles were built, and the manifest does not list itself.
  ASSERT_EQ(man.U32(), 9u);
  std::vector<std::string> listed;
  for (int i = 0; i < 9; ++i) {
    const std::string name = man.Str();
    listed.push_back(name);
    const auto& bytes = result.Find(name)->bytes;
    EXPECT_EQ(man.U32(), Crc(bytes)) << name;
    // The MD5 covers the whole bundle including its head, while the CRC before it leaves the head
    // out.
    auto hash = man.Bytes(16);
    auto md5 = XMd5::Digest(bytes);
    EXPECT_TRUE(std::equal(hash.begin(), hash.end(), md5.begin())) << name;
    std::vector<std::string> deps;
    // Dependencies are positions in the manifest's own list. For ui_login.jet, 0 is common.jet and
    // 8 the ninth name, the atlas bundle. They are read for every bundle, since the next record
    // starts right after them.
    for (std::uint32_t k = 0, n = man.U32(); k < n; ++k) deps.push_back(std::to_string(man.U32()));
    if (name == "ui_login.jet") {
      EXPECT_EQ(deps, (std::vector<std::string>{"0", "8"}));
    }
  }
  man.End(0);
  EXPECT_EQ(listed.front(), "common.jet");
}

TEST(JetPacker, TheSameContentGivesTheSameBytes) {
  auto first = BuildFixture(), second = BuildFixture();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first.bundles.size(), second.bundles.size());
  for (std::size_t i = 0; i < first.bundles.size(); ++i)
    EXPECT_EQ(first.bundles[i].bytes, second.bundles[i].bytes) << first.bundles[i].name;
  // One changed file changes its bundle and the manifest only.
  jetpack::Content content;
  std::string error;
  ASSERT_TRUE(content.AddFolder(Fixture(), error));
  jetpack::Content changed;
  // Copies the content file by file and replaces the bytes of one text, so both builds see the
  // same paths and differ in that file alone.
  for (const auto& f : content.files())
    changed.Add(f.path, f.path == "common/readme.txt" ? std::vector<std::uint8_t>{'x'} : f.bytes);
  auto third = jetpack::Build(changed);
  ASSERT_TRUE(third);
  std::vector<std::string> differ;
  // ui_login.jet links into common.jet and must still stay the same, so a bundle cannot carry the
  // hash or CRC of what it depends on. Only the manifest records those.
  for (std::size_t i = 0; i < first.bundles.size(); ++i)
    if (first.bundles[i].bytes != third.bundles[i].bytes) differ.push_back(first.bundles[i].name);
  EXPECT_EQ(differ, (std::vector<std::string>{"a__002_res.jet", "common.jet"}));
}

TEST(JetPacker, RefusesWhatItCannotBuildSoundly) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    // A part of the expected message, not the whole of it, since the loop searches for it inside
    // the error.
    const char* error;
  };
  // Several cases rest on how asset names are made: the path is put under assets/res/,
  // lower-cased, and loses a final .json. So ui/A.txt meets ui/a.txt, and w.prefab.json meets
  // w.prefab.
  const Case cases[] = {
      {"a dependency cycle",
       {{"a/x.mat.json", R"({"shader": "s", "properties": {"t": {"asset": "b/y.mat.json"}}})"},
        {"b/y.mat.json", R"({"shader": "s", "properties": {"t": {"asset": "a/x.mat.json"}}})"}},
       "dependency cycle: a.jet -> b.jet -> a.jet"},
      {"an asset name twice",
       {{"ui/A.txt", "1"}, {"ui/a.txt", "2"}},
       "ui.jet: asset name 'assets/res/ui/a.txt' twice"},
      {"a description and a file of one name",
       {{"ui/w.prefab", "x"}, {"ui/w.prefab.json", "{}"}},
       "asset name 'assets/res/ui/w.prefab' twice"},
      {"a link to what the content does not hold",
       {{"ui/w.prefab.json", R"({"components": [{"type": "T", "fields": {"f": {"asset": "gone/x.png"}}}]})"}},
       "ui/w.prefab.json: links 'gone/x.png', which the content does not hold"},
      {"a link to an object outside the tree",
       {{"ui/w.prefab.json", R"({"components": [{"type": "T", "fields": {"f": {"object": "Nope"}}}]})"}},
       "links the object 'Nope', not in its tree"},
      {"a file at the top",
       {{"loose.txt", "x"}},
       "loose.txt: a file at the top of the content belongs to no bundle"},
      {"scenes beside other assets",
       {{"m/a.scene.json", "{}"}, {"m/b.txt", "x"}},
       "m.jet: a bundle of scenes holds nothing else"},
      {"broken JSON", {{"ui/w.mat.json", "{"}}, "ui/w.mat.json: not valid JSON"},
      {"a material without a shader", {{"ui/w.mat.json", "{}"}}, "a material needs a shader name"},
      {"an atlas folder with other files",
       {{"ui/texx2d/icons/a.txt", "x"}},
       "an atlas folder holds PNGs only"},
      {"a PNG that is none", {{"ui/p.png", "not a png"}}, "ui/p.png: not a PNG"},
      {"a Lua tree file that is no script", {{"lua/readme.md", "x"}}, "the Lua tree holds scripts only"},
      {"a CSV row key twice", {{"conf/t.csv", "id,v\na,1\na,2\n"}}, "row key 'a' twice"},
      {"an absolute content path", {{"/abs/x.txt", "x"}}, "a content path is relative"},
  };
  for (const Case& c : cases) {
    jetpack::Content content;
    for (const auto& [path, text] : c.files) content.Add(path, text);
    auto r = jetpack::Build(content);
    EXPECT_FALSE(r) << c.what;
    // A refused build must hand out no bundles at all, not even those finished before the error.
    EXPECT_TRUE(r.bundles.empty()) << c.what;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": got '" << r.error << "'";
  }
}

TEST(JetPacker, VerifyChecksEveryBundleAndTheManifestAgainstThem) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("jetverify_" + std::to_string(::getpid()));
  auto result = BuildFixture();
  std::string error;
  ASSERT_TRUE(jetpack::WriteFolder(result, dir.string(), error)) << error;
  EXPECT_TRUE(jetpack::VerifyFolder(dir.string()).empty());
  // Written with the command-line tool, the same bytes.
  const fs::path cli = dir / "cli";
  const std::string tool = std::string(ZELMORA_BINARY_DIR) + "/tools/zelmora-jet";
  // The tool has to be built before this test runs. The shell's result is 0 only when the tool
  // itself exits with 0.
  ASSERT_EQ(std::system((tool + " build " + Fixture() + " " + cli.string() + " >/dev/null").c_str()), 0);
  for (const auto& b : result.bundles) EXPECT_EQ(FileBytes((cli / b.name).string()), b.bytes) << b.name;
  EXPECT_EQ(std::system((tool + " verify " + cli.string() + " >/dev/null").c_str()), 0);

  // A flipped byte, a bundle gone, a bundle the manifest does not know.
  auto bytes = FileBytes((dir / "common.jet").string());
  // The last byte lies in the payload and XOR with 1 always changes it. The CRC in the head stays
  // as it was, so the two no longer agree.
  bytes.back() ^= 1;
  std::ofstream((dir / "common.jet").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  fs::remove(dir / "media.jet");
  // The copy is an intact bundle, so its only problem is a name that the manifest does not list.
  fs::copy_file(dir / "conf.jet", dir / "extra.jet");
  const auto problems = jetpack::VerifyFolder(dir.string());
  // Looks for one exact message, so the order of the problems and any further ones do not matter.
  auto has = [&](const std::string& p) {
    return std::find(problems.begin(), problems.end(), p) != problems.end();
  };
  EXPECT_TRUE(has(
      "common.jet: CRC-32 " +
      [&] {
        char buf[9];
        std::snprintf(buf, sizeof buf, "%08x", Crc(bytes));
        return std::string(buf);
      }() +
      " but the head records " +
      [&] {
        char buf[9];
        std::uint32_t head;
        // The recorded CRC sits at byte 20: 4 of magic, 2 + 2 for version and flags, then three
        // 32-bit counts.
        std::memcpy(&head, bytes.data() + 20, 4);
        std::snprintf(buf, sizeof buf, "%08x", head);
        return std::string(buf);
      }()))
      << ::testing::PrintToString(problems);
  EXPECT_TRUE(has("common.jet: hash differs from the manifest's"));
  EXPECT_TRUE(has("media.jet: listed by the manifest, not in the folder"));
  EXPECT_TRUE(has("extra.jet: not in the manifest"));
  EXPECT_NE(std::system((tool + " verify " + dir.string() + " 2>/dev/null >/dev/null").c_str()), 0);
  fs::remove_all(dir);
}

}  // namespace

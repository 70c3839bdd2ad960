// The scripts' protobuf wire-format module.
#include "core/tests/luahost_fixture.h"

namespace luahost_test {
namespace {

// Checks the scripts' `pb` module, which writes and reads protobuf fields by hand: tags, varints,
// fixed-size numbers and length-prefixed bytes. The tests compare exact bytes, read back what was
// written, and feed in broken input. Lua code does the work in a state without an entry script,
// and results return to C++ through Lua globals or through the helpers for values and error texts.
struct PbFixture : HostFixture {
  void SetUp() override { Create(); }
  std::string Eval(const std::string& expr) {
    // Locals do not last from one Run to the next, so each chunk requires the module anew and
    // leaves its result in a global.
    Run("local pb = require 'pb' __r = tostring(" + expr + ")");
    lua_getglobal(L(), "__r");
    // Copies the text before the pop, because Lua may free the string once nothing refers to it.
    std::string out = lua_tostring(L(), -1);
    lua_pop(L(), 1);
    return out;
  }
  // Returns the script error's text, or an empty string when the code succeeds, so that an
  // expected message is then not found.
  std::string Error(const std::string& code) {
    try {
      Run("local pb = require 'pb' " + code);
    } catch (const script::ScriptError& e) {
      return e.what();
    }
    return "";
  }
};

// Hex of a string, for byte-exact checks.
constexpr const char* kHex =
    "local function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end ";

TEST_F(PbFixture, WritesTheWireFormatByteForByte) {
  Run(kHex + std::string(R"(
    local pb = require 'pb'
    local w = pb.writer()
    w:tag(1, pb.VARINT):varint(150):tag(2, pb.BYTES):bytes("testing"):tag(3, pb.VARINT):svarint(-2)
    w:tag(4, pb.FIXED32):fixed32(1):tag(5, pb.FIXED64):fixed64(0x0102):tag(6, pb.FIXED32):float(1.5)
    out = hex(w:result())
    neg = hex(pb.writer():varint(-1):result())
    big = hex(pb.varint(300)))"));
  lua_getglobal(L(), "out");
  // A tag is the field number times 8 plus the wire type, so field 1 as varint is 08 and field 2
  // as bytes is 12. 150 becomes 96 01, -2 is zigzagged to 3, and fixed values are little-endian:
  // 0x0102 starts with 02 01.
  EXPECT_STREQ(lua_tostring(L(), -1),
               "089601120774657374696e67180325010000002902010000000000003500"
               "00c03f");
  lua_getglobal(L(), "neg");
  EXPECT_STREQ(lua_tostring(L(), -1), "ffffffffffffffffff01");  // int32/int64 negatives take ten bytes
  lua_getglobal(L(), "big");
  // 300 is 2 * 128 + 44: the low seven bits, 44 (2c), go first with the continuation bit set,
  // giving ac, and then 02.
  EXPECT_STREQ(lua_tostring(L(), -1), "ac02");
  lua_pop(L(), 3);
}

TEST_F(PbFixture, ReadsBackWhatWasWrittenIncludingNestedSlicesAndSixtyFourBitValues) {
  Run(R"(
    local pb = require 'pb'
    local inner = pb.writer():tag(1, pb.VARINT):int(-5):result()
    local w = pb.writer():tag(7, pb.BYTES):bytes(inner):tag(8, pb.FIXED64):sfixed64(-3):tag(9, pb.VARINT):varint("18446744073709551615")
    w:tag(10, pb.FIXED64):double(-0.25):tag(11, pb.VARINT):svarint(123456789)
    local r = pb.slice(w:result())
    local got = {}
    while not r:eof() do
      local f, wt = r:tag()
      if f == 7 then local s = r:sub() s:tag() got[#got + 1] = s:int()
      elseif f == 8 then got[#got + 1] = r:sfixed64()
      elseif f == 9 then got[#got + 1] = tostring(r:varint())
      elseif f == 10 then got[#got + 1] = r:double()
      else got[#got + 1] = r:svarint() end
    end
    result = table.concat(got, ","))");
  lua_getglobal(L(), "result");
  // The largest 64-bit value is written from a string and read back through `tostring`, because a
  // Lua number, being a double, cannot hold it exactly. The nested message is read through `sub`,
  // which gives a reader limited to its bytes.
  EXPECT_STREQ(lua_tostring(L(), -1), "-5,-3,18446744073709551615,-0.25,123456789");
  lua_pop(L(), 1);
  EXPECT_EQ(Eval("pb.zigzag(-1) .. ' ' .. pb.zigzag(1) .. ' ' .. pb.unzigzag(3)"), "1 2 -2");
  // Slice bounds count from 1 and include both ends, so 2 to 4 covers "bcd".
  EXPECT_EQ(Eval("pb.slice('abcdef', 2, 4):len()"), "3");
  // Bounds far outside the string, infinite or NaN are clamped before they become sizes.
  EXPECT_EQ(
      Eval("pb.slice('abc', 1e30):len() .. pb.slice('abc', -1e30, 1e30):len() .. "
           "pb.slice('abc', 0/0, 0/0):len() .. pb.slice('abc', 2, -1/0):len() .. pb.slice('abc', 1/0):len()"),
      "03300");
  // Starting at 2 skips the byte 3; the next byte is the length 2, which covers "xy".
  EXPECT_EQ(Eval("pb.slice('\\3\\2xy', 2):bytes()"), "xy");
}

TEST_F(PbFixture, MalformedInputRaisesAClearErrorAndReadsNothingOutside) {
  struct Case {
    const char* code;
    const char* error;
  };
  // The Lua escapes are decimal. 15 is field 1 with wire type 7, which does not exist; ten 255
  // bytes all ask for more, so an eleventh byte makes the varint too long. In the last case the
  // length says 3, but the slice has one byte left.
  const Case cases[] = {
      {"pb.slice('\\128'):varint()", "pb: truncated varint"},
      {"pb.slice(string.rep('\\255', 10) .. '\\1'):varint()", "pb: varint too long"},
      {"pb.slice('\\5ab'):bytes()", "pb: length past the end"},
      {"pb.slice('\\1\\2\\3'):fixed32()", "pb: truncated fixed32"},
      {"pb.slice('\\1\\2\\3\\4\\5'):fixed64()", "pb: truncated fixed64"},
      {"pb.slice('\\15'):tag()", "pb: unknown wire type"},
      {"pb.slice('\\0'):tag()", "pb: field number out of range"},
      {"pb.slice('\\11'):skip(3)", "pb: cannot skip this wire type"},
      {"pb.writer():tag(0, 0)", "pb: field number out of range"},
      {"pb.slice('\\3ab', 1, 2):bytes()", "pb: length past the end"},  // the slice ends before the string
  };
  for (const auto& c : cases)
    EXPECT_NE(Error(c.code).find(c.error), std::string::npos) << c.code << ": " << Error(c.code);
  // An empty slice is a normal end, so `tag` returns nil here and raises no error.
  EXPECT_EQ(Eval("pb.slice(''):tag()"), "nil");  // the end of a message
}

}  // namespace
}  // namespace luahost_test

/*
 * Checks two JSON helpers: XJsonUtil, which turns typed records into text and back, and XLitJson,
 * which writes and reads free-form trees under static settings. Records pass through the to_json
 * and from_json functions defined here, while trees go through an XJsonWriter whose options decide
 * order, layout, escaping and skipped keys. In both helpers a failed conversion gives an empty
 * result and a logged warning instead of an exception. The fixture resets the static settings,
 * because each test changes them for whatever runs next.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "foundation/XJsonUtil.h"
#include "foundation/XLitJson.h"

namespace {

// A version-file record: the shape of "pakver.json" (an object whose values are strings).
struct TestPakVersion : XJsonObj {
  struct Version {
    std::string major, minor, build, revision, time;
  } version;
};

// The order of the fields here is the order in the output, since ordered_json keeps insertion
// order and the tests compare whole texts.
void to_json(nlohmann::ordered_json& j, const TestPakVersion::Version& v) {
  j = {{"major", v.major}, {"minor", v.minor}, {"build", v.build}, {"revision", v.revision}, {"time", v.time}};
}
// A missing field becomes an empty text, but a field of another type still throws, which the
// decoder turns into a failure.
void from_json(const nlohmann::ordered_json& j, TestPakVersion::Version& v) {
  v.major = j.value("major", "");
  v.minor = j.value("minor", "");
  v.build = j.value("build", "");
  v.revision = j.value("revision", "");
  v.time = j.value("time", "");
}
void to_json(nlohmann::ordered_json& j, const TestPakVersion& r) { j = {{"version", r.version}}; }
void from_json(const nlohmann::ordered_json& j, TestPakVersion& r) {
  // Unlike the inner fields, "version" is required: at() throws when it is missing or when j is
  // not an object.
  r.version = j.at("version").get<TestPakVersion::Version>();
}

// Puts the writer settings back after each test.
class XLitJsonTest : public ::testing::Test {
 protected:
  // GoogleTest calls this even after a fatal assertion, so a failing test cannot pass its settings
  // on.
  void TearDown() override {
    XLitJson::JsonUnicodeToUtf8 = false;
    XLitJson::JsonWriteStrWithUtf8 = true;
    XLitJson::JsonWriteDictSorted = true;
  }
  // Takes the writer by value, so writing works on a copy and leaves the options and output of the
  // caller's writer alone.
  static std::string Write(const XJsonTree& tree, XJsonWriter writer) {
    writer.Write(tree);
    return writer.ToString();
  }
};

}  // namespace

TEST(XJsonUtilTest, VersionRecordRoundTripsByteExact) {
  const std::string compact =
      R"({"version":{"major":"1","minor":"0","build":"12","revision":"345","time":"20240101120000"}})";
  const auto record = XJsonUtil::DoJsonDecode<TestPakVersion>(compact);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->version.build, "12");
  EXPECT_EQ(XJsonUtil::DoJsonEncode(*record, false), compact);

  const std::string pretty = XJsonUtil::DoJsonEncode(*record, true);
  EXPECT_EQ(pretty, "{\n    \"version\": {\n        \"major\": \"1\",\n        \"minor\": \"0\",\n"
                    "        \"build\": \"12\",\n        \"revision\": \"345\",\n"
                    "        \"time\": \"20240101120000\"\n    }\n}");
  // The pretty text must also decode, and encode again to the same bytes.
  EXPECT_EQ(XJsonUtil::DoJsonEncode(*XJsonUtil::DoJsonDecode<TestPakVersion>(pretty), true), pretty);
}

TEST(XJsonUtilTest, FailuresGiveNeutralResults) {
  engine::LogCapture log;
  EXPECT_EQ(XJsonUtil::DoJsonEncode(static_cast<const TestPakVersion*>(nullptr), false), "");
  EXPECT_FALSE(XJsonUtil::DoJsonDecode<TestPakVersion>(""));
  // Having nothing to convert is not an error, so no warning is logged.
  EXPECT_TRUE(log.Lines().empty());

  EXPECT_FALSE(XJsonUtil::DoJsonDecode<TestPakVersion>("{\"version\":"));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "json decode error = "));
  // The warning carries the rejected input after a separator line, so the log shows what could not
  // be read.
  EXPECT_TRUE(log.Contains("\n---\n{\"version\":"));
  log.Clear();
  EXPECT_FALSE(XJsonUtil::DoJsonDecode<TestPakVersion>(R"({"version":{"major":5}})"));  // wrong type
  // This is valid JSON, but an array has no "version" to read, so the conversion fails rather than
  // the parse.
  EXPECT_FALSE(XJsonUtil::DoJsonDecode<TestPakVersion>(R"([1,2])"));
  EXPECT_FALSE(XJsonUtil::DoJsonDecode<TestPakVersion>(std::string(100000, '[')));  // too deep
  // One warning for each of the three failures since the log was cleared.
  EXPECT_EQ(log.Texts(engine::LogType::Warning).size(), 3u);

  TestPakVersion bad;
  bad.version.major = "\xFF";  // not UTF-8: the dump refuses it
  EXPECT_EQ(XJsonUtil::DoJsonEncode(bad, false), "");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "json encode error = "));
}

TEST_F(XLitJsonTest, MapsSortedOrInTheirOwnOrder) {
  XJsonTree tree = XJsonTree::object();
  tree["b"] = 1;
  tree["a"] = "x";
  tree["visible"] = true;  // DoJsonEncode hands no ignore keys to its writer
  // Sorting happens while writing; the tree itself keeps the order b, a, visible, as the unsorted
  // output shows.
  EXPECT_EQ(XLitJson::DoJsonEncode(tree), R"({"a":"x","b":1,"visible":true})");
  XLitJson::JsonWriteDictSorted = false;
  EXPECT_EQ(XLitJson::DoJsonEncode(tree), R"({"b":1,"a":"x","visible":true})");

  // The unsorted writer gives back exactly what was read.
  const std::string text = R"({"z":{"y":[1,2.5,-3,true,null],"x":"w"},"a":{}})";
  const auto decoded = XLitJson::DoJsonDecode(text);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(XLitJson::DoJsonEncode(*decoded), text);
}

TEST_F(XLitJsonTest, PrettyLayoutWithIndentTwo) {
  // Empty maps and lists stay on one line even in pretty output, and sorting moves "a" ahead of
  // "b".
  XJsonTree tree = XJsonTree::parse(R"({"b":[1,{"c":2}],"a":{},"e":[]})");
  EXPECT_EQ(XLitJson::DoJsonEncode(tree, true),
            "{\n  \"a\": {},\n  \"b\": [\n    1,\n    {\n      \"c\": 2\n    }\n  ],\n  \"e\": []\n}");
}

TEST_F(XLitJsonTest, StringOutputRawAndEscaped) {
  // CJK, quote, backslash, the named controls, another control, DEL, a character outside the BMP.
  const std::string s = "\xE4\xB8\xAD\"\\\b\f\n\r\t\x01\x7F\xF0\x9F\x98\x80";
  // In raw form only the quote, the backslash and control characters below 0x20 are escaped; DEL
  // and multi-byte characters pass through unchanged.
  EXPECT_EQ(XLitJson::DoJsonEncode(XJsonTree(s)),
            "\"\xE4\xB8\xAD\\\"\\\\\\b\\f\\n\\r\\t\\u0001\x7F\xF0\x9F\x98\x80\"");
  XLitJson::JsonWriteStrWithUtf8 = false;
  // Characters beyond the BMP need a surrogate pair. For U+1F600, subtracting 0x10000 leaves
  // 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
  EXPECT_EQ(XLitJson::DoJsonEncode(XJsonTree(s)),
            "\"\\u4E2D\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u007F\\uD83D\\uDE00\"");
  // Both forms read back to the same text.
  XLitJson::JsonWriteStrWithUtf8 = true;
  EXPECT_EQ(XLitJson::DoJsonDecode(XLitJson::DoJsonEncode(XJsonTree(s)))->get<std::string>(), s);
}

TEST_F(XLitJsonTest, UnicodeToUtf8Setting) {
  // The two settings work against each other on purpose: the writer escapes everything outside
  // ASCII, then the conversion turns those escapes back into UTF-8.
  XLitJson::JsonUnicodeToUtf8 = true;
  XLitJson::JsonWriteStrWithUtf8 = false;
  // Escapes of ordinary characters are undone; those of '"', '\' and controls stay, so the text
  // is still JSON with the same meaning.
  const std::string s = "\xE4\xB8\xAD\"\\\n\xF0\x9F\x98\x80";
  const std::string out = XLitJson::DoJsonEncode(XJsonTree(s));
  EXPECT_EQ(out, "\"\xE4\xB8\xAD\\\"\\\\\\n\xF0\x9F\x98\x80\"");
  // Decoding escapes CJK characters first; inside strings that changes nothing.
  const auto back = XLitJson::DoJsonDecode(out);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->get<std::string>(), s);
  EXPECT_EQ(XLitJson::UnescapeUnicode(R"(["\u0041\u0022\u005C\u0009\uD83D\uDE00\uD83D\u00"])"),
            "[\"A\\u0022\\u005C\\u0009\xF0\x9F\x98\x80\\uD83D\\u00\"]");
}

TEST_F(XLitJsonTest, WriterOptionsIgnoreKeysAndCompactMaps) {
  const XJsonTree tree =
      XJsonTree::parse(R"({"name":"n","foldout":true,"pos":{"_ugly":"True","x":1,"y":2},"list":[{"_ugly":true,"k":1}]})");
  XJsonWriter writer;
  writer.IndentValue = 2;
  writer.PrettyPrint = true;
  writer.WriteDictSorted = false;
  writer.IgnoreKeys = XLitJson::JsonWriteIgnoreKeys;
  writer.NotPrettyKey = XLitJson::JsonNotPrettyKey;
  // A marked map is written on one line inside the pretty layout, without its marker. "foldout" is
  // one of the ignored keys and vanishes.
  EXPECT_EQ(Write(tree, writer), "{\n  \"name\": \"n\",\n  \"pos\": {\"x\":1,\"y\":2},\n  \"list\": [\n    {\"k\":1}\n  ]\n}");

  // Ignored keys are matched without regard to case.
  EXPECT_TRUE(XLitJsonInjection::IsKeyNeedWriteIgnore(writer, "VISIBLE"));
  EXPECT_FALSE(XLitJsonInjection::IsKeyNeedWriteIgnore(XJsonWriter{}, "visible"));
  EXPECT_FALSE(XLitJsonInjection::IsObjNotPretty(XJsonTree::parse(R"({"_ugly":"false"})"), writer));
  // A text that is neither true nor false is refused instead of being taken as false.
  EXPECT_THROW(XLitJsonInjection::IsObjNotPretty(XJsonTree::parse(R"({"_ugly":"yes"})"), writer),
               std::invalid_argument);
  // A default writer has no marker key set, so it never examines the value and cannot throw.
  EXPECT_FALSE(XLitJsonInjection::IsObjNotPretty(XJsonTree::parse(R"({"_ugly":"yes"})"), XJsonWriter{}));
}

TEST_F(XLitJsonTest, PlainValuesDictionariesAndFailures) {
  engine::LogCapture log;
  EXPECT_EQ(XLitJson::DoJsonEncode(nullptr), "");
  EXPECT_EQ(XLitJson::DoJsonEncode(std::optional<int>()), "");
  const std::map<std::string, std::vector<double>> dict = {{"b", {1.5, 2}}, {"a", {}}};
  EXPECT_EQ(XLitJson::DoJsonEncode(dict), R"({"a":[],"b":[1.5,2.0]})");
  const char* missing = nullptr;
  // A null inside a list is written as null, whereas a null at the top level gives no text at all.
  EXPECT_EQ(XLitJson::DoJsonEncode(std::vector<const char*>{"t", missing}), R"(["t",null])");
  XKeyValueList<std::string, int> ordered;
  ordered.Add("z", 1);
  ordered.Add("m", 2);
  XLitJson::JsonWriteDictSorted = false;
  EXPECT_EQ(XLitJson::DoJsonEncode(ordered), R"({"z":1,"m":2})");
  // Keys that are not texts are written by their text form; sorting needs texts.
  const std::map<int, std::string> byId = {{1, "a"}, {20, "b"}};
  EXPECT_EQ(XLitJson::DoJsonEncode(byId), R"({"1":"a","20":"b"})");
  EXPECT_TRUE(log.Lines().empty());
  XLitJson::JsonWriteDictSorted = true;
  // With two integer keys the sort has to compare them and fails, so the result is empty and a
  // warning is logged. The single-key map below needs no comparison.
  EXPECT_EQ(XLitJson::DoJsonEncode(byId), "");
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "json encode error = "));
  EXPECT_EQ(XLitJson::DoJsonEncode(std::map<int, int>{{7, 1}}), R"({"7":1})");  // one key sorts fine
}

TEST_F(XLitJsonTest, DecodeFailures) {
  engine::LogCapture log;
  EXPECT_FALSE(XLitJson::DoJsonDecode(""));
  EXPECT_TRUE(log.Lines().empty());
  // These inputs cover bare text, a missing value, an unclosed list, a byte that is not UTF-8 and
  // a high surrogate without its partner.
  for (const char* bad : {"not json", "{\"a\":}", "[1,2", "{\"a\":\"\xFF\"}", "\"\\uD800\""}) {
    log.Clear();
    EXPECT_FALSE(XLitJson::DoJsonDecode(bad)) << bad;
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, std::string("json decode error = "))) << bad;
    EXPECT_TRUE(log.Contains(std::string("\n---\n") + bad)) << bad;
  }
  // Nesting 600 deep is refused although the brackets match, while 500 is accepted, so the depth
  // limit lies between them.
  EXPECT_FALSE(XLitJson::DoJsonDecode(std::string(600, '[') + std::string(600, ']')));
  const auto deepOk = XLitJson::DoJsonDecode(std::string(500, '[') + std::string(500, ']'));
  ASSERT_TRUE(deepOk);
  EXPECT_EQ(XLitJson::DoJsonEncode(*deepOk).size(), 1000u);
  // The returned optional holds a null tree here, so callers must test the optional itself to
  // detect a failure.
  EXPECT_TRUE(XLitJson::DoJsonDecode("null")->is_null());  // JSON null is a value, not a failure
}

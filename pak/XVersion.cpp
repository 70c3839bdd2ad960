/*
 * Parses, compares, formats and stores version numbers. Reading a version file runs in fixed
 * stages: VersionText picks the given text or the file, DecodeObject demands a JSON object,
 * TextMembers takes the members out as texts, VersionInts converts them, and the object's fields
 * are set last. The JsonVersion records stop at the text stage and convert a number only when it
 * has to be raised. Both families ask IsBranchProject whether a new build raises the revision or
 * the build number.
 */
#include "pak/XVersion.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XJsonUtil.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"
#include "foundation/XTime.h"

using ordered_json = nlohmann::ordered_json;

namespace {

constexpr std::string_view kTimeFormat = "yyyyMMddHHmmss";

std::string Text(int64_t v) { return XNumberText::Format(v); }

// Decodes a JSON object, none (and the helper's log line) when the text is not one.
std::optional<ordered_json> DecodeObject(std::string_view text) {
  try {
    ordered_json j = XJsonUtil::ParseTree(text);
    // Valid JSON such as [1] or 5 is refused too, because the callers look members up by key.
    if (j.is_object()) return j;
    XLog::LogWarning("json decode error = ", "not an object", "\n---\n", text);
  } catch (const std::exception& e) {
    XLog::LogWarning("json decode error = ", e.what(), "\n---\n", text);
  }
  return std::nullopt;
}

// A text member of `obj`: absent stays `def`; anything but a text or null refuses the record.
bool TextMember(const ordered_json& obj, const char* key, std::optional<std::string>& out) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  // Null and absent are different answers: null clears the text, absent keeps the caller's
  // default. A cleared number is later refused by VersionInt, while a cleared md5 is kept as none.
  if (it->is_null()) {
    out.reset();
    return true;
  }
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// A nested object member; absent gives an empty one.
bool ObjectMember(const ordered_json& obj, const char* key, ordered_json& out) {
  auto it = obj.find(key);
  // Null counts as absent here, unlike in TextMember, where it clears the value. The empty object
  // then leaves each member at the caller's default.
  if (it == obj.end() || it->is_null()) {
    out = ordered_json::object();
    return true;
  }
  if (!it->is_object()) return false;
  out = *it;
  return true;
}

// Leaves the output alone when the text is none or not a number.
bool VersionInt(const std::optional<std::string>& text, int32_t& out) {
  if (!text) return false;
  auto v = XVersion::ParseVersionInt(*text);
  if (!v) return false;
  out = *v;
  return true;
}

// Writes none as JSON null and not as an empty text, so that TextMember can tell the two apart
// when the record is read back.
ordered_json OptText(const std::optional<std::string>& v) {
  return v ? ordered_json(*v) : ordered_json(nullptr);
}

// Only an absent path falls back. A path that is given but empty stays empty, and the writers and
// VersionText then refuse it.
std::string ResolvePath(const std::optional<std::string>& filePath, const std::string& fallback) {
  return filePath ? *filePath : fallback;
}

// The version file's text: the given text, else the file's; none (with `missing` logged) when
// there is no file.
std::optional<std::string> VersionText(const std::optional<std::string>& filePath,
                                       const std::optional<std::string>& strText, const std::string& fallback,
                                       const char* missing) {
  // A given text wins over any path, and the file is not looked at.
  if (strText) return strText;
  const std::string path = ResolvePath(filePath, fallback);
  if (path.empty() || !XFileUtil::FileExists(path)) {
    XLog::LogError(missing);
    return std::nullopt;
  }
  return XFileUtil::FileReadText(path);
}

// Leaves an existing file as it is, so calling this before a read does not lose the stored
// version.
void CreateEmptyFile(const std::string& path) {
  if (path.empty() || XFileUtil::FileExists(path)) return;
  XFileUtil::FileWriteText(path, "", false);
}

// Borrows the key and the target for the length of one TextMembers call and owns neither.
struct TextField {
  const char* key;
  std::optional<std::string>* out;
};
// Stops at the first member of a wrong type, with the targets before it already written. Callers
// therefore pass locals, or a local record that they drop on failure.
bool TextMembers(const ordered_json& obj, std::initializer_list<TextField> fields) {
  for (const TextField& f : fields)
    if (!TextMember(obj, f.key, *f.out)) return false;
  return true;
}

// Pairs a text already read with the number it should become; both pointers are borrowed.
struct IntField {
  const std::optional<std::string>* text;
  int32_t* out;
};
bool VersionInts(std::initializer_list<IntField> fields) {
  for (const IntField& f : fields)
    if (!VersionInt(*f.text, *f.out)) return false;
  return true;
}

// Backslashes become slashes first, so one search serves both path styles. The slashes around the
// name demand a whole folder: with a branch folder "b", "/work/b/game" matches and "/work/bb/game"
// does not. A path that ends right at the name without a slash does not match either.
bool IsBranchProject() {
  std::string project = XFileUtil::PathDelLastDirSection(XFileUtil::GetDataPath(), 1, false);
  std::replace(project.begin(), project.end(), '\\', '/');
  return project.find("/" + XEngineConst::SVN_BRANCH + "/") != std::string::npos;
}

// Adds one to a number kept as text: "41" becomes "42", and none, an empty text or a non-number
// counts as 0 and becomes "1".
std::optional<std::string> Raise(const std::optional<std::string>& v) {
  return Text(JsonVersion_pak::GetVerInt(v) + 1);
}

}  // namespace

// ---- XVersion ----

std::optional<int32_t> XVersion::ParseVersionInt(std::string_view text) {
  // A fixed set of blanks, so the result does not depend on the process locale as isspace would.
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // Takes off one leading plus, so " +12" gives 12. A minus right after it is refused here,
  // because the remaining "-5" of "+-5" would otherwise pass as a valid number.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  return XNumberText::ParseInt32(text);
}

// Does nothing for none. The text is stored before the pieces are judged, so versionString holds
// the new text even when a piece then throws.
void XVersion::FillVersionByString(const std::optional<std::string>& sVersion) {
  if (!sVersion) return;
  versionString = *sVersion;
  std::vector<std::string_view> pieces;
  // The pieces are views into versionString, which must not change until the last of them has been
  // converted.
  std::string_view rest = versionString;
  while (true) {
    size_t dot = rest.find('.');
    // The piece is added before the end is tested, so a text without dots gives one piece and
    // "1.2." gives three, the last one empty.
    pieces.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  auto number = [](std::string_view piece) {
    auto v = ParseVersionInt(piece);
    if (!v) throw std::invalid_argument("version piece is not a number: \"" + std::string(piece) + "\"");
    return *v;
  };
  // Three pieces skip minor, which keeps its earlier value: "1.5.7" is major 1, build 5, revision
  // 7. With four or more, "1.2.5.7.9" sets minor to 2 as well and ignores the 9.
  if (pieces.size() == 3) {
    major = number(pieces[0]);
    build = number(pieces[1]);
    revision = number(pieces[2]);
  } else if (pieces.size() >= 4) {
    major = number(pieces[0]);
    minor = number(pieces[1]);
    build = number(pieces[2]);
    revision = number(pieces[3]);
  }
}

int32_t XVersion::IsSameVersion(const XVersion& ver) const {
  const int32_t mine[] = {major, minor, build, revision, code};
  const int32_t theirs[] = {ver.major, ver.minor, ver.build, ver.revision, ver.code};
  for (int i = 0; i < 5; ++i) {
    if (mine[i] != theirs[i]) return mine[i] > theirs[i] ? 1 : -1;
  }
  return 0;
}

// Leaves minor out: major 1, minor 2, build 5, revision 7 gives "1.5.7", which FillVersionByString
// reads back with the same meaning.
std::string XVersion::FormatVersion() const { return Text(major) + "." + Text(build) + "." + Text(revision); }

std::string XVersion::FormatFullVersion() const { return FormatVersion() + " (" + buildtime + ")"; }

std::string XVersion::FormatVersionCode() const { return Text(code); }

// ---- XPakVersion ----

void XPakVersion::CopyPakVersion(const XPakVersion& that) {
  // Copies numbers and the timestamp only. The build time text, the md5 and the file path stay
  // this object's own, so a later write still goes to its own file.
  major = that.major;
  minor = that.minor;
  build = that.build;
  revision = that.revision;
  buildtimestamp = that.buildtimestamp;
  pakFileId = that.pakFileId;
  pakFileCnt = that.pakFileCnt;
  pakBlockCnt = that.pakBlockCnt;
  pakPartId = that.pakPartId;
}

// The text is made from the stored 32-bit value and not from the argument, so the two fields
// describe the same moment.
void XPakVersion::SetBuildTime(int64_t timestamp) {
  buildtimestamp = static_cast<uint32_t>(timestamp);
  buildtime = XTime::TimestampFormatLocal(buildtimestamp, kTimeFormat);
}

void XPakVersion::CreatePakVersion(const std::optional<std::string>& filePath) {
  CreateEmptyFile(ResolvePath(filePath, versionFilePath));
}

// ordered_json keeps insertion order, so the order of these statements is the order in the file.
// Numbers go out as texts because TextMember refuses JSON numbers. The timestamp is not saved,
// only its text form.
std::string XPakVersion::ToPakVersionJson() const {
  ordered_json j;
  j["version"]["major"] = Text(major);
  j["version"]["minor"] = Text(minor);
  j["version"]["build"] = Text(build);
  j["version"]["revision"] = Text(revision);
  j["version"]["time"] = buildtime;
  j["pak"]["file"] = Text(pakFileId);
  j["pak"]["filecount"] = Text(pakFileCnt);
  j["pak"]["fileblock"] = Text(pakBlockCnt);
  j["pak"]["part"] = Text(pakPartId);
  j["pak"]["md5"] = pakMd5.value_or(std::string());  // every value of the file is a text
  return XJsonUtil::DumpTree(j, false);
}

bool XPakVersion::WritePakVersion(const std::optional<std::string>& filePath) {
  const std::string path = ResolvePath(filePath, versionFilePath);
  if (path.empty()) return false;
  CreatePakVersion(path);
  return XFileUtil::FileWriteText(path, ToPakVersionJson(), false);
}

// Answers false for a missing file, text that is not an object, a member of the wrong type or a
// number that does not parse. The timestamp is not in the JSON, so reading does not change it.
bool XPakVersion::ReadPakVersion(const std::optional<std::string>& filePath,
                                 const std::optional<std::string>& strText) {
  auto text = VersionText(filePath, strText, versionFilePath, "can't find pak version");
  if (!text) return false;
  auto j = DecodeObject(*text);
  if (!j) return false;
  ordered_json ver, pak;
  if (!ObjectMember(*j, "version", ver) || !ObjectMember(*j, "pak", pak)) return false;
  // The empty defaults stand for absent members. An absent time or md5 is accepted as an empty
  // text, while an absent number stays an empty text, which ParseVersionInt does not take as a
  // number, so the record is refused.
  std::optional<std::string> sMajor = "", sMinor = "", sBuild = "", sRevision = "", sTime = "", sFile = "",
                             sCount = "", sBlock = "", sPart = "", sMd5 = "";
  if (!TextMembers(ver, {{"major", &sMajor},
                         {"minor", &sMinor},
                         {"build", &sBuild},
                         {"revision", &sRevision},
                         {"time", &sTime}}) ||
      !TextMembers(pak, {{"file", &sFile},
                         {"filecount", &sCount},
                         {"fileblock", &sBlock},
                         {"part", &sPart},
                         {"md5", &sMd5}}))
    return false;
  // Everything is checked before anything is set: a damaged file leaves this object whole.
  int32_t v[8];
  if (!VersionInts({{&sMajor, &v[0]},
                    {&sMinor, &v[1]},
                    {&sBuild, &v[2]},
                    {&sRevision, &v[3]},
                    {&sFile, &v[4]},
                    {&sCount, &v[5]},
                    {&sBlock, &v[6]},
                    {&sPart, &v[7]}}))
    return false;
  major = v[0];
  minor = v[1];
  build = v[2];
  revision = v[3];
  pakFileId = v[4];
  pakFileCnt = v[5];
  pakBlockCnt = v[6];
  pakPartId = v[7];
  buildtime = sTime.value_or("");
  // Assigned without a default, so a null md5 stays none. IsSamePak treats none and an empty text
  // as different.
  pakMd5 = sMd5;
  return true;
}

bool XPakVersion::ReadPakVersionBytes(std::span<const uint8_t> fileBytes) {
  return ReadPakVersion(std::nullopt, std::string(fileBytes.begin(), fileBytes.end()));
}

// Writes through a copy, since the write method is not const, and names this object's path because
// the copy carries the path of the other one. The read runs even after a failed write, so the
// object then takes what its file still holds, if that can be read.
bool XPakVersion::RewritePakVersion(const XPakVersion& that) {
  XPakVersion writer = that;
  const bool written = writer.WritePakVersion(versionFilePath);
  const bool read = ReadPakVersion();
  XLog::LogWarning("PakVer | Local_New = ", FormatFullVersion());
  return written && read;
}

void XPakVersion::AddPakVersion(int32_t fileId, int32_t fileCnt, int32_t blockCount, int32_t partId,
                                const std::optional<std::string>& indexMd5) {
  pakMd5 = indexMd5;
  pakFileId = fileId;
  pakFileCnt = fileCnt;
  pakBlockCnt = blockCount;
  pakPartId = partId;
  // A branch raises the revision and any other project the build; neither resets the other. Build
  // 5 with revision 2 becomes build 6 with revision 2 outside a branch.
  if (IsBranchProject()) {
    ++revision;
  } else {
    ++build;
  }
  SetBuildTime(XTime::GetTimestamp());
}

// Takes the stored version as the base, raises it and writes it back. The read result is ignored
// on purpose of order: a file just created is empty and does not parse, so the object's own values
// are the base. A default object outside a branch then writes build 1.
bool XPakVersion::UpdatePakVersion(int32_t fileId, int32_t fileCnt, int32_t blockCount, int32_t partId,
                                   const std::optional<std::string>& indexMd5,
                                   const std::optional<std::string>& filePath) {
  const std::string path = ResolvePath(filePath, versionFilePath);
  CreatePakVersion(path);
  ReadPakVersion(path);
  AddPakVersion(fileId, fileCnt, blockCount, partId, indexMd5);
  return WritePakVersion(path);
}

// ---- XAppVersion ----

void XAppVersion::CreateAppVersion(const std::optional<std::string>& filePath) {
  CreateEmptyFile(ResolvePath(filePath, versionFilePath));
}

// The version text is saved as its own member and is not derived from the numbers, so changing one
// does not change the other.
std::string XAppVersion::ToAppVersionJson() const {
  ordered_json j;
  j["version"]["major"] = Text(major);
  j["version"]["minor"] = Text(minor);
  j["version"]["build"] = Text(build);
  j["version"]["revision"] = Text(revision);
  j["version"]["code"] = Text(code);
  j["version"]["str"] = versionString;
  return XJsonUtil::DumpTree(j, false);
}

bool XAppVersion::WriteAppVersion(const std::optional<std::string>& filePath) {
  const std::string path = ResolvePath(filePath, versionFilePath);
  if (path.empty()) return false;
  CreateAppVersion(path);
  return XFileUtil::FileWriteText(path, ToAppVersionJson(), false);
}

// Works in the same stages as ReadPakVersion: the fields are set after the last check, so a
// refused record changes none of them. The five numbers must be there, while an absent or null
// "str" becomes an empty text.
bool XAppVersion::ReadAppVersion(const std::optional<std::string>& filePath,
                                 const std::optional<std::string>& strText) {
  auto text = VersionText(filePath, strText, versionFilePath, "can't find app version");
  if (!text) return false;
  auto j = DecodeObject(*text);
  if (!j) return false;
  ordered_json ver;
  if (!ObjectMember(*j, "version", ver)) return false;
  std::optional<std::string> sMajor = "", sMinor = "", sBuild = "", sRevision = "", sCode = "", sStr = "";
  if (!TextMembers(ver, {{"major", &sMajor},
                         {"minor", &sMinor},
                         {"build", &sBuild},
                         {"revision", &sRevision},
                         {"code", &sCode},
                         {"str", &sStr}}))
    return false;
  int32_t v[5];
  if (!VersionInts(
          {{&sMajor, &v[0]}, {&sMinor, &v[1]}, {&sBuild, &v[2]}, {&sRevision, &v[3]}, {&sCode, &v[4]}}))
    return false;
  major = v[0];
  minor = v[1];
  build = v[2];
  revision = v[3];
  code = v[4];
  versionString = sStr.value_or("");
  return true;
}

bool XAppVersion::ReadAppVersionBytes(std::span<const uint8_t> fileBytes) {
  return ReadAppVersion(std::nullopt, std::string(fileBytes.begin(), fileBytes.end()));
}

// ---- JsonVersion_pak / JsonVersion_app ----

int32_t JsonVersion_pak::GetVerInt(const std::optional<std::string>& v) {
  // Turns none, an empty text or a non-number into 0 and does not refuse it. The parser is called
  // directly, without the blank and plus handling of ParseVersionInt.
  if (!v || v->empty()) return 0;
  return XNumberText::ParseInt32(*v).value_or(0);
}

void JsonVersion_pak::ResetVersion(int64_t buildTime) {
  major = "1";
  minor = "0";
  build = "0";
  revision = "0";
  SetBuildTime(buildTime);
}

void JsonVersion_pak::SetBuildTime(int64_t buildTime) {
  if (buildTime == 0) buildTime = XTime::GetTimestamp();
  time = XTime::TimestampFormatLocal(buildTime, kTimeFormat);
}

// Raises one number and leaves the others: build "9" becomes "10" with the revision unchanged. The
// 0 passed on stamps the record with the current time.
void JsonVersion_pak::AddBuildVersion() {
  if (IsBranchProject()) {
    revision = Raise(revision);
  } else {
    build = Raise(build);
  }
  SetBuildTime(0);
}

// A number that is none prints as nothing, so a record without a build reads like "1..3". Minor is
// left out, as in XVersion.
std::string JsonVersion_pak::FormatVersion() const {
  return major.value_or("") + "." + build.value_or("") + "." + revision.value_or("");
}

std::string JsonVersion_pak::FormatFullVersion() const {
  return FormatVersion() + " (" + time.value_or("") + ")";
}

void JsonVersion_pak::CopyFrom(const JsonVersion_pak& that) {
  major = that.major;
  minor = that.minor;
  build = that.build;
  revision = that.revision;
  time = that.time;
}

std::string JsonVersion_pak::ToJson() const {
  ordered_json j;
  j["major"] = OptText(major);
  j["minor"] = OptText(minor);
  j["build"] = OptText(build);
  j["revision"] = OptText(revision);
  j["time"] = OptText(time);
  return XJsonUtil::DumpTree(j, false);
}

// Absent members keep the class defaults, so an empty object gives version 1.0.0. The texts are
// not checked as numbers here; a bad one is accepted and later counts as 0 in GetVerInt.
std::optional<JsonVersion_pak> JsonVersion_pak::FromJson(std::string_view s) {
  auto j = DecodeObject(s);
  if (!j) return std::nullopt;
  JsonVersion_pak v;
  // Fills a local record, so members taken before a refusal go away with it.
  if (!TextMembers(*j, {{"major", &v.major},
                        {"minor", &v.minor},
                        {"build", &v.build},
                        {"revision", &v.revision},
                        {"time", &v.time}}))
    return std::nullopt;
  return v;
}

std::optional<JsonVersion_app> JsonVersion_app::LoadFromJson(std::string_view s) {
  // An empty text is answered before decoding, which keeps it out of the warning log.
  if (s.empty()) return std::nullopt;
  auto j = DecodeObject(s);
  if (!j) return std::nullopt;
  JsonVersion_app v;
  if (!TextMembers(*j, {{"major", &v.major},
                        {"minor", &v.minor},
                        {"build", &v.build},
                        {"revision", &v.revision},
                        {"code", &v.code},
                        {"time", &v.time}}))
    return std::nullopt;
  return v;
}

void JsonVersion_app::ResetVersion(int64_t buildTime) {
  major = "1";
  minor = "0";
  build = "0";
  revision = "0";
  code = "0";
  SetBuildTime(buildTime);
}

void JsonVersion_app::SetBuildTime(int64_t buildTime) {
  if (buildTime == 0) buildTime = XTime::GetTimestamp();
  time = XTime::TimestampFormatLocal(buildTime, kTimeFormat);
}

void JsonVersion_app::AddBuildVersion() {
  if (IsBranchProject()) {
    revision = Raise(revision);
  } else {
    build = Raise(build);
  }
  // The code goes up on both paths, so it rises by one with each call whichever number the project
  // type raises.
  code = Raise(code);
  SetBuildTime(0);
}

std::string JsonVersion_app::FormatVersion() const {
  return major.value_or("") + "." + build.value_or("") + "." + revision.value_or("");
}

std::string JsonVersion_app::FormatFullVersion() const {
  return FormatVersion() + " (" + time.value_or("") + ")";
}

std::string JsonVersion_app::ToJson() const {
  ordered_json j;
  j["major"] = OptText(major);
  j["minor"] = OptText(minor);
  j["build"] = OptText(build);
  j["revision"] = OptText(revision);
  j["code"] = OptText(code);
  j["time"] = OptText(time);
  return XJsonUtil::DumpTree(j, false);
}

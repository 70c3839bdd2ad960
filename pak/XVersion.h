#pragma once
// Version values and their files: XVersion (parse, format, compare), XPakVersion (the content
// version, also the version block of every pak head) with "pakver.json", XAppVersion with
// "appver.json", and the manifest's small version records JsonVersion_app / JsonVersion_pak.
//
// Version files are compact JSON objects whose values are all texts:
//   pakver.json  {"version":{"major","minor","build","revision","time"},
//                 "pak":{"file","filecount","fileblock","part","md5"}}
//   appver.json  {"version":{"major","minor","build","revision","code","str"}}
// members in this order. A file that does not parse is a false answer, never an exception, and
// leaves the object as it was; writers replace the file atomically and answer the real result.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "foundation/XJsonUtil.h"

class XStream;

class XVersion {
 public:
  std::string versionString;
  int32_t major = 1;
  int32_t minor = 0;
  int32_t build = 0;
  int32_t revision = 0;
  int32_t code = 0;
  uint32_t buildtimestamp = 0;
  std::string buildtime;
  std::string versionFilePath;

  virtual ~XVersion() = default;

  // "a.b.c" sets major, build, revision; "a.b.c.d..." sets major, minor, build, revision; one or
  // two pieces set only versionString. A piece that is not a decimal number throws
  // std::invalid_argument, with the fields before it already set.
  void FillVersionByString(const std::optional<std::string>& sVersion);
  // 1 when this is greater, -1 when smaller, 0 when major, minor, build, revision and code are equal.
  int32_t IsSameVersion(const XVersion& ver) const;
  bool IsSameVersionString(const XVersion& that) const { return versionString == that.versionString; }
  std::string FormatVersion() const;
  std::string FormatFullVersion() const;
  std::string FormatVersionCode() const;
  std::string FormatVersionString() const { return versionString; }
  std::string GetBuildTime() const { return buildtime; }
  std::string GetVersionFilePath() const { return versionFilePath; }
  void SetVersionFilePath(const std::string& v) { versionFilePath = v; }

  // A decimal int32 with optional surrounding blanks and sign; none otherwise.
  static std::optional<int32_t> ParseVersionInt(std::string_view text);
};

class XPakVersion : public XVersion {
 public:
  int32_t pakFileId = 0;
  int32_t pakFileCnt = 0;
  int32_t pakBlockCnt = 0;
  int32_t pakPartId = 0;
  std::optional<std::string> pakMd5 = std::string();

  // Bytes of the version block inside a pak head.
  static constexpr int32_t VERSION_BLOCK_LENGTH = 36;

  XPakVersion() = default;
  explicit XPakVersion(const std::string& path) { versionFilePath = path; }

  bool IsThisPakPart(int32_t partId) const { return partId == pakPartId; }
  bool IsSamePak(const XPakVersion& pakVer) const { return pakMd5 == pakVer.pakMd5; }
  void CopyPakVersion(const XPakVersion& that);
  void WritePakVersionStream(XStream& stream) const;
  void ReadPakVersionStream(XStream& stream);
  void SetBuildTime(int64_t timestamp);

  // An absent path means versionFilePath.
  void CreatePakVersion(const std::optional<std::string>& filePath = std::nullopt);
  bool WritePakVersion(const std::optional<std::string>& filePath = std::nullopt);
  bool ReadPakVersion(const std::optional<std::string>& filePath = std::nullopt,
                      const std::optional<std::string>& strText = std::nullopt);
  bool ReadPakVersionBytes(std::span<const uint8_t> fileBytes);
  // Writes `that` into this object's file and reads it back; true when both worked.
  bool RewritePakVersion(const XPakVersion& that);
  void AddPakVersion(int32_t fileId, int32_t fileCnt, int32_t blockCount, int32_t partId,
                     const std::optional<std::string>& indexMd5);
  bool UpdatePakVersion(int32_t fileId, int32_t fileCnt, int32_t blockCount, int32_t partId,
                        const std::optional<std::string>& indexMd5,
                        const std::optional<std::string>& filePath = std::nullopt);

  // The compact JSON text of "pakver.json" for these fields.
  std::string ToPakVersionJson() const;
};

class XAppVersion : public XVersion {
 public:
  XAppVersion() = default;
  explicit XAppVersion(const std::string& path) { versionFilePath = path; }

  void CreateAppVersion(const std::optional<std::string>& filePath = std::nullopt);
  bool WriteAppVersion(const std::optional<std::string>& filePath = std::nullopt);
  bool ReadAppVersion(const std::optional<std::string>& filePath = std::nullopt,
                      const std::optional<std::string>& strText = std::nullopt);
  bool ReadAppVersionBytes(std::span<const uint8_t> fileBytes);

  std::string ToAppVersionJson() const;
};

// The build's version record kept as texts (the manifest's "version" member and its app twin).
class JsonVersion_pak : public XJsonObj {
 public:
  std::optional<std::string> major = std::string("1");
  std::optional<std::string> minor = std::string("0");
  std::optional<std::string> build = std::string("0");
  std::optional<std::string> revision = std::string("0");
  std::optional<std::string> time = std::string();

  void ResetVersion(int64_t buildTime);
  // 0 means now.
  void SetBuildTime(int64_t buildTime);
  void AddBuildVersion();
  static int32_t GetVerInt(const std::optional<std::string>& v);
  std::string FormatVersion() const;
  std::string FormatFullVersion() const;
  void CopyFrom(const JsonVersion_pak& that);

  std::string ToJson() const;
  // None for text that is not a JSON object of this shape.
  static std::optional<JsonVersion_pak> FromJson(std::string_view s);
};

class JsonVersion_app : public XJsonObj {
 public:
  std::optional<std::string> major = std::string("1");
  std::optional<std::string> minor = std::string("0");
  std::optional<std::string> build = std::string("0");
  std::optional<std::string> revision = std::string("0");
  std::optional<std::string> code = std::string("0");
  std::optional<std::string> time = std::string();

  // None for an empty text or one that is not a JSON object of this shape.
  static std::optional<JsonVersion_app> LoadFromJson(std::string_view s);
  void ResetVersion(int64_t buildTime);
  void SetBuildTime(int64_t buildTime);
  void AddBuildVersion();
  static int32_t GetVerInt(const std::optional<std::string>& v) { return JsonVersion_pak::GetVerInt(v); }
  std::string FormatVersion() const;
  std::string FormatFullVersion() const;

  std::string ToJson() const;
};

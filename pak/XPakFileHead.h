#pragma once
// The 108-byte head at offset 0 of every pak main and part file (little-endian):
//
//   offset size field           content
//   0      32   fileLogo        FILE_LOGO when finished, FILE_LOGO_WORK while being written;
//                               readers check only bytes 8..11, which must be "XPAK"
//   32     4    fileVersion     uint32 1 (not checked)
//   36     4    fileFlag        uint32 0 (not checked)
//   40     4    osLogo          OS logo of the building platform ("ando", "ioso", "wino", ...)
//   44     36   version block   major, minor, build, revision (int32), buildtimestamp (uint32),
//                               pakFileId, pakFileCnt, pakBlockCnt, pakPartId (int32)
//   80     8    indexOffset     int64, 108 in files made here
//   88     4    indexCount      int32, 44-byte records in the index area
//   92     8    dataOffset      int64, start of the data area
//   100    8    dataLength      int64, bytes used in the data area

#include <cstdint>
#include <string>

#include "pak/XVersion.h"

class XPakFileHead : public XPakVersion {
 public:
  static constexpr const char* FILE_LOGO = "DOABKYWKXPAKVSQKBHTYXPLKRNMWQUIK";
  static constexpr const char* FILE_LOGO_WORK = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
  static constexpr int32_t FILE_LOGO_LENGTH = 32;
  static constexpr int32_t FILE_LOGO_POS = 8;
  static constexpr uint32_t FILE_VERSION = 1;
  static constexpr int32_t OS_LOGO_SIZE = 4;
  static constexpr uint32_t XPAK_FILE_FLAG_NORMAL = 0;
  static constexpr uint32_t XPAK_FILE_FLAG_LZMA = 1;
  static constexpr int32_t XPAK_FILE_HEAD_LENGTH = 108;

  std::string fileLogo = FILE_LOGO;
  uint32_t fileVersion = FILE_VERSION;
  uint32_t fileFlag = XPAK_FILE_FLAG_NORMAL;
  std::string osLogo = "oooo";
  int64_t indexOffset = XPAK_FILE_HEAD_LENGTH;
  int32_t indexCount = 0;
  int64_t dataOffset = 0;
  int64_t dataLength = 0;

  // False when the logo check fails (logged "fileLogo err"); a stream that ends early throws.
  virtual bool ReadPakFileHead(XStream& stream);
  bool ReadFileLogo(XStream& stream);
  void WritePakFileHead(XStream& stream) const;
  void CopyPakFileHead(const XPakFileHead& that);
  // The head of a new archive file: logos, flags and version from `that`, the pak fields given,
  // version raised, empty index at 108 and the data area behind inPakBlockCnt reserved records.
  void BuildPakVersion(const XPakFileHead& that, int32_t inPakFileId, int32_t inPakCnt, int32_t inPakBlockCnt,
                       int32_t inPakPartId);
};

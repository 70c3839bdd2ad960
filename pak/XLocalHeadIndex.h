#pragma once
// The head-image cache's index "XHeadIndex.txt" and its lines.
//
// File layout (UTF-8, a rewritten file starts with the byte-order mark, one "\n" per line):
//   line 1      "XLHI"
//   line 2      format version in decimal, at least 1 (written: 1)
//   lines 3..8  anything (written: empty)
//   line 9      "[header]"  (a reader takes every line after the last one seen as an entry)
//   entries     key \t op \t uptime \t filename \t   (op 0 normal, 11 delete; fields past the
//               fourth ignored; a delete entry has uptime 0 and an empty file name)
//
// Keys and file names become file names in the cache folder and fields of this file, so both
// must pass IsSafeHeadName: ASCII letters, digits, '_', '-', '.' and '@', no "..", at most 128
// bytes. A line that fails is dropped with the warning "unsafe index line | {text}".

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Texture2D;
}

class XLocalHeadLine {
 public:
  static constexpr int32_t XLOCAL_HEAD_LINE_OP_NORMAL = 0;
  static constexpr int32_t XLOCAL_HEAD_LINE_OP_DELETE = 11;
  static inline const std::string XLOCAL_HEAD_FILE_EXT = ".png";
  static inline const std::string XLOCAL_HEAD_FILE_INDEX_SEPERATE = "_i_";
  static constexpr char XLOCAL_HEAD_INDEX_LINE_SEPERATE = '\t';

  ~XLocalHeadLine();

  // The line of `text` (see the layout), or null with a warning.
  static std::shared_ptr<XLocalHeadLine> CreateHeadLine(std::string_view text, const std::string& folder);
  // key \t op \t uptime \t filename \t
  static std::string FormatLine(int32_t op, const std::string& key, int64_t uptime,
                                const std::string& filename);
  // key + ".png" for index 0 or less, else key + "_i_" + index + ".png".
  static std::string NameOfHead(const std::string& key, int32_t index);

  // The picture as a texture, loaded on first use and kept; null (logged) when it cannot be.
  std::shared_ptr<engine::Texture2D> GetHeadTex2D();
  // Destroys the loaded texture at once.
  void ClearHeadTex();
  bool IsNeedUpdate(int64_t uptime) const { return headUptime < uptime; }
  bool IsOpDelete() const { return indexOp == XLOCAL_HEAD_LINE_OP_DELETE; }

  std::string indexLine;
  int32_t indexOp = 0;
  std::string indexKey;
  int64_t headUptime = 0;
  std::string headPath;
  std::shared_ptr<engine::Texture2D> headTex2D;
};

class XLocalHeadIndex {
 public:
  static inline const std::string XLOCAL_HEAD_INDEX_NAME = "XHeadIndex.txt";
  static inline const std::string XLOCAL_HEAD_INDEX_LOGO = "XLHI";
  static constexpr int32_t XLOCAL_HEAD_INDEX_VERSION = 1;
  static constexpr int32_t XLOCAL_HEAD_INDEX_CHECK_LINE = 9;
  static inline const std::string XLOCAL_HEAD_INDEX_HEADER_SEPERATE = "[header]";

  explicit XLocalHeadIndex(std::string indexPath);
  ~XLocalHeadIndex();

  // Reads the file (a damaged one deletes the index file and the cache's pictures, never the
  // folder) and rewrites it whole. False only for an empty path or folder.
  bool LoadLocalHeadIndex();
  // Applies the lines of `text` (the whole file's text, mark removed) to the held lines; false
  // when the text is not a valid index. Used by LoadLocalHeadIndex.
  bool ReadIndexText(std::string_view text);

  // Formats, makes and applies a line and appends it to the file; the line, or null.
  std::shared_ptr<XLocalHeadLine> ChangeLocalHeadLine(int32_t op, const std::string& key, int64_t uptime,
                                                      const std::string& filename);
  std::shared_ptr<XLocalHeadLine> AppendLocalHeadLine(const std::string& key, int64_t uptime,
                                                      const std::string& filename) {
    return ChangeLocalHeadLine(XLocalHeadLine::XLOCAL_HEAD_LINE_OP_NORMAL, key, uptime, filename);
  }
  std::shared_ptr<XLocalHeadLine> DeleteLocalHeadLine(const std::string& key) {
    return ChangeLocalHeadLine(XLocalHeadLine::XLOCAL_HEAD_LINE_OP_DELETE, key, 0, std::string());
  }
  std::shared_ptr<XLocalHeadLine> FindLocalHeadLine(const std::string& key) const;
  void ClearAllTextures();

  // Whether `name` may be a key or a picture file name (see the file comment).
  static bool IsSafeHeadName(std::string_view name);

  std::string indexFilePath;
  std::string indexDirPath;  // ends with "/"
  std::map<std::string, std::shared_ptr<XLocalHeadLine>> indexLines;

 private:
  void ApplyLine(const std::shared_ptr<XLocalHeadLine>& line);
  void DeleteDamagedCache();
  std::string WholeText() const;
};

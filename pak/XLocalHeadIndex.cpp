/*
 * Keeps the picture records of a cache folder in a map by key and mirrors them in a text file that
 * works as a log. Loading replays the log from top to bottom, so the last entry for a key decides,
 * and then rewrites the file from the map, which drops replaced, deleted and rejected entries.
 * Later changes are formatted as text, parsed by the same code that reads the file, applied to the
 * map and appended as one line. Loading must therefore come before changes, or they are added to a
 * file without its header. Each record loads its texture on demand, and the index destroys that
 * texture when the record is replaced or cleared.
 */
#include "pak/XLocalHeadIndex.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/XAppFile.h"
#include "engine/Texture2D.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XSafeName.h"

namespace fs = std::filesystem;

namespace {

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The whole trimmed text must be a number: " 12 " gives 12, while "", "12x", "+5" and a value too
// large for T all give 0. An unreadable op therefore counts as 0, the normal op, and an unreadable
// version fails the check for at least 1.
template <class T>
T NumberOr0(std::string_view text) {
  text = TrimSpaces(text);
  T value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

// The views point into the text, which must outlive them. Empty lines in the middle are kept, but
// a final line break adds none: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

XLocalHeadLine::~XLocalHeadLine() = default;

bool XLocalHeadIndex::IsSafeHeadName(std::string_view name) {
  return XSafeName::IsSafe(name, XNameRule::HeadKey);
}

std::shared_ptr<XLocalHeadLine> XLocalHeadLine::CreateHeadLine(std::string_view text,
                                                               const std::string& folder) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = text.find(XLOCAL_HEAD_INDEX_LINE_SEPERATE, start);
    fields.push_back(
        text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // Blank or short lines are skipped without a warning. A line from FormatLine ends in a tab and
  // so splits into five fields, the last one empty.
  if (fields.size() < 4) return nullptr;
  if (fields[0].empty()) {
    XLog::LogWarning("empty index key | ", text);
    return nullptr;
  }
  // An empty file name passes here because delete entries have none; the file check below refuses
  // it for the normal op.
  if (!XLocalHeadIndex::IsSafeHeadName(fields[0]) ||
      (!fields[3].empty() && !XLocalHeadIndex::IsSafeHeadName(fields[3]))) {
    XLog::LogWarning("unsafe index line | ", text);
    return nullptr;
  }
  auto line = std::make_shared<XLocalHeadLine>();
  // The text is kept as read and written back unchanged by WholeText, so fields past the fourth
  // survive a rewrite.
  line->indexLine = std::string(text);
  line->indexKey = std::string(fields[0]);
  line->indexOp = NumberOr0<int32_t>(fields[1]);
  line->headUptime = NumberOr0<int64_t>(fields[2]);
  line->headPath = XFileUtil::PathConcat(folder, fields[3]);
  // A picture must already be on disk when its normal entry is made, otherwise the entry is
  // refused. Entries with another op need no file.
  if (line->indexOp == XLOCAL_HEAD_LINE_OP_NORMAL) {
    std::error_code ec;
    if (fields[3].empty() || !fs::is_regular_file(line->headPath, ec)) {
      XLog::LogWarning("file not exist | ", line->headPath);
      return nullptr;
    }
  }
  return line;
}

std::string XLocalHeadLine::FormatLine(int32_t op, const std::string& key, int64_t uptime,
                                       const std::string& filename) {
  const char tab = XLOCAL_HEAD_INDEX_LINE_SEPERATE;
  return key + tab + std::to_string(op) + tab + std::to_string(uptime) + tab + filename + tab;
}

std::string XLocalHeadLine::NameOfHead(const std::string& key, int32_t index) {
  if (index <= 0) return key + XLOCAL_HEAD_FILE_EXT;
  return key + XLOCAL_HEAD_FILE_INDEX_SEPERATE + std::to_string(index) + XLOCAL_HEAD_FILE_EXT;
}

// A texture destroyed elsewhere is loaded again. A failed load is not remembered, so the next call
// tries the file once more.
std::shared_ptr<engine::Texture2D> XLocalHeadLine::GetHeadTex2D() {
  if (headTex2D && !headTex2D->IsDestroyed()) return headTex2D;
  headTex2D.reset();
  if (headPath.empty()) return nullptr;
  headTex2D = XAppFile::LoadFileToTexture2D(headPath, -1);
  if (!headTex2D) XLog::LogError("Load HeadTexFromLocal failed | ", "no texture", " | ", headPath);
  return headTex2D;
}

void XLocalHeadLine::ClearHeadTex() {
  if (headTex2D) engine::DestroyImmediate(headTex2D.get());
  headTex2D.reset();
}

// ---------------------------------------------------------------------------------------------

XLocalHeadIndex::XLocalHeadIndex(std::string indexPath) : indexFilePath(std::move(indexPath)) {
  // The slash stays in the folder: "a/b/x.txt" gives "a/b/". A path without a slash gives an empty
  // folder, which loading and changing both refuse.
  const size_t slash = indexFilePath.rfind('/');
  indexDirPath = slash == std::string::npos ? std::string() : indexFilePath.substr(0, slash + 1);
}

XLocalHeadIndex::~XLocalHeadIndex() { ClearAllTextures(); }

void XLocalHeadIndex::ClearAllTextures() {
  for (auto& [key, line] : indexLines) line->ClearHeadTex();
}

void XLocalHeadIndex::ApplyLine(const std::shared_ptr<XLocalHeadLine>& line) {
  auto it = indexLines.find(line->indexKey);
  if (it != indexLines.end()) {
    // The replaced line's texture would otherwise live on with nobody to free it.
    if (it->second != line) it->second->ClearHeadTex();
    it->second = line;
  } else {
    it = indexLines.emplace(line->indexKey, line).first;
  }
  // A delete entry first takes the old record's place, so that the old texture is freed above, and
  // then leaves the map. Deleting an unknown key ends the same way, with no record.
  if (line->IsOpDelete()) indexLines.erase(it);
}

bool XLocalHeadIndex::ReadIndexText(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() < 2 || TrimSpaces(lines[0]) != XLOCAL_HEAD_INDEX_LOGO) return false;
  if (NumberOr0<int64_t>(lines[1]) < 1) return false;
  bool headerSeen = false;
  for (size_t i = 2; i < lines.size(); ++i) {
    // Entries start after the first header line; another one is skipped and discards nothing read
    // before it.
    if (TrimSpaces(lines[i]) == XLOCAL_HEAD_INDEX_HEADER_SEPERATE) {
      headerSeen = true;
      continue;
    }
    if (!headerSeen) continue;
    // A rejected entry is dropped alone and does not make the file count as damaged; a missing
    // header does.
    if (auto line = XLocalHeadLine::CreateHeadLine(lines[i], indexDirPath)) ApplyLine(line);
  }
  return headerSeen;
}

void XLocalHeadIndex::DeleteDamagedCache() {
  // Only what this cache writes: the index and the pictures named by its rule.
  std::error_code ec;
  fs::remove(indexFilePath, ec);
  for (const auto& entry : fs::directory_iterator(indexDirPath, ec)) {
    std::error_code entryError;
    // Real subfolders are left alone. A link to a folder goes on to the name check, and removing
    // it deletes the link, not its target.
    if (entry.is_directory(entryError) && !entry.is_symlink(entryError)) continue;
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != XLocalHeadLine::XLOCAL_HEAD_FILE_EXT || !IsSafeHeadName(name)) continue;
    fs::remove(entry.path(), entryError);
  }
}

std::string XLocalHeadIndex::WholeText() const {
  std::string text = XLOCAL_HEAD_INDEX_LOGO + "\n" + std::to_string(XLOCAL_HEAD_INDEX_VERSION) + "\n";
  for (int i = 3; i < XLOCAL_HEAD_INDEX_CHECK_LINE; ++i) text += "\n";
  text += XLOCAL_HEAD_INDEX_HEADER_SEPERATE + "\n";
  for (const auto& [key, line] : indexLines) text += line->indexLine + "\n";
  return text;
}

bool XLocalHeadIndex::LoadLocalHeadIndex() {
  if (indexFilePath.empty() || indexDirPath.empty()) {
    XLog::LogError("Load LocalHeadIndex failed | ", indexFilePath);
    return false;
  }
  ClearAllTextures();
  indexLines.clear();
  try {
    if (XFileUtil::FileExists(indexFilePath)) {
      const std::string text = XFileUtil::FileReadText(indexFilePath);
      if (!ReadIndexText(text)) {
        // Entries may have been applied before the text was judged, so the map is emptied before
        // their pictures are deleted.
        ClearAllTextures();
        indexLines.clear();
        DeleteDamagedCache();
      }
    }
    XFileUtil::DirectoryCreate(indexDirPath);
  } catch (const std::exception& error) {
    XLog::LogError("Load LocalHeadIndex failed | ", error.what(), " | ", indexFilePath);
  }
  std::string error;
  // A failed write is only logged; the records in memory stay usable and the result is still true.
  if (!XFileUtil::WriteFileAtomic(indexFilePath, "\xEF\xBB\xBF" + WholeText(), error))
    XLog::LogError("Save LocalHeadIndex failed | ", error, " | ", indexFilePath);
  return true;
}

std::shared_ptr<XLocalHeadLine> XLocalHeadIndex::ChangeLocalHeadLine(int32_t op, const std::string& key,
                                                                     int64_t uptime,
                                                                     const std::string& filename) {
  if (indexFilePath.empty() || indexDirPath.empty()) return nullptr;
  const std::string text = XLocalHeadLine::FormatLine(op, key, uptime, filename);
  // Parsing the formatted text applies the same name and file checks as a reload. When it is
  // refused, neither the map nor the file changes.
  auto line = XLocalHeadLine::CreateHeadLine(text, indexDirPath);
  if (!line) return nullptr;
  ApplyLine(line);
  XFileUtil::FileAppendText(indexFilePath, text + "\n", true);
  return line;
}

std::shared_ptr<XLocalHeadLine> XLocalHeadIndex::FindLocalHeadLine(const std::string& key) const {
  auto it = indexLines.find(key);
  return it == indexLines.end() ? nullptr : it->second;
}

// Collecting files by filters, count-capped cleanup and the oldest-file search.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"

namespace fs = std::filesystem;

namespace {

// Walks directory trees to gather file paths through name filters, and trims a single directory to
// a maximum number of entries by last-write time. The list and dictionary collectors share one
// recursive walk and differ in the container it fills. The cleanup and search calls scan one level
// into a time table, then work from its oldest-first list. They log exceptions and turn them into
// a failure result, while the recursive walk lets filesystem exceptions reach its caller.
constexpr int64_t kEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in 100-ns ticks from year 1
constexpr std::string_view kSameKey = "An item with the same key has already been added.";

// Last-write time in UTC 100-nanosecond ticks from 0001-01-01.
int64_t LastWriteTicks(const fs::path& p) {
  // The file clock's epoch is up to the implementation, so the time goes through the system clock
  // before the offset is added. The cast drops anything finer than 100 ns: one second after 1970
  // began gives 621'355'968'010'000'000.
  const auto sys = std::chrono::file_clock::to_sys(fs::last_write_time(p));
  return kEpochTicks +
         std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(sys.time_since_epoch())
             .count();
}

bool IsPlainDirectory(const fs::directory_entry& e) {
  // The error-code overloads make an entry that cannot be examined count as no directory instead
  // of throwing. Leaving out symbolic links keeps the recursive walk from going round in a loop
  // and keeps linked directories out of the cleanup count.
  std::error_code ec;
  return e.is_directory(ec) && !e.is_symlink(ec);
}

bool ContainsAny(std::string_view text, const XOptStringList& list) {
  if (!list) return false;
  return std::any_of(list->begin(), list->end(), [&](const std::string& s) { return text.find(s) != text.npos; });
}

bool FileFilter(const fs::path& file, std::string_view targetExt, std::string_view nameLike) {
  const std::string name = file.filename().string();
  if (!targetExt.empty() && !XString::StringSameWith(XFileUtil::FileNameExt(name), targetExt, true)) return false;
  if (!nameLike.empty() && XString::StringIndexOf(name, nameLike, true) == std::string_view::npos) return false;
  return true;
}

// A time-ordered table of paths; a path whose time cannot be read or equals a time already in the
// table is left out with a warning that starts with `warnHead`.
class TimeTable {
 public:
  // Keeps a view, not a copy, so the text behind `warnHead` must outlive the table; the callers
  // here pass string literals.
  explicit TimeTable(std::string_view warnHead) : mWarnHead(warnHead) {}
  void Enter(const std::string& path) {
    int64_t ticks = 0;
    try {
      ticks = LastWriteTicks(path);
    } catch (const std::exception& e) {
      XLog::LogWarning(mWarnHead, e.what(), " | ", path);
      return;
    }
    // emplace leaves the first path of a given tick in place. A path that is left out does not
    // count toward Size() and cannot be picked for deletion.
    if (!mTable.emplace(ticks, path).second) XLog::LogWarning(mWarnHead, kSameKey, " | ", path);
  }
  size_t Size() const { return mTable.size(); }
  XStringList OldestFirst() const {
    XStringList out;
    for (const auto& [ticks, path] : mTable) out.push_back(path);
    return out;
  }

 private:
  std::string_view mWarnHead;
  std::map<int64_t, std::string> mTable;
};

}  // namespace

// Files of one directory are handled before its subfolders are entered, and the whole walk fills
// the same container. An absent filter is off, but a present, empty `targetExt`, `targetFolder` or
// `likeFolder` rejects whatever it is applied to.
int32_t XFileUtil::FileCollect(XStringList& fileList, FileDict& fileDict, const std::string& path, bool bList,
                               const XOptStringList& ignoreExt, const XOptStringList& ignoreFolder,
                               const XOptStringList& targetExt, const XOptStringList& targetFolder,
                               const XOptStringList& ignoreFileTitle, const XOptStringList& targetFileTitle,
                               const XOptStringList& likeFolder) {
  // Counts the whole container, including entries the caller had put in before the call. A missing
  // directory returns 0 instead.
  auto result = [&] { return bList ? static_cast<int32_t>(fileList.size()) : fileDict.Count(); };
  if (!DirectoryExists(path)) return 0;
  const std::string root = PathAddDirSeparator(path);

  XStringList subFolders;
  for (const auto& e : fs::directory_iterator(path)) {
    std::error_code ec;
    const std::string name = e.path().filename().string();
    if (IsPlainDirectory(e)) {
      subFolders.push_back(name);
      continue;
    }
    // This check follows symbolic links: a link to a file goes on to the filters, a link to a
    // directory is dropped here.
    if (!e.is_regular_file(ec)) continue;
    const std::string ext = FileNameExt(name), title = FileNameTitle(name);
    if (ignoreExt && std::find(ignoreExt->begin(), ignoreExt->end(), ext) != ignoreExt->end()) continue;
    if (ContainsAny(title, ignoreFileTitle)) continue;
    // The file's extension is looked for inside the target entry, not the other way round: an
    // entry ".xlsx" also admits a file with the extension ".xls".
    if (targetExt && std::none_of(targetExt->begin(), targetExt->end(), [&](const std::string& t) {
          return XString::StringIndexOf(t, ext, true) != std::string_view::npos;
        })) {
      continue;
    }
    // Every listed text has to occur in the title, whereas one hit is enough to drop a file
    // through `ignoreFileTitle`. With {"ui", "icon"}, "ui_icon_01" passes and "ui_bg" does not.
    if (targetFileTitle && !std::all_of(targetFileTitle->begin(), targetFileTitle->end(),
                                        [&](const std::string& t) { return title.find(t) != title.npos; })) {
      continue;
    }
    if (bList) fileList.push_back(root + name);
    else fileDict.Add(name, root + name);  // the first path of a name stays
  }

  for (const auto& name : subFolders) {
    if (ignoreFolder && std::find(ignoreFolder->begin(), ignoreFolder->end(), name) != ignoreFolder->end()) continue;
    if (targetFolder && std::find(targetFolder->begin(), targetFolder->end(), name) == targetFolder->end()) continue;
    // The name test applies again at each depth, but the starting directory's own name is not
    // tested. With {"ui"}, "ui_main" is entered while "ui_main/icons" is not.
    if (likeFolder) {
      if (!ContainsAny(name, likeFolder)) continue;
      FileCollect(fileList, fileDict, root + name, bList, ignoreExt, ignoreFolder, targetExt, targetFolder,
                  ignoreFileTitle, targetFileTitle, likeFolder);
    } else {
      FileCollect(fileList, fileDict, root + name, bList, ignoreExt, ignoreFolder, targetExt, targetFolder,
                  ignoreFileTitle, targetFileTitle, std::nullopt);
    }
  }
  return result();
}

int32_t XFileUtil::FileCollectList(XStringList& fileList, const std::string& path, const XOptStringList& ignoreExt,
                                   const XOptStringList& ignoreFolder, const XOptStringList& targetExt,
                                   const XOptStringList& targetFolder, const XOptStringList& ignoreFileTitle,
                                   const XOptStringList& targetFileTitle, const XOptStringList& likeFolder) {
  FileDict unused;
  return FileCollect(fileList, unused, path, true, ignoreExt, ignoreFolder, targetExt, targetFolder, ignoreFileTitle,
                     targetFileTitle, likeFolder);
}

int32_t XFileUtil::FileCollectDict(FileDict& fileDict, const std::string& path, const XOptStringList& ignoreExt,
                                   const XOptStringList& ignoreFolder, const XOptStringList& targetExt,
                                   const XOptStringList& targetFolder, const XOptStringList& ignoreFileTitle,
                                   const XOptStringList& targetFileTitle, const XOptStringList& likeFolder) {
  XStringList unused;
  return FileCollect(unused, fileDict, path, false, ignoreExt, ignoreFolder, targetExt, targetFolder, ignoreFileTitle,
                     targetFileTitle, likeFolder);
}

bool XFileUtil::DirTryDeleteTopDirByCountLimit(std::string_view dirPath, int cntMax) {
  // A limit of zero or less means no limit, and a missing directory has nothing to trim; both
  // count as success.
  if (cntMax <= 0) return true;
  const std::string dir = PathDelDirSeparator(dirPath);
  if (dir.empty() || !DirectoryExists(dir)) return true;
  try {
    TimeTable table("Dir TryDeleteTopDirByCountLimit DirectoryInfo | ");
    for (const auto& e : fs::directory_iterator(dir)) {
      if (IsPlainDirectory(e)) table.Enter(dir + "/" + e.path().filename().string());
    }
    // The guard also keeps the unsigned subtraction below from wrapping. With five entries and a
    // limit of three, 5 - 3 = 2, so indexes 0 and 1, the two oldest, are deleted. Deleting starts
    // after the scan has ended, so the iteration is not disturbed.
    if (table.Size() > static_cast<size_t>(cntMax)) {
      const XStringList oldest = table.OldestFirst();
      for (size_t i = 0; i < oldest.size() - static_cast<size_t>(cntMax); ++i) {
        XLog::LogWarning("delete dir ", oldest[i]);
        DirectoryTryDelete(oldest[i], false);
      }
    }
    return true;
  } catch (const std::exception& e) {
    XLog::LogWarning("Dir TryDeleteTopDirByCountLimit | ", e.what(), " | ", dir);
    return false;
  }
}

bool XFileUtil::DirTryDeleteTopFileByCountLimit(std::string_view dirPath, int cntMax, std::string_view targetExt,
                                                std::string_view nameLike) {
  if (cntMax <= 0) return true;
  const std::string dir = PathDelDirSeparator(dirPath);
  if (dir.empty() || !DirectoryExists(dir)) return true;
  try {
    TimeTable table("Dir TryDeleteTopByCountLimit FileInfo | ");
    for (const auto& e : fs::directory_iterator(dir)) {
      std::error_code ec;
      // Files that do not match the filters neither use up the limit nor get deleted.
      if (!e.is_regular_file(ec) || !FileFilter(e.path(), targetExt, nameLike)) continue;
      table.Enter(dir + "/" + e.path().filename().string());
    }
    if (table.Size() > static_cast<size_t>(cntMax)) {
      const XStringList oldest = table.OldestFirst();
      for (size_t i = 0; i < oldest.size() - static_cast<size_t>(cntMax); ++i) {
        XLog::LogWarning("delete ", oldest[i]);
        FileDelete(oldest[i], true, false);
      }
    }
    return true;
  } catch (const std::exception& e) {
    XLog::LogWarning("Dir TryDeleteTopByCountLimit | ", e.what(), " | ", dir);
    return false;
  }
}

// No value stands for a non-positive count, a missing directory, no match and a failed scan alike,
// so a returned list holds at least one path.
std::optional<XStringList> XFileUtil::DirTryFindTopFiles(std::string_view dirPath, int findCnt,
                                                         std::string_view targetExt, std::string_view nameLike) {
  if (findCnt <= 0) return std::nullopt;
  const std::string dir = PathDelDirSeparator(dirPath);
  if (dir.empty() || !DirectoryExists(dir)) return std::nullopt;
  try {
    TimeTable table("Dir TryFindTopFiles FileInfo | ");
    for (const auto& e : fs::directory_iterator(dir)) {
      std::error_code ec;
      if (!e.is_regular_file(ec) || !FileFilter(e.path(), targetExt, nameLike)) continue;
      table.Enter(dir + "/" + e.path().filename().string());
      if (table.Size() >= static_cast<size_t>(findCnt)) break;
    }
    if (table.Size() == 0) return std::nullopt;
    return table.OldestFirst();
  } catch (const std::exception& e) {
    XLog::LogWarning("Dir TryFindTopFiles | ", e.what(), " | ", dir);
    return std::nullopt;
  }
}

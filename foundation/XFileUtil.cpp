// Path texts, queries, creating, copying, moving and deleting.
#include "foundation/XFileUtil.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/Application.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"

namespace fs = std::filesystem;

// The starting value 0x5000000 is 83,886,080 bytes, or 80 MiB. It is atomic, so one thread may
// change the cap while others are reading it.
std::atomic<int32_t> XFileUtil::XFILE_READ_BYTES_LIMIT{0x5000000};
const XStringList XFileUtil::StringListEmpty{};

namespace {

// Pure text conversion for the section functions below. It must not be used on a path that is
// about to be opened, because on Linux a backslash can be part of a real file name.
std::string Slashed(std::string_view path) {
  std::string s(path);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Replaces every occurrence from left to right without rescanning what it inserted: "aaa" with
// "aa" turned into "b" gives "ba".
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty search text is found at every position and would never move pos forward, so the loop
  // below would not end.
  if (from.empty()) return std::string(text);
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos)).append(to);
    pos = hit + from.size();
  }
  // Copies what follows the last hit, or the whole text when nothing was found. A hit at the very
  // end leaves pos equal to the size, which substr accepts.
  out.append(text.substr(pos));
  return out;
}

// Length in UTF-16 code units, the unit the long-path limit counts in.
size_t Utf16Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) {
    // UTF-8 continuation bytes look like 10xxxxxx and belong to a character already counted at its
    // lead byte.
    if ((c & 0xC0) == 0x80) continue;
    // A lead byte from 0xF0 up starts a four-byte character, which needs a surrogate pair in
    // UTF-16. So "é" (two bytes) counts 1 and an emoji of four bytes counts 2.
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

// Folder part of a path text (before the last "/"), "" when there is none.
std::string FolderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// Counts slashes plus one, so "a/b/c" gives 3 and a trailing slash adds one more. The delete
// functions sort by it in descending order to reach deeper folders before the folders that hold
// them.
int SectionCount(std::string_view path) { return static_cast<int>(std::count(path.begin(), path.end(), '/')) + 1; }

// A link to a folder answers false, so callers treat the link as a single entry and never walk or
// delete what it points to. An error while asking about the directory type also reads as false.
bool IsPlainDirectory(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_directory(ec) && !e.is_symlink(ec);
}

// Substring test. An absent list matches nothing, so an ignore filter that was not given excludes
// no file.
bool ContainsAny(std::string_view text, const XOptStringList& list) {
  if (!list) return false;
  return std::any_of(list->begin(), list->end(), [&](const std::string& s) { return text.find(s) != text.npos; });
}
// An empty list is satisfied by every text, unlike EqualsAny, which an empty list never satisfies.
// This decides what a given but empty target filter means in FolderCopy.
bool ContainsAll(std::string_view text, const XStringList& list) {
  return std::all_of(list.begin(), list.end(), [&](const std::string& s) { return text.find(s) != text.npos; });
}
bool EqualsAny(std::string_view text, const XStringList& list) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// Deletes a file even when it is read-only (its attributes are reset first).
// A link is removed itself: its target, possibly outside the folder, is never touched.
void ResetAndRemove(const fs::path& p) {
  std::error_code ec;
  // Changing permissions follows links and would alter the target, so only entries that are not
  // links get the owner read and write bits added. Errors here are dropped, because the removal
  // below reports the failure that matters.
  if (!fs::is_symlink(fs::symlink_status(p, ec))) {
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  }
  // This overload throws, which lets each caller log the failure for this one entry and go on with
  // the next.
  fs::remove(p);
}

}  // namespace

std::string XFileUtil::GetDataPath() { return engine::Application::dataPath(); }

// ---------------------------------------------------------------------------------------------
// Path texts

bool XFileUtil::PathHavDirSeparator(std::string_view path) {
  // On Linux the platform's own separator is "/" too, so only "/" counts.
  return !path.empty() && path.back() == '/';
}

// Adds a slash only when the last one is missing, so repeated calls change nothing. An empty path
// becomes "/".
std::string XFileUtil::PathAddDirSeparator(std::string_view path) {
  std::string s(path);
  if (!PathHavDirSeparator(path)) s.push_back('/');
  return s;
}

// Removes one trailing slash at most: "a//" becomes "a/".
std::string XFileUtil::PathDelDirSeparator(std::string_view path) {
  if (PathHavDirSeparator(path)) path.remove_suffix(1);
  return std::string(path);
}

std::string XFileUtil::PathConcat(std::string_view path, std::string_view next) {
  return PathAddDirSeparator(path).append(next);
}

std::optional<std::string> XFileUtil::PathDelFileExt(std::string_view path) {
  if (path.empty()) return std::nullopt;
  const size_t dot = path.rfind('.');
  // The dot must not be the first character, so ".cfg" comes back whole while "a.cfg" becomes "a".
  if (dot != std::string_view::npos && dot >= 1) return std::string(path.substr(0, dot));
  return std::string(path);
}

// The folder part keeps its slash: "a/b/c.txt" gives "a/b/" and "c.txt". With no slash, or only a
// leading one as in "/c.txt", the folder is empty and the file gets the full text. fullPath must
// not view bundlePath, which is overwritten before the file part is read.
void XFileUtil::PathToFolderAndFile(std::string_view fullPath, std::string& bundlePath, std::string& assetPath) {
  const size_t slash = fullPath.rfind('/');
  if (slash == std::string_view::npos || slash == 0) {
    bundlePath.clear();
    assetPath = std::string(fullPath);
    return;
  }
  bundlePath = std::string(fullPath.substr(0, slash + 1));
  assetPath = std::string(fullPath.substr(slash + 1));
}

std::string XFileUtil::PathFixLongPath(std::string_view inPath) {
  static constexpr std::string_view kPrefix = "\\\\?\\";
  // Lengths up to 254 units pass unchanged; from 255 the prefix is added. Testing for an existing
  // prefix keeps a second call from adding it twice.
  if (inPath.empty() || Utf16Length(inPath) < 255 || inPath.starts_with(kPrefix)) return std::string(inPath);
  return std::string(kPrefix).append(inPath);
}

std::string XFileUtil::PathGetLastSplit(std::string_view path, char c) {
  if (path.empty()) return std::string(path);
  const size_t at = path.rfind(c);
  // When c is absent, the whole path is the last piece. When c is the final character, the result
  // is empty, since substr may start at the end.
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

// Drops sections from the front: "a/b/c" with 1 gives "b/c". A leading slash counts as an empty
// section, so "/a/b" with 1 gives "a/b".
std::string XFileUtil::PathDelFirstDirSection(std::string_view path, int delCnt) {
  if (path.empty()) return std::string(path);
  std::string s = Slashed(path);
  for (int i = 0; i < delCnt; ++i) {
    s = PathDelDirSeparator(s);
    const size_t slash = s.find('/');
    // The last remaining section is never removed, however large delCnt is.
    if (slash == std::string::npos) break;
    s.erase(0, slash + 1);
  }
  return s;
}

// Drops sections from the end and leaves the slash before them: "a/b/c" with 1 gives "a/b/", or
// "a/b" when bDelDirSeparator is set.
std::string XFileUtil::PathDelLastDirSection(std::string_view path, int delCnt, bool bDelDirSeparator) {
  if (path.empty()) return std::string(path);
  std::string s = Slashed(path);
  for (int i = 0; i < delCnt; ++i) {
    // The slash left by the previous round must go first, or rfind would find it again and the
    // round would remove nothing.
    s = PathDelDirSeparator(s);
    const size_t slash = s.rfind('/');
    if (slash == std::string::npos) break;
    s.erase(slash + 1);
  }
  if (bDelDirSeparator) s = PathDelDirSeparator(s);
  return s;
}

// Collects sections from the end, putting each in front of the earlier ones: "a/b/c" with 2 takes
// "c", then "b", and returns "b/c". A section is taken only if a slash stands before it.
std::string XFileUtil::PathGetLastDirSection(std::string_view path, int getCnt) {
  std::string work = Slashed(path);
  std::string result;
  int taken = 0;
  for (int i = 0; i < getCnt; ++i) {
    work = PathDelDirSeparator(work);
    const size_t slash = work.rfind('/');
    if (slash == std::string::npos) break;
    std::string section = work.substr(slash + 1);
    result = taken > 0 ? section + "/" + result : section;
    ++taken;
    work.erase(slash);
  }
  // When nothing was taken, the caller's text is returned as it came, with its backslashes still
  // in place.
  return taken > 0 ? result : std::string(path);
}

std::string XFileUtil::PathGetFirstDirSection(std::string_view path, int getCnt) {
  std::string work = Slashed(path);
  // Leading slashes are skipped so that they do not count as empty sections: "/a/b/c" with 2 gives
  // "a/b". A path made only of slashes becomes empty here.
  work.erase(0, work.find_first_not_of('/') == std::string::npos ? work.size() : work.find_first_not_of('/'));
  std::string result;
  int taken = 0;
  for (int i = 0; i < getCnt; ++i) {
    const size_t slash = work.find('/');
    // A section is taken only when a slash follows it, so the last piece of "a/b" is not
    // collected.
    if (slash == std::string::npos) break;
    if (taken > 0) result.push_back('/');
    result.append(work, 0, slash);
    ++taken;
    work.erase(0, slash + 1);
  }
  return taken > 0 ? result : std::string(path);
}

std::string XFileUtil::ConvertAssetPath(std::string_view assetPath) {
  if (!XString::StringStartWith(assetPath, "Assets", true)) return std::string(assetPath);
  return ReplaceAll(assetPath, "Assets", GetDataPath());
}

// Splits at the dots, so "1.2.3" gives {1, 2, 3}. The result is all or nothing: one piece that
// does not parse empties the whole list, and an empty input gives an empty list without a log
// entry.
std::vector<int32_t> XFileUtil::VersionStrToInts(std::string_view verStr) {
  std::vector<int32_t> out;
  if (verStr.empty()) return out;
  size_t pos = 0;
  while (true) {
    const size_t dot = verStr.find('.', pos);
    const std::string_view piece = verStr.substr(pos, dot == std::string_view::npos ? verStr.npos : dot - pos);
    const auto value = XNumberText::ParseInt32(piece);
    if (!value) {
      XLog::LogError("VersionStrToInts | ", "Input string was not in a correct format: '", piece, "'", " | ",
                     verStr);
      return {};
    }
    out.push_back(*value);
    if (dot == std::string_view::npos) break;
    // After a trailing dot, pos equals the size. The next round then parses an empty piece instead
    // of reading past the end.
    pos = dot + 1;
  }
  return out;
}

// Only the last dot counts: "a.tar.gz" gives ".gz". A name ending in a dot has no extension, so
// "a." gives an empty text.
std::string XFileUtil::FileNameExt(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == fileName.size()) return {};
  return std::string(fileName.substr(dot));
}

// Cuts at the last dot, so "a.tar.gz" gives "a.tar" and "a." gives "a".
std::string XFileUtil::FileNameTitle(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return std::string(fileName);
  return std::string(fileName.substr(0, dot));
}

// Matching is case-sensitive and covers the whole name. For "a.b.txt" against "*.txt", the first
// dot matches but "b" fails against "t". The star then takes one more character at a time until
// the second dot lets the rest match.
bool XFileUtil::WildcardMatch(std::string_view name, std::string_view filter) {
  if (filter == "*.*" || filter == "*") return true;
  // Iterative glob with one back-track point: linear in practice, no recursion on outside input.
  size_t n = 0, f = 0, starF = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (f < filter.size() && (filter[f] == '?' || filter[f] == name[n])) {
      ++n;
      ++f;
    } else if (f < filter.size() && filter[f] == '*') {
      // Remembers the star and first lets it match nothing; starN marks where its run ends so far.
      starF = f++;
      starN = n;
    } else if (starF != std::string_view::npos) {
      // On a mismatch the latest star swallows one more character, and the filter resumes just
      // after that star.
      f = starF + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (f < filter.size() && filter[f] == '*') ++f;
  // The name is used up here, so a match needs the filter used up too, apart from trailing stars,
  // which can match nothing.
  return f == filter.size();
}

// ---------------------------------------------------------------------------------------------
// Queries

bool XFileUtil::DirectoryExists(const std::string& path) { return !path.empty() && fs::is_directory(path); }

// False for folders, and true for a link whose target is a regular file, because the check follows
// links.
bool XFileUtil::FileExists(const std::string& filePath, bool bAssetPath) {
  const std::string p = bAssetPath ? ConvertAssetPath(filePath) : filePath;
  return !p.empty() && fs::is_regular_file(p);
}

// Returns 0 for a missing file as well as an empty one; a caller that must tell them apart has to
// ask FileExists.
int64_t XFileUtil::GetFileSize(const std::string& filePath) {
  if (!FileExists(filePath)) return 0;
  return static_cast<int64_t>(fs::file_size(filePath));
}

XStringList XFileUtil::FileFind(const std::string& path, std::string_view filter, int searchOp) {
  if (!DirectoryExists(path)) return StringListEmpty;
  XStringList out;
  // Results are built from the caller's own path text plus the relative part, so they keep the
  // prefix that was passed in.
  const std::string root = PathAddDirSeparator(path);
  auto consider = [&](const fs::directory_entry& e, const std::string& text) {
    std::error_code ec;
    // The filter sees only the file name, not its folders. With the error code overload, an entry
    // that vanishes or cannot be examined is skipped instead of ending the search.
    if (e.is_regular_file(ec) && WildcardMatch(e.path().filename().string(), filter)) out.push_back(text);
  };
  if (searchOp == 1) {
    // The default iterator does not descend into linked folders, so a link cycle cannot trap the
    // search.
    for (const auto& e : fs::recursive_directory_iterator(path)) {
      consider(e, root + e.path().lexically_relative(path).generic_string());
    }
  } else {
    for (const auto& e : fs::directory_iterator(path)) consider(e, root + e.path().filename().string());
  }
  return out;
}

XStringList XFileUtil::DirectoryTopFileList(const std::string& dirPath, bool bSortByName) {
  const std::string dir = PathDelDirSeparator(dirPath);
  if (!DirectoryExists(dir)) return StringListEmpty;
  XStringList out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::error_code ec;
    if (e.is_regular_file(ec)) out.push_back(dir + "/" + e.path().filename().string());
  }
  // Without sorting, the order is whatever the directory iteration yields and must not be relied
  // on.
  if (bSortByName) {
    // Ordinal, case-insensitive order; equal folds fall back to the ordinal order.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
      const std::string la = XString::ToLowerAscii(a), lb = XString::ToLowerAscii(b);
      return la != lb ? la < lb : a < b;
    });
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Creating, copying, moving

void XFileUtil::DirectoryCreate(std::string_view dirPath) {
  if (dirPath.empty()) return;
  const std::string path(dirPath);
  if (fs::is_directory(path)) return;
  std::string built;
  size_t pos = 0;
  while (pos <= path.size()) {
    const size_t slash = path.find('/', pos);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    // Grows the path one level at a time with its slash: "a/b" checks "a/" and then "a/b/". An
    // absolute path starts with "/", which already exists.
    built.append(path, pos, end - pos).push_back('/');
    // If a regular file occupies this name, the creation throws and the deeper levels are not
    // attempted.
    if (!fs::is_directory(built)) fs::create_directory(built);
    if (slash == std::string::npos) break;
    pos = slash + 1;
    if (pos == path.size()) break;
  }
}

// Creates the destination's folders first. The result is never false: failures leave as
// exceptions.
bool XFileUtil::FileCopy(const std::string& srcPath, const std::string& destPath, bool bOverWrite,
                         bool bUseAssetPath) {
  std::string src = srcPath, dest = destPath;
  if (bUseAssetPath) {
    src = ConvertAssetPath(src);
    dest = ConvertAssetPath(dest);
  }
  DirectoryCreate(FolderOf(dest));
  // Without bOverWrite, an existing destination makes copy_file throw; the file is not silently
  // kept.
  fs::copy_file(src, dest, bOverWrite ? fs::copy_options::overwrite_existing : fs::copy_options::none);
  return true;
}

int32_t XFileUtil::FilesCopyFromCollect(const XStringList& files, std::string_view srcDirPath,
                                        std::string_view destDirPath) {
  const std::string src = PathAddDirSeparator(srcDirPath), dest = PathAddDirSeparator(destDirPath);
  // Each file's destination is its own path with the source folder text replaced. A failing copy
  // throws out of the loop, so the returned count means that every file in the list was copied.
  for (const auto& f : files) FileCopy(f, ReplaceAll(f, src, dest), true, false);
  return static_cast<int32_t>(files.size());
}

bool XFileUtil::FolderCopy(const std::string& srcPath, const std::string& destPath, bool bClearDest,
                           const XOptStringList& ignoreExt, const XOptStringList& targetExt,
                           const XOptStringList& ignoreFileTitle, const XOptStringList& targetFileTitle,
                           const XOptStringList& ignoreFolder, const XOptStringList& targetFolder) {
  if (!DirectoryExists(srcPath)) return false;
  // This also removes the ".meta" file beside the destination folder, because the top is not
  // excepted.
  if (bClearDest) DirectoryDelete(destPath, false);
  DirectoryCreate(destPath);

  const std::string srcRoot = PathAddDirSeparator(srcPath);
  const std::string destRoot = PathAddDirSeparator(destPath);
  const size_t n = srcPath.size();
  // Turns a source path into its destination by cutting off the length of srcPath, so p must start
  // with srcPath as it was passed in.
  auto destOf = [&](const std::string& p) { return destRoot + p.substr(std::min(n, p.size())); };

  XStringList folders;
  for (const auto& e : fs::recursive_directory_iterator(srcPath)) {
    if (IsPlainDirectory(e)) folders.push_back(srcRoot + e.path().lexically_relative(srcPath).generic_string());
  }
  XStringList copyList;
  auto filesIn = [](const std::string& folder, XStringList& into) {
    bool any = false;
    for (const auto& e : fs::directory_iterator(folder)) {
      std::error_code ec;
      if (e.is_regular_file(ec)) {
        into.push_back(PathAddDirSeparator(folder) + e.path().filename().string());
        any = true;
      }
    }
    return any;
  };
  for (const auto& folder : folders) {
    // A folder with no regular files directly in it is created here, whatever the filters say.
    // Other folders appear only when FileCopy places a file that passed the filters.
    if (!filesIn(folder, copyList)) DirectoryCreate(destOf(folder));
  }
  filesIn(srcPath, copyList);

  // The list is complete before the first copy, so files written now cannot join it. Folder and
  // title filters look for substrings, while extensions must be equal, dot included. The folder
  // text is the full source path, so words in srcPath itself count too.
  for (const auto& file : copyList) {
    const std::string name = PathGetLastSplit(file, '/');
    const std::string ext = FileNameExt(name), title = FileNameTitle(name), folder = FolderOf(file);
    if (ContainsAny(folder, ignoreFolder)) continue;
    if (targetFolder && !ContainsAll(folder, *targetFolder)) continue;
    if (ignoreExt && EqualsAny(ext, *ignoreExt)) continue;
    // A given but empty targetExt lets no file through, whereas an empty targetFolder or
    // targetFileTitle excludes nothing.
    if (targetExt && !EqualsAny(ext, *targetExt)) continue;
    if (ContainsAny(title, ignoreFileTitle)) continue;
    if (targetFileTitle && !ContainsAll(title, *targetFileTitle)) continue;
    FileCopy(file, destOf(file), true, false);
  }
  return true;
}

bool XFileUtil::DirectoryMove(const std::string& s1, const std::string& s2) {
  if (s1.empty() || s2.empty() || !DirectoryExists(s1)) return false;
  std::error_code ec;
  // The check is needed because a POSIX rename may silently replace an existing empty folder.
  if (fs::exists(s2, ec)) {
    XLog::LogError("DirectoryMove | ", "Cannot move to '", s2, "': it already exists.");
    return false;
  }
  fs::rename(s1, s2, ec);
  if (ec) {
    XLog::LogError("DirectoryMove | ", ec.message());
    return false;
  }
  return true;
}

bool XFileUtil::FileMove(const std::string& s1, const std::string& s2) {
  if (!FileExists(s1)) return false;
  const std::string folder = FolderOf(s2);
  if (!folder.empty() && !fs::is_directory(folder)) DirectoryCreate(folder);
  // Clears the destination together with its ".meta" file. The source's own ".meta" is not moved.
  FileDelete(s2, true, false);
  std::error_code ec;
  fs::rename(s1, s2, ec);
  if (ec == std::errc::cross_device_link) {  // another volume: copy, then remove the source
    fs::copy_file(s1, s2, fs::copy_options::overwrite_existing);
    // Reached only after a complete copy, since copy_file throws on failure; the source therefore
    // survives a failed copy.
    fs::remove(s1);
  } else if (ec) {
    throw fs::filesystem_error("FileMove", s1, s2, ec);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Deleting

void XFileUtil::FileDelete(const std::string& filePath, bool bWithMeta, bool bAssetPath) {
  const std::string p = bAssetPath ? ConvertAssetPath(filePath) : filePath;
  auto removeFile = [](const std::string& f) {
    if (f.empty()) return;
    // Asks about the entry itself and not a link's target, so a dangling link is still found and
    // removed. Folders are left alone.
    const auto st = fs::symlink_status(f);
    if (fs::exists(st) && !fs::is_directory(st)) fs::remove(f);
  };
  removeFile(p);
  if (bWithMeta) removeFile(p + ".meta");
}

void XFileUtil::DirectoryDelete(std::string_view dirPath, bool bExceptTop) {
  if (dirPath.empty()) return;
  const std::string dir = PathDelDirSeparator(dirPath);
  try {
    // A link to a folder fails this test, so the contents behind it are not deleted.
    if (fs::is_directory(fs::symlink_status(dir))) {
      fs::remove_all(dir);
      if (bExceptTop) {
        // The top folder is kept by removing it with its contents and creating it anew, so it does
        // not keep its former permissions.
        fs::create_directory(dir);
        return;
      }
    }
    // Also runs when the folder was already gone, which clears a leftover ".meta" file.
    if (!bExceptTop) FileDelete(dir + ".meta", true, false);
  } catch (const std::exception& e) {
    XLog::LogError("DirectoryDelete ", e.what(), XLog::StackText(""));
  }
}

// Goes file by file where DirectoryDelete removes the tree in one call. A file that cannot be
// removed is logged and the others are still tried.
void XFileUtil::DirectoryTryDelete(std::string_view dirPath, bool bExceptTop) {
  const std::string dir = PathDelDirSeparator(dirPath);
  if (dir.empty() || !fs::is_directory(fs::symlink_status(dir))) return;
  try {
    XStringList files, folders;
    // The tree is listed in full before anything is deleted, so the walk never runs over a tree
    // that is changing.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      const std::string text = dir + "/" + e.path().lexically_relative(dir).generic_string();
      if (IsPlainDirectory(e)) folders.push_back(text);
      else files.push_back(text);
    }
    for (const auto& f : files) {
      try {
        ResetAndRemove(f);
      } catch (const std::exception& e) {
        XLog::LogWarning(e.what(), " | ", f);
      }
    }
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return SectionCount(a) > SectionCount(b); });
    for (const auto& f : folders) {
      // Unlike the file loop, a failure here goes to the outer handler, which ends the remaining
      // folder deletions with one warning.
      if (fs::exists(fs::symlink_status(f))) fs::remove_all(f);
    }
    if (!bExceptTop) {
      fs::remove_all(dir);
      FileDelete(dir + ".meta", true, false);
    }
  } catch (const std::exception& e) {
    XLog::LogWarning(e.what(), " | ", dir);
  }
}

void XFileUtil::DirectoryCustomDelete(const std::string& rootPath, bool ignoreTopFiles,
                                      const XOptStringList& ignoreFilenames, const XOptStringList& ignoreSubDirs,
                                      bool ignoreCase) {
  if (rootPath.empty() || !DirectoryExists(rootPath)) return;
  const std::string root = PathAddDirSeparator(rootPath);
  // Applied to the kept lists and to the names found on disk alike, so both sides of each
  // comparison are in the same form.
  auto fold = [&](std::string s) { return ignoreCase ? XString::ToLowerAscii(s) : s; };

  XStringList keptNames, keptFolders, keptParents;
  if (ignoreFilenames) {
    for (const auto& name : *ignoreFilenames) keptNames.push_back(fold(name));
  }
  if (ignoreSubDirs) {
    // The closing slash makes a prefix test stop at whole sections: "cfg/" protects "cfg/x/" but
    // not "cfg2/".
    for (const auto& sub : *ignoreSubDirs) keptFolders.push_back(fold(PathAddDirSeparator(sub)));
  }
  // Records the folders above each kept one. For "a/b/c/" these are "a/" and "a/b/"; the full path
  // is already in keptFolders and is not added again. Such parents cannot be removed whole without
  // losing the kept folder.
  for (const auto& kept : keptFolders) {
    if (SectionCount(PathDelDirSeparator(kept)) < 2) continue;
    std::string prefix;
    size_t pos = 0;
    while (pos < kept.size()) {
      const size_t slash = kept.find('/', pos);
      if (slash == std::string::npos || slash == pos) break;  // up to the first empty piece
      prefix = kept.substr(0, slash + 1);
      if (!EqualsAny(prefix, keptFolders) && !EqualsAny(prefix, keptParents)) keptParents.push_back(prefix);
      pos = slash + 1;
    }
  }
  auto isKeptName = [&](const fs::path& file) { return EqualsAny(fold(file.filename().string()), keptNames); };

  try {
    XStringList folders;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (IsPlainDirectory(e)) folders.push_back(root + e.path().lexically_relative(root).generic_string());
    }
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return SectionCount(a) > SectionCount(b); });
    for (const auto& folder : folders) {
      const std::string rel = fold(folder.substr(root.size()) + "/");
      // Everything below a kept folder is kept as well, because its relative path begins with the
      // kept one.
      const bool kept = std::any_of(keptFolders.begin(), keptFolders.end(),
                                    [&](const std::string& k) { return XString::StringStartWith(rel, k, true); });
      if (kept) {
        XLog::LogWarning("ignore delete | ", folder);
      } else if (EqualsAny(rel, keptParents)) {
        for (const auto& e : fs::directory_iterator(folder)) {
          // In a parent of a kept folder only direct files and links are removed. Its subfolders
          // have their own turn in the outer loop.
          if (IsPlainDirectory(e) || isKeptName(e.path())) continue;
          try {
            ResetAndRemove(e.path());
          } catch (const std::exception& ex) {
            XLog::LogWarning("error | ", ex.what(), " | ", e.path().string());
          }
        }
      } else if (fs::exists(fs::symlink_status(folder))) {
        // The folder goes with everything in it; ignoreFilenames is consulted only for files
        // directly in the root or in a kept folder's parent.
        fs::remove_all(folder);
      }
    }
    if (!ignoreTopFiles) {
      for (const auto& e : fs::directory_iterator(root)) {
        // Folders in the root were already handled above, so only files and links remain to be
        // removed here.
        if (IsPlainDirectory(e) || isKeptName(e.path())) continue;
        try {
          ResetAndRemove(e.path());
        } catch (const std::exception& ex) {
          XLog::LogWarning(ex.what(), " | ", e.path().string());
        }
      }
    }
  } catch (const std::exception& e) {
    XLog::LogWarning(e.what(), " | ", root);
  }
}

#pragma once
// XFileUtil: path texts and the file system. Stateless apart from two static fields; safe on any
// thread except the operations that convert asset paths (they read the engine's data path).
//
// The path-text functions are pure text and keep the client's forms ("\" turned into "/" where
// they say so, the Windows long-path prefix). Real paths on Linux are another matter: "\" is an
// ordinary file-name character there, so the file-system operations never rewrite it, and no
// long-path prefix is ever applied to a path that is opened.
//
// Whole-file writers replace a file atomically (temporary file in the same folder, flushed, then
// renamed over the old one), so a crash or a full disk leaves the old file as it was.
//
// Failures: the queries, DirectoryCreate, FileCopy, FolderCopy, FileMove and FileDelete throw
// std::filesystem::filesystem_error to their caller; everything else logs and answers false,
// nothing or an empty result.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Texture.h"
#include "foundation/XKeyValueList.h"

namespace engine {
class RenderTexture;
class Texture2D;
}  // namespace engine

using XStringList = std::vector<std::string>;
// A filter list that may be absent: an absent list imposes nothing, a given empty one may.
using XOptStringList = std::optional<XStringList>;

class XFileUtil {
 public:
  // Cap of whole-file reads (bytes): a longer file is not read.
  static std::atomic<int32_t> XFILE_READ_BYTES_LIMIT;
  // The empty result of DirectoryTopFileList and FileFind (results are returned by value, so a
  // caller can never change it).
  static const XStringList StringListEmpty;

  // The engine's data path, the folder that the asset root "Assets" stands for.
  static std::string GetDataPath();

  // ---- Path texts (no file-system access) ----
  static bool PathHavDirSeparator(std::string_view path);
  static std::string PathAddDirSeparator(std::string_view path);
  static std::string PathDelDirSeparator(std::string_view path);
  static std::string PathConcat(std::string_view path, std::string_view next);
  // Null (nullopt) for an empty path.
  static std::optional<std::string> PathDelFileExt(std::string_view path);
  static void PathToFolderAndFile(std::string_view fullPath, std::string& bundlePath, std::string& assetPath);
  static std::string PathFixLongPath(std::string_view inPath);
  static std::string PathGetLastSplit(std::string_view path, char c);
  static std::string PathDelFirstDirSection(std::string_view path, int delCnt);
  static std::string PathDelLastDirSection(std::string_view path, int delCnt, bool bDelDirSeparator);
  static std::string PathGetFirstDirSection(std::string_view path, int getCnt);
  static std::string PathGetLastDirSection(std::string_view path, int getCnt);
  static std::string ConvertAssetPath(std::string_view assetPath);
  static std::vector<int32_t> VersionStrToInts(std::string_view verStr);

  // Extension of a file name with its dot ("" when none), and the name without it.
  static std::string FileNameExt(std::string_view fileName);
  static std::string FileNameTitle(std::string_view fileName);
  // Wildcard match of a file name: "*" any run, "?" one character; "*.*" matches every name.
  static bool WildcardMatch(std::string_view name, std::string_view filter);

  // ---- Queries ----
  static bool DirectoryExists(const std::string& path);
  static bool FileExists(const std::string& filePath, bool bAssetPath = false);
  static int64_t GetFileSize(const std::string& filePath);
  // searchOp 0: the folder only; 1: all folders below it too.
  static XStringList FileFind(const std::string& path, std::string_view filter, int searchOp);
  static XStringList DirectoryTopFileList(const std::string& dirPath, bool bSortByName);

  // ---- Creating, copying, moving ----
  static void DirectoryCreate(std::string_view dirPath);
  static bool FileCopy(const std::string& srcPath, const std::string& destPath, bool bOverWrite,
                       bool bUseAssetPath = false);
  static int32_t FilesCopyFromCollect(const XStringList& files, std::string_view srcDirPath,
                                      std::string_view destDirPath);
  static bool FolderCopy(const std::string& srcPath, const std::string& destPath, bool bClearDest,
                         const XOptStringList& ignoreExt = std::nullopt,
                         const XOptStringList& targetExt = std::nullopt,
                         const XOptStringList& ignoreFileTitle = std::nullopt,
                         const XOptStringList& targetFileTitle = std::nullopt,
                         const XOptStringList& ignoreFolder = std::nullopt,
                         const XOptStringList& targetFolder = std::nullopt);
  static bool DirectoryMove(const std::string& s1, const std::string& s2);
  static bool FileMove(const std::string& s1, const std::string& s2);

  // ---- Deleting ----
  static void FileDelete(const std::string& filePath, bool bWithMeta, bool bAssetPath = false);
  static void DirectoryDelete(std::string_view dirPath, bool bExceptTop);
  static void DirectoryTryDelete(std::string_view dirPath, bool bExceptTop);
  static void DirectoryCustomDelete(const std::string& rootPath, bool ignoreTopFiles,
                                    const XOptStringList& ignoreFilenames, const XOptStringList& ignoreSubDirs,
                                    bool ignoreCase);

  // ---- Collecting ----
  using FileDict = XKeyValueList<std::string, std::string>;
  static int32_t FileCollect(XStringList& fileList, FileDict& fileDict, const std::string& path, bool bList,
                             const XOptStringList& ignoreExt = std::nullopt,
                             const XOptStringList& ignoreFolder = std::nullopt,
                             const XOptStringList& targetExt = std::nullopt,
                             const XOptStringList& targetFolder = std::nullopt,
                             const XOptStringList& ignoreFileTitle = std::nullopt,
                             const XOptStringList& targetFileTitle = std::nullopt,
                             const XOptStringList& likeFolder = std::nullopt);
  static int32_t FileCollectList(XStringList& fileList, const std::string& path,
                                 const XOptStringList& ignoreExt = std::nullopt,
                                 const XOptStringList& ignoreFolder = std::nullopt,
                                 const XOptStringList& targetExt = std::nullopt,
                                 const XOptStringList& targetFolder = std::nullopt,
                                 const XOptStringList& ignoreFileTitle = std::nullopt,
                                 const XOptStringList& targetFileTitle = std::nullopt,
                                 const XOptStringList& likeFolder = std::nullopt);
  static int32_t FileCollectDict(FileDict& fileDict, const std::string& path,
                                 const XOptStringList& ignoreExt = std::nullopt,
                                 const XOptStringList& ignoreFolder = std::nullopt,
                                 const XOptStringList& targetExt = std::nullopt,
                                 const XOptStringList& targetFolder = std::nullopt,
                                 const XOptStringList& ignoreFileTitle = std::nullopt,
                                 const XOptStringList& targetFileTitle = std::nullopt,
                                 const XOptStringList& likeFolder = std::nullopt);

  // ---- Count caps and oldest files ----
  static bool DirTryDeleteTopDirByCountLimit(std::string_view dirPath, int cntMax);
  static bool DirTryDeleteTopFileByCountLimit(std::string_view dirPath, int cntMax, std::string_view targetExt,
                                              std::string_view nameLike);
  // Null when nothing matched (or findCnt <= 0, or no such folder).
  static std::optional<XStringList> DirTryFindTopFiles(std::string_view dirPath, int findCnt,
                                                       std::string_view targetExt, std::string_view nameLike);

  // ---- Whole-file text and bytes ----
  static bool FileWriteText(const std::string& filepath, std::string_view contents, bool bBom);
  static bool FileAppendText(const std::string& filepath, std::string_view contents, bool bBom);
  // Appends contents as UTF-16 little-endian text, with its byte-order mark when the file is new
  // or empty.
  static bool FileAppendUnicode(const std::string& filepath, std::string_view contents);
  static bool FileWriteUnicode(const std::string& filepath, std::string_view contents);
  static bool FileWriteBytes(const std::string& filepath, std::span<const uint8_t> bytes);
  // UTF-8, or UTF-16 / UTF-32 when a byte-order mark says so; "" for a missing file or one longer
  // than XFILE_READ_BYTES_LIMIT (checked before anything is allocated).
  static std::string FileReadText(const std::string& filepath);
  // Text of raw file bytes (the mark decides the encoding, as FileReadText).
  static std::string DecodeText(std::string_view bytes);

  static bool FileReadBundleManifest(std::optional<std::string>& assetFileHash, const std::string& filePath);

  // ---- Pictures (main thread) ----
  // Encodes the texture as PNG and writes it with FileWriteBytes; the result is the write's.
  static bool SaveTexture2DToPNG(const engine::Texture2D* tex, const std::string& filePath);
  // Reads a rectangle of the render target into a new texture of texFormat and saves it as PNG:
  // cutCenterWidth x cutCenterHeight (each the full size when not above 0) centred across the
  // width and starting bottomCanvasHeight from the bottom. The result is the write's.
  static bool SaveRenderTextureToPNG(engine::RenderTexture* rt, const std::string& filePath,
                                     engine::TextureFormat texFormat, int cutCenterWidth, int cutCenterHeight,
                                     int topCanvasHeight, int bottomCanvasHeight);

  // Writes `bytes` to a temporary file beside `path` (named path + ".tmp<pid>_<six characters>"),
  // flushes it to disk and renames it over `path`. On failure the old file is untouched, the
  // temporary file removed and `error` set.
  static bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error);
};

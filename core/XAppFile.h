#pragma once
// XAppFile: the client's one set of file rules for paths that may lie inside the Android
// application package ("jar:file://...!/assets/..." paths, read through the native helper
// library) or on disk. The resource utility gives them to the scripts; the HTTP uploads, the pak
// code and the head-image cache use them too, so every layer reads a file the same way.
//
// Main thread or any thread: nothing here keeps state.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}

class XAppFile {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // For a path beginning with "jar": its asset path inside the package (from its first
  // "/assets/" on, without the slash in front), or the path itself when it holds no "/assets/".
  // None for any other path.
  static std::optional<std::string> IsAndroidApkFile(const std::string& filePath);
  // The text from the first "/assets/" on without its leading "/"; the path unchanged without one.
  static std::string ConvertToAndroidAAssetPath(const std::string& strApkJarPath);
  // Package paths through the native helper library, others on disk. Never throws.
  static bool IsFileExistInApp(const std::string& filePath);
  // The file's length; 0 with "file lost in app |" for a missing file on disk.
  static std::int64_t GetFileLength(const std::string& filePath);
  // The whole file, or none. readBytesMax: negative for the general read limit
  // (XFileUtil::XFILE_READ_BYTES_LIMIT), 0 for none. The limit bounds the bytes actually read
  // as well as the size seen before reading, so a file that grows meanwhile is still refused.
  static std::optional<Bytes> LoadBytesFile(const std::string& filePath, std::int32_t readBytesMax);
  // LoadBytesFile(filePath, -1) as UTF-8 text.
  static std::optional<std::string> LoadTextFile(const std::string& filePath);
  // Copies a package or disk file to a local file; false with "no file |" when nothing was read.
  static bool CopyFromAppToLocal(const std::string& appFilePath, const std::string& localFilePath);
  // A texture named after the file, decoded from its bytes (24-bit RGB for ".jpg"/".jpeg", 32-bit
  // ARGB otherwise); null for an empty path, unreadable bytes, or bytes that do not decode
  // ("LoadFileTo Texture2D failed | {0}").
  static std::shared_ptr<engine::Texture2D> LoadFileToTexture2D(const std::string& strImgPath,
                                                                std::int32_t readBytesMax);
};

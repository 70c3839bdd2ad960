#pragma once
// The phone's gallery and camera-roll plug-in: permissions, the settings page, image pickers,
// saves into an album and image loading. Pickers and saves answer later, on the main thread
// (through PlatformMessages); every such call returns the permission status at once.
//
// GalleryPluginStandIn is the Linux stand-in: the permission of each kind is a setting (granted
// unless told), a request answers what the user would (a setting too), a picker answers the
// next queued pick (a cancel when none is queued) and only while read permission is granted;
// saves copy into <album root>/<album>/<file name> and only while write permission is granted;
// images load from disk through the engine's decoder.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}

namespace zplatform {

enum class GalleryPermission { Denied = 0, Granted = 1, ShouldAsk = 2 };
enum class GalleryPermissionKind { Read = 0, Write = 1 };

class GalleryPlugin {
 public:
  using PickCallback = std::function<void(std::optional<std::string> path)>;
  using PicksCallback = std::function<void(std::optional<std::vector<std::string>> paths)>;
  using SaveCallback = std::function<void(bool success, std::string path)>;

  virtual ~GalleryPlugin() = default;
  virtual GalleryPermission CheckPermission(GalleryPermissionKind kind) = 0;
  virtual GalleryPermission RequestPermission(GalleryPermissionKind kind) = 0;
  virtual bool CanOpenSettings() = 0;
  virtual void OpenSettings() = 0;
  virtual GalleryPermission GetImageFromGallery(PickCallback callback, const std::string& title,
                                                const std::string& mime) = 0;
  virtual GalleryPermission GetImagesFromGallery(PicksCallback callback, const std::string& title,
                                                 const std::string& mime) = 0;
  virtual GalleryPermission SaveImageToGallery(const std::string& existingPath, const std::string& album,
                                               const std::string& fileName, SaveCallback callback) = 0;
  virtual GalleryPermission SaveImageToGallery(std::span<const std::uint8_t> bytes, const std::string& album,
                                               const std::string& fileName, SaveCallback callback) = 0;
  // Encodes the texture (PNG) and saves it; throws when it cannot be encoded.
  virtual GalleryPermission SaveImageToGallery(const engine::Texture2D& texture, const std::string& album,
                                               const std::string& fileName, SaveCallback callback) = 0;
  virtual GalleryPermission SaveVideoToGallery(const std::string& existingPath, const std::string& album,
                                               const std::string& fileName, SaveCallback callback) = 0;
  virtual GalleryPermission SaveVideoToGallery(std::span<const std::uint8_t> bytes, const std::string& album,
                                               const std::string& fileName, SaveCallback callback) = 0;
  // Throws std::runtime_error when the file is missing or does not decode. maxSize <= 0: no limit.
  virtual std::shared_ptr<engine::Texture2D> LoadImageAtPath(const std::string& path, int maxSize,
                                                             bool markNonReadable, bool generateMipmaps,
                                                             bool linearColorSpace) = 0;

  static GalleryPlugin& Get();
  static void Install(std::shared_ptr<GalleryPlugin> plugin);
};

class GalleryPluginStandIn : public GalleryPlugin {
 public:
  GalleryPermission CheckPermission(GalleryPermissionKind kind) override;
  GalleryPermission RequestPermission(GalleryPermissionKind kind) override;
  bool CanOpenSettings() override { return true; }
  void OpenSettings() override;
  GalleryPermission GetImageFromGallery(PickCallback callback, const std::string& title,
                                        const std::string& mime) override;
  GalleryPermission GetImagesFromGallery(PicksCallback callback, const std::string& title,
                                         const std::string& mime) override;
  GalleryPermission SaveImageToGallery(const std::string& existingPath, const std::string& album,
                                       const std::string& fileName, SaveCallback callback) override;
  GalleryPermission SaveImageToGallery(std::span<const std::uint8_t> bytes, const std::string& album,
                                       const std::string& fileName, SaveCallback callback) override;
  GalleryPermission SaveImageToGallery(const engine::Texture2D& texture, const std::string& album,
                                       const std::string& fileName, SaveCallback callback) override;
  GalleryPermission SaveVideoToGallery(const std::string& existingPath, const std::string& album,
                                       const std::string& fileName, SaveCallback callback) override;
  GalleryPermission SaveVideoToGallery(std::span<const std::uint8_t> bytes, const std::string& album,
                                       const std::string& fileName, SaveCallback callback) override;
  std::shared_ptr<engine::Texture2D> LoadImageAtPath(const std::string& path, int maxSize,
                                                     bool markNonReadable, bool generateMipmaps,
                                                     bool linearColorSpace) override;

  // ---- what the user and the device would do
  void SetPermission(GalleryPermissionKind kind, GalleryPermission status);
  // What the user answers to a request (granted unless told).
  void SetRequestAnswer(GalleryPermissionKind kind, GalleryPermission status);
  void QueuePick(std::optional<std::string> path);
  void QueuePicks(std::optional<std::vector<std::string>> paths);
  // Folder that holds the albums (default: persistent data folder + "/Gallery").
  void SetAlbumRoot(std::string folder);
  std::string AlbumRoot() const;

  int PickersOpened() const;
  int SettingsOpened() const;
  // The last picker's title and MIME filter.
  std::pair<std::string, std::string> LastPickerFilter() const;

  static GalleryPluginStandIn* Current();

 private:
  GalleryPermission Status(GalleryPermissionKind kind) const;
  GalleryPermission SaveBytes(std::vector<std::uint8_t> bytes, const std::string& album,
                              const std::string& fileName, SaveCallback callback);
  GalleryPermission SaveFile(const std::string& existingPath, const std::string& album,
                             const std::string& fileName, SaveCallback callback);

  mutable std::mutex mMutex;
  GalleryPermission mStatus[2] = {GalleryPermission::Granted, GalleryPermission::Granted};
  GalleryPermission mRequestAnswer[2] = {GalleryPermission::Granted, GalleryPermission::Granted};
  std::vector<std::optional<std::string>> mPicks;
  std::vector<std::optional<std::vector<std::string>>> mMultiPicks;
  std::string mAlbumRoot;
  int mPickers = 0;
  int mSettings = 0;
  std::pair<std::string, std::string> mLastFilter;
};

}  // namespace zplatform

#pragma once
// The phone's photo gallery and camera roll for the scripts: permissions, the settings page,
// picking one or several images (as paths or loaded textures), saving images and videos into
// the album named after the product, and loading an image file as a texture. Static, main
// thread only, over the platform's gallery plug-in (zplatform::GalleryPlugin), which answers
// picks and saves later. Every permission status a pick or save returns is also told to the
// game table's "OnPermissionResult" (2 should ask, 1 granted, 0 otherwise).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}

class XNativeGallery {
 public:
  using OnPickPath = std::function<void(std::optional<std::string> path)>;
  using OnPickPaths = std::function<void(std::optional<std::vector<std::string>> paths)>;
  using OnPickTex = std::function<void(std::shared_ptr<engine::Texture2D> texture)>;
  using OnPickTexs =
      std::function<void(std::optional<std::vector<std::shared_ptr<engine::Texture2D>>> textures)>;
  using OnSaved = std::function<void(bool success)>;

  // Throws std::runtime_error when the file cannot be loaded.
  static std::shared_ptr<engine::Texture2D> LoadNativeImgTexture2D(const std::string& path, bool bMipMap);
  static void TryOpenSettings();
  static bool IsPermission_GalleryRead(bool bRequest);
  static bool IsPermission_GalleryWrite(bool bRequest);

  static void Photo_PickTexPath(OnPickPath callBack);
  static void Photo_PickTex2D(OnPickTex callBack);
  static void Photos_PickTexPath(OnPickPaths callBack);
  static void Photos_PickTex2D(OnPickTexs callBack);

  static void Photo_SaveGallery(const std::optional<std::string>& photoPath,
                                const std::optional<std::string>& fileName, OnSaved callBack);
  static void Photo_SaveGallery(const std::shared_ptr<engine::Texture2D>& tex,
                                const std::optional<std::string>& fileName, OnSaved callBack);
  static void Photo_SaveGallery(const std::optional<std::vector<std::uint8_t>>& texBytes,
                                const std::optional<std::string>& fileName, OnSaved callBack);
  static void Video_SaveGallery(const std::optional<std::string>& videoPath,
                                const std::optional<std::string>& fileName, OnSaved callBack);
  static void Video_SaveGallery(const std::optional<std::vector<std::uint8_t>>& videoBytes,
                                const std::optional<std::string>& fileName, OnSaved callBack);

  // "{file time}.jpg": 100-nanosecond intervals since 1601-01-01 UTC, in decimal.
  static std::string DefaultPhotoFileName();

 private:
  static void OnPermissionResult(int result);
  static void Photo_SaveCallBack(bool success, const std::string& path, const OnSaved& callback);
  static void Video_SaveCallBack(bool success, const std::string& path, const OnSaved& callback);
  // The plugin's answer to a save, passed on to the caller's callback.
  static std::function<void(bool, std::string)> PhotoSaved(OnSaved callBack);
  static std::function<void(bool, std::string)> VideoSaved(OnSaved callBack);
  // One save through the plugin: its permission status goes to the scripts; a throw is logged
  // with `what` and `subject` and answered false.
  template <class Save>
  static void SaveThrough(const char* what, const std::string& subject, const OnSaved& callBack, Save save);
};

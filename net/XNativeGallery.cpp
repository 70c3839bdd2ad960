/*
 * Lets the game pick images from the device gallery and save photos and videos to it through
 * GalleryPlugin. Each pick wraps the caller's callback in a lambda that tidies the plugin's
 * answer, turning "nothing picked" into null and, where asked, paths into textures. Each save
 * checks its input, then runs the plugin call inside SaveThrough, which turns an exception into a
 * false answer. The permission status that a pick or save call returns goes to the Lua side
 * through OnPermissionResult, separately from the caller's callback.
 */
#include "net/XNativeGallery.h"

#include <chrono>
#include <exception>

#include "core/XLuaManager.h"
#include "engine/Application.h"
#include "engine/Texture2D.h"
#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XUtility.h"
#include "platform/GalleryPlugin.h"

namespace {

using zplatform::GalleryPermission;
using zplatform::GalleryPermissionKind;
using zplatform::GalleryPlugin;

constexpr const char* kPickTitle = "";
constexpr const char* kImageMime = "image/*";

std::string Album() { return engine::Application::productName(); }

// Cuts at the last "/" or "\", so "a/b.png" gives "b.png" and a name without a separator comes
// back whole.
std::string LastSection(const std::string& path) {
  auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Empty(const std::optional<std::string>& s) { return !s || s->empty(); }

}  // namespace

// Passes 2 and 1 on unchanged and turns every other value into 0, so the Lua function sees just
// these three numbers.
void XNativeGallery::OnPermissionResult(int result) {
  XLuaManager::CallGameTable("OnPermissionResult", {static_cast<int64_t>(result == 2   ? 2
                                                                         : result == 1 ? 1
                                                                                       : 0)});
}

// Names the texture after the file's title, with the symbols filtered. A null texture from the
// plugin is returned as it is, so callers must check for it.
std::shared_ptr<engine::Texture2D> XNativeGallery::LoadNativeImgTexture2D(const std::string& path,
                                                                          bool bMipMap) {
  auto tex = GalleryPlugin::Get().LoadImageAtPath(path, -1, false, bMipMap, false);
  if (tex) tex->set_name(XUtility::FileNameFilterSymbol(XFileUtil::FileNameTitle(LastSection(path))));
  return tex;
}

void XNativeGallery::TryOpenSettings() {
  auto& plugin = GalleryPlugin::Get();
  if (plugin.CanOpenSettings()) plugin.OpenSettings();
}

// With bRequest set the plugin is asked to request the permission, otherwise only to check it. Any
// status other than Granted counts as false.
bool XNativeGallery::IsPermission_GalleryRead(bool bRequest) {
  auto& plugin = GalleryPlugin::Get();
  auto status = bRequest ? plugin.RequestPermission(GalleryPermissionKind::Read)
                         : plugin.CheckPermission(GalleryPermissionKind::Read);
  return status == GalleryPermission::Granted;
}

bool XNativeGallery::IsPermission_GalleryWrite(bool bRequest) {
  auto& plugin = GalleryPlugin::Get();
  auto status = bRequest ? plugin.RequestPermission(GalleryPermissionKind::Write)
                         : plugin.CheckPermission(GalleryPermissionKind::Write);
  return status == GalleryPermission::Granted;
}

void XNativeGallery::Photo_PickTexPath(OnPickPath callBack) {
  if (!callBack) return;
  auto status = GalleryPlugin::Get().GetImageFromGallery(
      [callBack](std::optional<std::string> path) {
        // An empty path becomes null, so the callback has one form of "nothing picked" to test
        // for. callBack was captured by copy and stays valid if the plugin answers after this
        // function has returned.
        if (path && path->empty()) path.reset();
        callBack(std::move(path));
      },
      kPickTitle, kImageMime);
  OnPermissionResult(static_cast<int>(status));
}

void XNativeGallery::Photo_PickTex2D(OnPickTex callBack) {
  if (!callBack) return;
  auto status = GalleryPlugin::Get().GetImageFromGallery(
      [callBack](std::optional<std::string> path) {
        if (Empty(path)) {
          callBack(nullptr);
          return;
        }
        // Declared outside the try so that callBack runs after it: an exception thrown by the
        // callback itself is not mistaken for a failed load, and a failed load still gets an
        // answer, null.
        std::shared_ptr<engine::Texture2D> tex;
        try {
          tex = LoadNativeImgTexture2D(*path, false);
        } catch (const std::exception& e) {
          XLog::LogError("Photo PickTex2D failed | ", e.what(), " | ", *path);
          tex.reset();
        }
        callBack(std::move(tex));
      },
      kPickTitle, kImageMime);
  OnPermissionResult(static_cast<int>(status));
}

void XNativeGallery::Photos_PickTexPath(OnPickPaths callBack) {
  if (!callBack) return;
  auto status = GalleryPlugin::Get().GetImagesFromGallery(
      [callBack](std::optional<std::vector<std::string>> paths) {
        if (paths && paths->empty()) paths.reset();
        callBack(std::move(paths));
      },
      kPickTitle, kImageMime);
  OnPermissionResult(static_cast<int>(status));
}

void XNativeGallery::Photos_PickTex2D(OnPickTexs callBack) {
  if (!callBack) return;
  auto status = GalleryPlugin::Get().GetImagesFromGallery(
      [callBack](std::optional<std::vector<std::string>> paths) {
        if (!paths || paths->empty()) {
          callBack(std::nullopt);
          return;
        }
        // One slot per path, in the same order, so index i of the result belongs to path i. An
        // empty path or a failed load leaves its slot null: three paths with an empty second one
        // give texture, null, texture.
        std::vector<std::shared_ptr<engine::Texture2D>> textures(paths->size());
        for (std::size_t i = 0; i < paths->size(); ++i) {
          const std::string& path = (*paths)[i];
          if (path.empty()) continue;
          try {
            textures[i] = LoadNativeImgTexture2D(path, false);
          } catch (const std::exception& e) {
            XLog::LogError("Photos PickTex2D failed | ", e.what(), " | ", path);
            textures[i].reset();
          }
        }
        callBack(std::move(textures));
      },
      kPickTitle, kImageMime);
  OnPermissionResult(static_cast<int>(status));
}

// Builds a name from the current time, counted in steps of 100 ns and shifted from the Unix epoch
// to the Windows file time scale. One second after the epoch is 10000000 steps, which gives
// 116444736010000000.jpg. Two calls within the same step get the same name.
std::string XNativeGallery::DefaultPhotoFileName() {
  using namespace std::chrono;
  constexpr int64_t kFileTimeOfUnixEpoch = 116444736000000000LL;
  int64_t ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return std::to_string(ticks + kFileTimeOfUnixEpoch) + ".jpg";
}

void XNativeGallery::Photo_SaveCallBack(bool success, const std::string& path, const OnSaved& callback) {
  if (!success) XLog::LogError("Photo SaveGallery failed | ", path);
  if (callback) callback(success);
}

void XNativeGallery::Video_SaveCallBack(bool success, const std::string& path, const OnSaved& callback) {
  if (!success) XLog::LogError("Video SaveGallery failed | ", path);
  if (callback) callback(success);
}

// Adapts the caller's one-argument callback to the plugin's (success, path) form. The callback is
// captured by value, so it outlives the save call that created it.
std::function<void(bool, std::string)> XNativeGallery::PhotoSaved(OnSaved callBack) {
  return [callBack](bool success, std::string path) { Photo_SaveCallBack(success, path, callBack); };
}

std::function<void(bool, std::string)> XNativeGallery::VideoSaved(OnSaved callBack) {
  return [callBack](bool success, std::string path) { Video_SaveCallBack(success, path, callBack); };
}

// Runs save at once and reports the status it returns. If save or the report throws, the error is
// logged and callBack gets false. Without an exception callBack is not called here; its answer
// comes through the function that save gave to the plugin.
template <class Save>
void XNativeGallery::SaveThrough(const char* what, const std::string& subject, const OnSaved& callBack,
                                 Save save) {
  try {
    OnPermissionResult(static_cast<int>(save()));
  } catch (const std::exception& e) {
    XLog::LogError(what, e.what(), " | ", subject);
    if (callBack) callBack(false);
  }
}

void XNativeGallery::Photo_SaveGallery(const std::optional<std::string>& photoPath,
                                       const std::optional<std::string>& fileName, OnSaved callBack) {
  if (Empty(photoPath)) {
    if (callBack) callBack(false);
    return;
  }
  const std::string name = Empty(fileName) ? DefaultPhotoFileName() : *fileName;
  // The lambda may capture by reference because SaveThrough runs it before returning; only
  // PhotoSaved keeps its own copy of callBack for later.
  SaveThrough("Photo SaveGallery exception | ", *photoPath, callBack, [&] {
    return GalleryPlugin::Get().SaveImageToGallery(*photoPath, Album(), name, PhotoSaved(callBack));
  });
}

void XNativeGallery::Photo_SaveGallery(const std::shared_ptr<engine::Texture2D>& tex,
                                       const std::optional<std::string>& fileName, OnSaved callBack) {
  if (!tex) {
    if (callBack) callBack(false);
    return;
  }
  const std::string name = Empty(fileName) ? DefaultPhotoFileName() : *fileName;
  // The texture has no path, so its name serves as the subject in the error log.
  SaveThrough("Photo SaveGallery exception | ", tex->name(), callBack, [&] {
    return GalleryPlugin::Get().SaveImageToGallery(*tex, Album(), name, PhotoSaved(callBack));
  });
}

void XNativeGallery::Photo_SaveGallery(const std::optional<std::vector<std::uint8_t>>& texBytes,
                                       const std::optional<std::string>& fileName, OnSaved callBack) {
  // Only missing bytes are refused here; an empty array is passed on to the plugin.
  if (!texBytes) {
    if (callBack) callBack(false);
    return;
  }
  const std::string name = Empty(fileName) ? DefaultPhotoFileName() : *fileName;
  SaveThrough("Photo SaveGallery exception | ", "bytes", callBack, [&] {
    return GalleryPlugin::Get().SaveImageToGallery(*texBytes, Album(), name, PhotoSaved(callBack));
  });
}

void XNativeGallery::Video_SaveGallery(const std::optional<std::string>& videoPath,
                                       const std::optional<std::string>& fileName, OnSaved callBack) {
  // A video needs a name from the caller, since DefaultPhotoFileName produces only .jpg names.
  // Without one the answer is false and neither the plugin nor OnPermissionResult is called.
  if (Empty(videoPath) || Empty(fileName)) {
    if (callBack) callBack(false);
    return;
  }
  SaveThrough("Video SaveGallery exception | ", *videoPath, callBack, [&] {
    return GalleryPlugin::Get().SaveVideoToGallery(*videoPath, Album(), *fileName, VideoSaved(callBack));
  });
}

void XNativeGallery::Video_SaveGallery(const std::optional<std::vector<std::uint8_t>>& videoBytes,
                                       const std::optional<std::string>& fileName, OnSaved callBack) {
  // As with the photo bytes, an empty array passes this check, but a missing or empty name does
  // not.
  if (!videoBytes || Empty(fileName)) {
    if (callBack) callBack(false);
    return;
  }
  SaveThrough("Video SaveGallery exception | ", "videoBytes", callBack, [&] {
    return GalleryPlugin::Get().SaveVideoToGallery(*videoBytes, Album(), *fileName, VideoSaved(callBack));
  });
}

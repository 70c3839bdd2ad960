/*
 * Plays a phone's gallery on this machine and holds the one plug-in that Get returns. Pickers and
 * saves begin with RequestPermission for their kind; a granted picker posts the next queued pick,
 * and a granted save writes the file at once and posts the result. Callbacks go through
 * PlatformMessages::Post, so the call itself does not run them. Settings, queues and counters
 * share mMutex, which is not recursive, so RequestPermission and AlbumRoot must be called with it
 * free.
 */
#include "platform/GalleryPlugin.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/Texture2D.h"
#include "platform/PlatformMessages.h"

namespace zplatform {
namespace fs = std::filesystem;
namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<GalleryPlugin> plugin;
  std::shared_ptr<GalleryPluginStandIn> standIn;
};

Slot& S() {
  static Slot s;
  return s;
}

// An album or file name is one plain path component: a save never lands outside its album.
bool IsPlainName(const std::string& name) {
  // Only the exact names "." and ".." are refused, so "..a.png" passes while "a/b.png" does not.
  // The NUL test stands alone because the character list is a C string, which would end at a NUL.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// 64 * 1,048,576 = 67,108,864 bytes; LoadImageAtPath accepts a file of exactly this size and
// refuses one byte more.
constexpr std::uintmax_t kMaxImageFileBytes = 64u << 20;

// Writes to a ".part" sibling and renames it over the target, so a write that fails midway leaves
// an earlier file of that name as it was. The result of create_directories is not tested: a folder
// that is still missing shows when the stream fails to open.
bool WriteReplacing(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  fs::path tmp = target;
  tmp += ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

}  // namespace

GalleryPlugin& GalleryPlugin::Get() {
  Slot& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.plugin) {
    s.standIn = std::make_shared<GalleryPluginStandIn>();
    s.plugin = s.standIn;
  }
  return *s.plugin;
}

void GalleryPlugin::Install(std::shared_ptr<GalleryPlugin> plugin) {
  Slot& s = S();
  std::lock_guard lock(s.mutex);
  // The cast must come before the move below, which empties the parameter. Another kind of
  // plug-in, or null, leaves standIn null.
  s.standIn = std::dynamic_pointer_cast<GalleryPluginStandIn>(plugin);
  s.plugin = std::move(plugin);
}

GalleryPluginStandIn* GalleryPluginStandIn::Current() {
  GalleryPlugin::Get();
  std::lock_guard lock(S().mutex);
  return S().standIn.get();
}

GalleryPermission GalleryPluginStandIn::Status(GalleryPermissionKind kind) const {
  std::lock_guard lock(mMutex);
  return mStatus[static_cast<int>(kind)];
}

GalleryPermission GalleryPluginStandIn::CheckPermission(GalleryPermissionKind kind) { return Status(kind); }

// From ShouldAsk with the answer Denied, the status becomes Denied and stays so; a later
// SetRequestAnswer(Granted) changes nothing until SetPermission puts ShouldAsk back.
GalleryPermission GalleryPluginStandIn::RequestPermission(GalleryPermissionKind kind) {
  std::lock_guard lock(mMutex);
  int k = static_cast<int>(kind);
  // Asking changes nothing once the user has decided.
  if (mStatus[k] == GalleryPermission::ShouldAsk) mStatus[k] = mRequestAnswer[k];
  return mStatus[k];
}

void GalleryPluginStandIn::OpenSettings() {
  std::lock_guard lock(mMutex);
  ++mSettings;
}

GalleryPermission GalleryPluginStandIn::GetImageFromGallery(PickCallback callback, const std::string& title,
                                                            const std::string& mime) {
  // Locks mMutex itself, so it has to run before the block below takes the same mutex.
  GalleryPermission status = RequestPermission(GalleryPermissionKind::Read);
  std::optional<std::string> pick;
  {
    std::lock_guard lock(mMutex);
    ++mPickers;
    mLastFilter = {title, mime};
    if (!mPicks.empty()) {
      // The front pick is used up whatever the permission says, though a callback follows only
      // when it is granted. With nothing queued, pick stays empty, which means a cancel.
      pick = std::move(mPicks.front());
      mPicks.erase(mPicks.begin());
    }
  }
  if (status == GalleryPermission::Granted && callback) {
    PlatformMessages::Post([callback = std::move(callback), pick = std::move(pick)] { callback(pick); });
  }
  return status;
}

// Works like the single picker but from its own queue, mMultiPicks, so a path queued with
// QueuePick is not seen here.
GalleryPermission GalleryPluginStandIn::GetImagesFromGallery(PicksCallback callback, const std::string& title,
                                                             const std::string& mime) {
  GalleryPermission status = RequestPermission(GalleryPermissionKind::Read);
  std::optional<std::vector<std::string>> picks;
  {
    std::lock_guard lock(mMutex);
    ++mPickers;
    mLastFilter = {title, mime};
    if (!mMultiPicks.empty()) {
      picks = std::move(mMultiPicks.front());
      mMultiPicks.erase(mMultiPicks.begin());
    }
  }
  if (status == GalleryPermission::Granted && callback) {
    PlatformMessages::Post([callback = std::move(callback), picks = std::move(picks)] { callback(picks); });
  }
  return status;
}

GalleryPermission GalleryPluginStandIn::SaveBytes(std::vector<std::uint8_t> bytes, const std::string& album,
                                                  const std::string& fileName, SaveCallback callback) {
  GalleryPermission status = RequestPermission(GalleryPermissionKind::Write);
  // Without write permission nothing is written and the callback is not called; the returned
  // status is the only answer.
  if (status != GalleryPermission::Granted) return status;
  std::string target;
  bool ok = false;
  // A refused name does not throw: the callback gets false and an empty path. With root
  // "/data/Gallery", album "Trips" and file "a.png", the target is "/data/Gallery/Trips/a.png".
  if (IsPlainName(album) && IsPlainName(fileName)) {
    fs::path path = fs::path(AlbumRoot()) / album / fileName;
    target = path.generic_string();
    ok = WriteReplacing(path, bytes);
  }
  if (callback)
    PlatformMessages::Post([callback = std::move(callback), ok, target] { callback(ok, target); });
  return status;
}

// Reads the whole source into memory before SaveBytes asks for permission, so a missing file
// throws even when writing is denied.
GalleryPermission GalleryPluginStandIn::SaveFile(const std::string& existingPath, const std::string& album,
                                                 const std::string& fileName, SaveCallback callback) {
  std::vector<std::uint8_t> bytes;
  std::ifstream in(existingPath, std::ios::binary);
  if (!in) throw std::runtime_error("file not found: " + existingPath);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return SaveBytes(std::move(bytes), album, fileName, std::move(callback));
}

GalleryPermission GalleryPluginStandIn::SaveImageToGallery(const std::string& existingPath,
                                                           const std::string& album,
                                                           const std::string& fileName,
                                                           SaveCallback callback) {
  return SaveFile(existingPath, album, fileName, std::move(callback));
}

GalleryPermission GalleryPluginStandIn::SaveImageToGallery(std::span<const std::uint8_t> bytes,
                                                           const std::string& album,
                                                           const std::string& fileName,
                                                           SaveCallback callback) {
  return SaveBytes({bytes.begin(), bytes.end()}, album, fileName, std::move(callback));
}

GalleryPermission GalleryPluginStandIn::SaveImageToGallery(const engine::Texture2D& texture,
                                                           const std::string& album,
                                                           const std::string& fileName,
                                                           SaveCallback callback) {
  // Encoding comes before the permission request, so a texture that yields no PNG throws whatever
  // the status.
  std::vector<std::uint8_t> png = texture.EncodeToPNG();
  if (png.empty()) throw std::runtime_error("texture cannot be encoded");
  return SaveBytes(std::move(png), album, fileName, std::move(callback));
}

GalleryPermission GalleryPluginStandIn::SaveVideoToGallery(const std::string& existingPath,
                                                           const std::string& album,
                                                           const std::string& fileName,
                                                           SaveCallback callback) {
  return SaveFile(existingPath, album, fileName, std::move(callback));
}

GalleryPermission GalleryPluginStandIn::SaveVideoToGallery(std::span<const std::uint8_t> bytes,
                                                           const std::string& album,
                                                           const std::string& fileName,
                                                           SaveCallback callback) {
  return SaveBytes({bytes.begin(), bytes.end()}, album, fileName, std::move(callback));
}

std::shared_ptr<engine::Texture2D> GalleryPluginStandIn::LoadImageAtPath(const std::string& path, int maxSize,
                                                                         bool markNonReadable,
                                                                         bool generateMipmaps,
                                                                         bool linearColorSpace) {
  (void)linearColorSpace;  // the headless textures keep their pixels as stored
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) throw std::runtime_error("file not found: " + path);
  if (size > kMaxImageFileBytes) throw std::runtime_error("image file too large: " + path);
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 2 by 2 size is only a starting value; the limit check below reads the size left by
  // decoding.
  auto tex = engine::Texture2D::Create(2, 2, engine::TextureFormat::RGBA32, generateMipmaps);
  if (!tex->LoadImage(bytes, markNonReadable)) throw std::runtime_error("couldn't load image: " + path);
  // Nothing is scaled down: with maxSize 1024 an image of 1024 by 1024 passes and one of 1025 by
  // 10 throws.
  if (maxSize > 0 && (tex->width() > maxSize || tex->height() > maxSize))
    throw std::runtime_error("image larger than " + std::to_string(maxSize) + ": " + path);
  return tex;
}

void GalleryPluginStandIn::SetPermission(GalleryPermissionKind kind, GalleryPermission status) {
  std::lock_guard lock(mMutex);
  mStatus[static_cast<int>(kind)] = status;
}
void GalleryPluginStandIn::SetRequestAnswer(GalleryPermissionKind kind, GalleryPermission status) {
  std::lock_guard lock(mMutex);
  mRequestAnswer[static_cast<int>(kind)] = status;
}
void GalleryPluginStandIn::QueuePick(std::optional<std::string> path) {
  std::lock_guard lock(mMutex);
  mPicks.push_back(std::move(path));
}
void GalleryPluginStandIn::QueuePicks(std::optional<std::vector<std::string>> paths) {
  std::lock_guard lock(mMutex);
  mMultiPicks.push_back(std::move(paths));
}
void GalleryPluginStandIn::SetAlbumRoot(std::string folder) {
  std::lock_guard lock(mMutex);
  mAlbumRoot = std::move(folder);
}
std::string GalleryPluginStandIn::AlbumRoot() const {
  std::lock_guard lock(mMutex);
  // The default is worked out on each call and not stored, so setting an empty folder returns to
  // it.
  return mAlbumRoot.empty() ? engine::Application::persistentDataPath() + "/Gallery" : mAlbumRoot;
}
int GalleryPluginStandIn::PickersOpened() const {
  std::lock_guard lock(mMutex);
  return mPickers;
}
int GalleryPluginStandIn::SettingsOpened() const {
  std::lock_guard lock(mMutex);
  return mSettings;
}
std::pair<std::string, std::string> GalleryPluginStandIn::LastPickerFilter() const {
  std::lock_guard lock(mMutex);
  return mLastFilter;
}

}  // namespace zplatform

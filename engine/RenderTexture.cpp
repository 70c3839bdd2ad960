/*
 * Models a render target as a shared picture in main memory. Writers replace the picture or copy
 * it first when someone else holds it, so a holder keeps seeing what it took. Two pieces of
 * process-wide state sit beside the textures: the active target, watched without owning it, and a
 * pool that owns the temporaries. GetTemporary takes a matching idle entry or makes one,
 * ReleaseTemporary marks it idle, and ReleaseIdleTemporaries destroys those left idle long enough.
 */
#include "engine/RenderTexture.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Time.h"

namespace engine {
namespace {

// The active target: its address, and a weak handle that tells when it is gone (no strong
// reference is taken: setting the target happens on every pass).
struct ActiveTarget {
  RenderTexture* raw = nullptr;
  std::weak_ptr<Object> weak;
};
ActiveTarget& Active() {
  static ActiveTarget active;
  return active;
}

struct PoolEntry {
  // This strong reference keeps a temporary alive between uses.
  std::shared_ptr<RenderTexture> texture;
  // Stored after Checked, so a request for Default matches an entry made as ARGB32.
  RenderTextureDescriptor descriptor;
  bool inUse = false;
  // The frame of the last handing out or giving back.
  int lastUsedFrame = 0;
};

struct Pool {
  std::vector<PoolEntry> entries;
  // Counts textures made since the last reset, including those since destroyed.
  int created = 0;
};

Pool& Temporaries() {
  static Pool pool;
  return pool;
}

RenderTextureDescriptor Checked(RenderTextureDescriptor d) {
  if (d.width < 1 || d.height < 1 || d.width > Texture::kMaxDimension || d.height > Texture::kMaxDimension) {
    Debug::LogError("RenderTexture: invalid size " + std::to_string(d.width) + "x" + std::to_string(d.height));
    // One bad side resets both: 0x256 becomes 1x1, so a usable texture still results.
    d.width = d.height = 1;
  }
  if (d.colorFormat == RenderTextureFormat::Default) d.colorFormat = RenderTextureFormat::ARGB32;
  if (d.msaaSamples < 1) d.msaaSamples = 1;
  return d;
}

std::shared_ptr<const PixelImage> Cleared(int w, int h) { return PixelImage::Solid(w, h, Color32(0, 0, 0, 0)); }

}  // namespace

const char* RenderTextureFormatName(RenderTextureFormat format) {
  switch (format) {
    case RenderTextureFormat::ARGB32:
      return "ARGB32";
    case RenderTextureFormat::Depth:
      return "Depth";
    case RenderTextureFormat::ARGBHalf:
      return "ARGBHalf";
    case RenderTextureFormat::RGB565:
      return "RGB565";
    case RenderTextureFormat::Default:
      return "Default";
    case RenderTextureFormat::RHalf:
      return "RHalf";
    case RenderTextureFormat::RGB111110Float:
      return "RGB111110Float";
  }
  return "Unknown";
}

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : RenderTexture(RenderTextureDescriptor(width, height, format, depth)) {}

RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor) : mDesc(Checked(descriptor)) {
  // Taken from the checked descriptor, not from the argument, so the picture and the reported size
  // agree.
  mWidth = mDesc.width;
  mHeight = mDesc.height;
  mFilterMode = FilterMode::Bilinear;
  mWrapMode = TextureWrapMode::Clamp;
  mImage = Cleared(mWidth, mHeight);
}

RenderTexture::~RenderTexture() = default;

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depth, RenderTextureFormat format) {
  auto rt = std::make_shared<RenderTexture>(width, height, depth, format);
  rt->Create();
  return rt;
}

bool RenderTexture::Create() {
  // A destroyed texture cannot be created again.
  mCreated = !IsDestroyed();
  return mCreated;
}

void RenderTexture::Release() {
  mCreated = false;
  // The size is kept, and a later write marks the texture created again.
  mImage = Cleared(mWidth, mHeight);
}

void RenderTexture::DiscardContents() { mImage = Cleared(mWidth, mHeight); }

RenderTexture* RenderTexture::active() {
  const ActiveTarget& a = Active();
  // The order matters: the address may be followed to IsDestroyed only once the weak handle shows
  // that the object still exists.
  return a.raw && !a.weak.expired() && !a.raw->IsDestroyed() ? a.raw : nullptr;
}

void RenderTexture::set_active(RenderTexture* target) {
  ENGINE_ASSERT_MAIN_THREAD();
  ActiveTarget& a = Active();
  // The expiry check covers a new texture placed at the address of a freed one: the addresses
  // match, but the handle must be renewed.
  if (a.raw == target && (!target || !a.weak.expired())) return;
  a.raw = target;
  a.weak = target ? target->weak_from_this() : std::weak_ptr<Object>();
  if (target && a.weak.expired()) a.raw = nullptr;  // not held by shared ownership: cannot be tracked
}

Color32 RenderTexture::GetPixel(int x, int y) const { return mImage->At(x, y); }

// The reference belongs to the current picture; a later Fill, SetImage or Release may replace that
// picture, so do not hold on to it.
std::vector<Color32>& RenderTexture::WritablePixels() {
  // Our own copy of the picture before a write, unless nobody else shows it (a pending pass
  // that reads it holds it too).
  if (mImage.use_count() != 1) mImage = PixelImage::FromPixels(mWidth, mHeight, mImage->pixels());
  if (!IsDestroyed()) mCreated = true;
  // Every image is made non-const (make_shared<PixelImage>); only sharing makes it const.
  return std::const_pointer_cast<PixelImage>(mImage)->MutablePixels();
}

void RenderTexture::SetPixel(int x, int y, Color32 color) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  // Pixels lie row by row: at width 4, the point (1, 2) is index 9. The cast widens y before the
  // multiplication.
  WritablePixels()[static_cast<std::size_t>(y) * mWidth + x] = color;
}

void RenderTexture::Fill(Color32 color) {
  // A clear to the colour the target already shows keeps its picture (a picture never changes
  // once shared), so a camera clearing each frame costs nothing.
  if (!mImage || mImage->solidColor() != color || mImage->width() != mWidth || mImage->height() != mHeight)
    mImage = PixelImage::Solid(mWidth, mHeight, color);
  if (!IsDestroyed()) mCreated = true;
}

const std::vector<Color32>& RenderTexture::pixels() const { return mImage->pixels(); }

void RenderTexture::SetImage(std::shared_ptr<const PixelImage> image) {
  // A missing picture or one of another size is ignored, and the present one stays.
  if (!image || image->width() != mWidth || image->height() != mHeight) return;
  mImage = std::move(image);
  if (!IsDestroyed()) mCreated = true;
}

void RenderTexture::DestroyObject() {
  mCreated = false;
  // A blank picture rather than null, so pixels() and GetPixel still have something to read after
  // destruction.
  mImage = Cleared(mWidth, mHeight);
  Object::DestroyObject();
}

// ---- temporaries ----

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(const RenderTextureDescriptor& descriptor) {
  ENGINE_ASSERT_MAIN_THREAD();
  const RenderTextureDescriptor d = Checked(descriptor);
  Pool& pool = Temporaries();
  for (PoolEntry& e : pool.entries) {
    // The whole descriptor must match. A destroyed entry may still be in the list and must not be
    // handed out.
    if (!e.inUse && e.descriptor == d && !e.texture->IsDestroyed()) {
      e.inUse = true;
      e.lastUsedFrame = Time::frameCount();
      // The texture may have been released while idle. Its old picture is not cleared here, so
      // callers must not expect a blank one.
      e.texture->Create();
      return e.texture;
    }
  }
  auto rt = std::make_shared<RenderTexture>(d);
  rt->mTemporary = true;
  rt->Create();
  ++pool.created;
  pool.entries.push_back({rt, d, true, Time::frameCount()});
  return rt;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBuffer,
                                                           RenderTextureFormat format) {
  return GetTemporary(RenderTextureDescriptor(width, height, format, depthBuffer));
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (!texture) return;
  // The pointer is just compared, never followed, so a texture the pool does not know is ignored.
  for (PoolEntry& e : Temporaries().entries) {
    if (e.texture.get() == texture) {
      // A second release does not restart the idle period.
      if (e.inUse) {
        e.inUse = false;
        e.lastUsedFrame = Time::frameCount();
      }
      return;
    }
  }
}

TemporaryStats RenderTexture::temporaryStats() {
  Pool& pool = Temporaries();
  TemporaryStats s;
  s.created = pool.created;
  for (const PoolEntry& e : pool.entries) {
    // Destroyed entries stay listed until the next idle sweep or reset, so they are skipped here.
    if (e.texture->IsDestroyed()) continue;
    ++s.alive;
    if (e.inUse) ++s.inUse;
  }
  return s;
}

void RenderTexture::ReleaseIdleTemporaries() {
  Pool& pool = Temporaries();
  const int now = Time::frameCount();
  std::vector<std::shared_ptr<RenderTexture>> idle;
  std::erase_if(pool.entries, [&](PoolEntry& e) {
    // Dropped even when still marked in use.
    if (e.texture->IsDestroyed()) return true;
    if (e.inUse || now - e.lastUsedFrame < kIdleFramesBeforeFree) return false;
    // Moved out so that destruction waits until erase_if has finished; it then cannot disturb the
    // list during the sweep.
    idle.push_back(std::move(e.texture));
    return true;
  });
  for (auto& rt : idle) DestroyImmediate(rt.get());
}

void RenderTexture::ResetTemporaries() {
  Pool& pool = Temporaries();
  // The pool is emptied before anything is destroyed, while the local list keeps the textures
  // alive through DestroyImmediate. Temporaries still in use are destroyed too.
  auto entries = std::move(pool.entries);
  pool = Pool{};
  for (auto& e : entries) DestroyImmediate(e.texture.get());
}

}  // namespace engine

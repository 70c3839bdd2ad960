#pragma once
// A render target: a texture that cameras and blits draw into. It holds the picture a render
// would have left (a PixelImage, shared copy-on-write and computed when first read), so that
// ReadPixels, the PNG savers and the tests read real data. Pixels are 8-bit RGBA whatever the
// format: a half-float or 11-11-10 target keeps values in 0..1 here, and a depth target keeps a
// picture nobody reads. One render target is active at a time (none: the screen).
//
// Temporary render textures come from a reuse pool keyed by descriptor (GetTemporary,
// ReleaseTemporary): a texture given back is handed out again for the same descriptor, and one
// left unused for kIdleFramesBeforeFree frames is destroyed at the end of a frame.

#include <memory>
#include <string>
#include <vector>

#include "engine/PixelImage.h"
#include "engine/Texture.h"

namespace engine {

enum class RenderTextureFormat {
  ARGB32 = 0,
  Depth = 1,
  ARGBHalf = 2,
  RGB565 = 4,
  Default = 7,
  RHalf = 15,
  RGB111110Float = 22,
};
const char* RenderTextureFormatName(RenderTextureFormat format);

struct RenderTextureDescriptor {
  int width = 0;
  int height = 0;
  RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
  int depthBufferBits = 0;
  int msaaSamples = 1;
  bool useMipMap = false;
  bool autoGenerateMips = true;

  RenderTextureDescriptor() = default;
  RenderTextureDescriptor(int w, int h, RenderTextureFormat format = RenderTextureFormat::ARGB32, int depth = 0)
      : width(w), height(h), colorFormat(format), depthBufferBits(depth) {}
  friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

class RenderTexture;

// A colour or depth buffer of a render target (or of the screen when the target is none).
struct RenderBuffer {
  enum class Kind { Color, Depth };
  RenderTexture* target = nullptr;
  Kind kind = Kind::Color;
  friend bool operator==(const RenderBuffer&, const RenderBuffer&) = default;
};

struct TemporaryStats {
  int created = 0;  // made by the pool since the World started
  int alive = 0;    // held by the pool, lent or free
  int inUse = 0;    // lent out
};

class RenderTexture : public Texture {
 public:
  static constexpr int kIdleFramesBeforeFree = 15;

  // A size outside 1..kMaxDimension is taken as 1 with an error in the log; Default means ARGB32.
  RenderTexture(int width, int height, int depth = 24, RenderTextureFormat format = RenderTextureFormat::ARGB32);
  explicit RenderTexture(const RenderTextureDescriptor& descriptor);
  ~RenderTexture() override;
  static std::shared_ptr<RenderTexture> Create(int width, int height, int depth = 24,
                                               RenderTextureFormat format = RenderTextureFormat::ARGB32);

  int depth() const { return mDesc.depthBufferBits; }
  RenderTextureFormat format() const { return mDesc.colorFormat; }
  const RenderTextureDescriptor& descriptor() const { return mDesc; }
  bool useMipMap() const { return mDesc.useMipMap; }
  void set_useMipMap(bool on) { mDesc.useMipMap = on; }
  bool autoGenerateMips() const { return mDesc.autoGenerateMips; }
  void set_autoGenerateMips(bool on) { mDesc.autoGenerateMips = on; }
  int antiAliasing() const { return mDesc.msaaSamples; }

  bool IsCreated() const { return mCreated; }
  bool Create();
  // Frees the GPU memory: the picture is gone (reads give clear) until something draws again.
  void Release();
  // The contents become undefined (here: cleared); the texture stays created.
  void DiscardContents();
  RenderBuffer colorBuffer() { return {this, RenderBuffer::Kind::Color}; }
  RenderBuffer depthBuffer() { return {this, RenderBuffer::Kind::Depth}; }

  // The active render target, or null for the screen. A destroyed target counts as none.
  static RenderTexture* active();
  static void set_active(RenderTexture* target);

  // ---- The picture
  // (0, 0) is bottom-left. Out-of-range reads give clear, writes are ignored. Reads compute a
  // pending picture.
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 color);
  void Fill(Color32 color);
  const std::vector<Color32>& pixels() const;
  const std::shared_ptr<const PixelImage>& image() const { return mImage; }
  // Shows `image` (sized to this texture by the caller); drawing marks the texture created.
  void SetImage(std::shared_ptr<const PixelImage> image);

  // ---- The temporary pool
  static std::shared_ptr<RenderTexture> GetTemporary(const RenderTextureDescriptor& descriptor);
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBuffer = 0,
                                                     RenderTextureFormat format = RenderTextureFormat::Default);
  // A texture that is not a lent temporary is left alone.
  static void ReleaseTemporary(RenderTexture* texture);
  static TemporaryStats temporaryStats();
  // Destroys the free temporaries unused for kIdleFramesBeforeFree frames (the World calls this
  // at the end of each frame's cameras phase).
  static void ReleaseIdleTemporaries();
  bool isTemporary() const { return mTemporary; }

 protected:
  void DestroyObject() override;

 private:
  friend class World;
  static void ResetTemporaries();
  std::vector<Color32>& WritablePixels();

  RenderTextureDescriptor mDesc;
  bool mCreated = false;
  bool mTemporary = false;
  std::shared_ptr<const PixelImage> mImage;
};

}  // namespace engine

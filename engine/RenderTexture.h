#pragma once
// A render target: a texture that cameras and blits draw into. Here it holds the pixels that a
// render would have left (tests and the rendering records write them) so that ReadPixels and
// the PNG savers read real data. One render target is active at a time (none: the screen).

#include <memory>
#include <vector>

#include "engine/Texture.h"

namespace engine {

enum class RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, RGB565 = 4, Default = 7 };

class RenderTexture : public Texture {
 public:
  // A size outside 1..kMaxDimension is taken as 1 with an error in the log.
  RenderTexture(int width, int height, int depth = 24,
                RenderTextureFormat format = RenderTextureFormat::ARGB32);
  ~RenderTexture() override;
  static std::shared_ptr<RenderTexture> Create(int width, int height, int depth = 24,
                                               RenderTextureFormat format = RenderTextureFormat::ARGB32);

  int depth() const { return mDepth; }
  RenderTextureFormat format() const { return mFormat; }
  bool IsCreated() const { return mCreated; }
  bool Create();
  void Release();

  // The active render target, or null for the screen. A destroyed target counts as none.
  static RenderTexture* active();
  static void set_active(RenderTexture* target);

  // The pixels a render left; (0, 0) is bottom-left. Out-of-range reads give clear, writes are
  // ignored.
  Color32 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color32 color);
  void Fill(Color32 color);
  const std::vector<Color32>& pixels() const { return mPixels; }

 protected:
  void DestroyObject() override;

 private:
  int mDepth;
  RenderTextureFormat mFormat;
  bool mCreated = false;
  std::vector<Color32> mPixels;
};

}  // namespace engine

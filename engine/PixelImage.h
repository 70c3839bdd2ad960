#pragma once
// The picture a render target holds. An image never changes once it exists: textures that show
// the same picture share one image (a copy is a pointer), and a write to a shared picture makes
// the writer's own copy first. An image may also be a recipe not run yet (a kernel over other
// images, a resample): it runs the first time its pixels are read, and never when nobody reads
// them, so passes whose output only flows on to the screen cost no pixel work. A solid colour
// (a clear) needs no pixels until it is read either.
//
// Recipes chain (a pass reads another pass's output). A chain longer than kMaxPendingDepth is
// run at once, which bounds both the memory a chain holds and the depth of a later read.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Color.h"

namespace engine {

class PixelImage {
 public:
  using Compute = std::function<void(std::vector<Color32>& out)>;
  static constexpr int kMaxPendingDepth = 16;

  static std::shared_ptr<const PixelImage> Solid(int width, int height, Color32 color);
  static std::shared_ptr<const PixelImage> FromPixels(int width, int height, std::vector<Color32> pixels);
  // An image computed on first read by `compute`, which gets a vector of width * height pixels
  // to fill and reads only images it holds itself. `inputDepth` is the largest depth among
  // those images (0 when they are all computed).
  static std::shared_ptr<const PixelImage> Deferred(int width, int height, int inputDepth, Compute compute);

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // Row by row from the bottom; computes a pending image.
  const std::vector<Color32>& pixels() const;
  // Clear (0, 0, 0, 0) outside the image.
  Color32 At(int x, int y) const;
  bool pending() const { return static_cast<bool>(mCompute); }
  // Pending recipes between this image and computed ones (0 when computed or solid).
  int depth() const { return mCompute ? mDepth : 0; }
  std::optional<Color32> solidColor() const { return mSolid; }

  // The pixels for writing, computed first. Only for an image its one holder may change (the
  // render target that made it and shares it with nobody).
  std::vector<Color32>& MutablePixels() {
    pixels();
    mSolid.reset();
    return mPixels;
  }

  // Recipes run so far in this process (tests check that unread passes cost nothing).
  static long long computeCount();

  PixelImage(int width, int height) : mWidth(width), mHeight(height) {}

 private:
  int mWidth;
  int mHeight;
  int mDepth = 0;
  std::optional<Color32> mSolid;
  mutable Compute mCompute;
  mutable std::vector<Color32> mPixels;
  mutable bool mFilled = false;
};

}  // namespace engine

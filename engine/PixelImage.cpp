/*
 * Holds an image as a plain colour, filled pixels or a waiting recipe, and turns a colour or
 * recipe into pixels on first read. The factories set the fields before handing the image out as
 * const; from then on pixels() works through the mutable ones.
 */
#include "engine/PixelImage.h"

#include "engine/MainThread.h"

namespace engine {
namespace {

long long gComputeCount = 0;

}  // namespace

std::shared_ptr<const PixelImage> PixelImage::Solid(int width, int height, Color32 color) {
  auto image = std::make_shared<PixelImage>(width, height);
  image->mSolid = color;
  return image;
}

std::shared_ptr<const PixelImage> PixelImage::FromPixels(int width, int height, std::vector<Color32> pixels) {
  auto image = std::make_shared<PixelImage>(width, height);
  // A short vector is padded with clear and a long one cut, which keeps the index in At() in
  // bounds.
  pixels.resize(static_cast<std::size_t>(width) * height, Color32(0, 0, 0, 0));
  image->mPixels = std::move(pixels);
  image->mFilled = true;
  return image;
}

std::shared_ptr<const PixelImage> PixelImage::Deferred(int width, int height, int inputDepth, Compute compute) {
  auto image = std::make_shared<PixelImage>(width, height);
  image->mCompute = std::move(compute);
  image->mDepth = inputDepth + 1;
  // An input of depth 16 makes this 17, over the limit, so it runs here and depth() becomes 0.
  if (image->mDepth > kMaxPendingDepth) image->pixels();
  return image;
}

const std::vector<Color32>& PixelImage::pixels() const {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!mFilled) {
    const std::size_t n = static_cast<std::size_t>(mWidth) * mHeight;
    if (mCompute) {
      // The recipe (and the images it holds) goes once it has run.
      Compute compute = std::move(mCompute);
      // A moved-from std::function has no specified state, and pending() and depth() test this
      // field.
      mCompute = nullptr;
      mPixels.assign(n, Color32(0, 0, 0, 0));
      ++gComputeCount;
      compute(mPixels);
      // The recipe may have resized the vector.
      mPixels.resize(n, Color32(0, 0, 0, 0));
    } else {
      mPixels.assign(n, mSolid.value_or(Color32(0, 0, 0, 0)));
    }
    mFilled = true;
  }
  return mPixels;
}

Color32 PixelImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return Color32(0, 0, 0, 0);
  if (!mFilled && !mCompute && mSolid) return *mSolid;
  return pixels()[static_cast<std::size_t>(y) * mWidth + x];
}

long long PixelImage::computeCount() { return gComputeCount; }

}  // namespace engine

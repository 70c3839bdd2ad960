/*
 * Keeps picture sizes in three parallel lists, joined only by index and searched by name from the
 * front.
 */
#include "res/XImageCompressMeta.h"

#include <algorithm>

namespace {

void SetAt(std::vector<float>& list, std::size_t i, float value) {
  // Pads a short list with -1, the getters' answer for an unknown size: with one width stored and
  // i = 3, entries 1 and 2 become -1 and entry 3 takes the value.
  if (list.size() <= i) list.resize(i + 1, -1.0f);
  list[i] = value;
}

}  // namespace

void XImageCompressMeta::AddImageInfo(const std::string& name, float width, float height) {
  auto it = std::find(imageName.begin(), imageName.end(), name);
  // Computed before push_back, which may invalidate the iterator; for a new name it is the old
  // length, the index the name is about to get.
  const auto i = static_cast<std::size_t>(it - imageName.begin());
  if (it == imageName.end()) imageName.push_back(name);
  SetAt(imageWidth, i, width);
  SetAt(imageHeight, i, height);
}

float XImageCompressMeta::GetImageWidth(const std::string& name) const {
  auto it = std::find(imageName.begin(), imageName.end(), name);
  const auto i = static_cast<std::size_t>(it - imageName.begin());
  return it != imageName.end() && i < imageWidth.size() ? imageWidth[i] : -1.0f;
}

float XImageCompressMeta::GetImageHeight(const std::string& name) const {
  auto it = std::find(imageName.begin(), imageName.end(), name);
  const auto i = static_cast<std::size_t>(it - imageName.begin());
  return it != imageName.end() && i < imageHeight.size() ? imageHeight[i] : -1.0f;
}

void XImageCompressMeta::Clear() {
  imageName.clear();
  imageWidth.clear();
  imageHeight.clear();
}

std::shared_ptr<engine::Component> XImageCompressMeta::Clone() const {
  auto c = std::make_shared<XImageCompressMeta>();
  c->imageName = imageName;
  c->imageWidth = imageWidth;
  c->imageHeight = imageHeight;
  c->set_enabled(enabled());
  return c;
}

#pragma once
// XImageCompressMeta: picture names with their uncompressed sizes, three lists whose entries at
// one index belong together. Scene data and scripts may fill the lists separately, so a size
// list can be shorter than the names: a name without its size answers -1.

#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"

class XImageCompressMeta : public engine::MonoBehaviour {
 public:
  std::vector<std::string> imageName;
  std::vector<float> imageWidth;
  std::vector<float> imageHeight;

  // Appends the name with its sizes, or overwrites the sizes of the name's entry.
  void AddImageInfo(const std::string& name, float width, float height);
  // The stored size of the name's entry; -1 when the name is not listed or has no such size.
  float GetImageWidth(const std::string& name) const;
  float GetImageHeight(const std::string& name) const;
  void Clear();

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
};

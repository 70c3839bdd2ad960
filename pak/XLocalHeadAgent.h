#pragma once
// What the head-image cache needs of a UI head-image component: its key, download address and
// picture time stamp, and its three answers. The UI's XUIImgHeadLocal derives from it; the cache
// (a lower layer) sees only this face.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/MonoBehaviour.h"

namespace engine {
class Texture2D;
}

class XLocalHeadAgent : public engine::MonoBehaviour {
 public:
  bool IsValidHeadKey() const { return !agentKey.empty(); }
  bool IsValidHeadRequest() const { return !agentKey.empty() && !headUrl.empty() && !IsDestroyed(); }

  virtual void OnHeadLoadedFromMgr(const std::string& key, const std::shared_ptr<engine::Texture2D>& tex,
                                   const std::string& path) = 0;
  virtual void MarkIsNeedUpdate() = 0;
  virtual void SetDefaultImg() = 0;

  std::string agentKey;
  int64_t headUptime = 0;
  std::string headUrl;
};

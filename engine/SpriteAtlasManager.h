#pragma once
// Late binding of sprite atlases. A template's image or sprite renderer may name its sprite by
// atlas tag and sprite name with the atlas left unbound (the packer's late-bound option): loading
// it gives the component a late-bound sprite (named, no texture) and, while the tag is unbound,
// raises atlasRequested with the tag and a callback that takes the atlas, once the object tree
// has been made. The callback binds the tag: every late-bound sprite of it takes the atlas's
// sprite of its name, and the images waiting for a texture are refreshed. Requests are recorded.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/SpriteAtlas.h"

namespace engine {

class SpriteAtlasManager {
 public:
  using AtlasAction = std::function<void(const std::shared_ptr<SpriteAtlas>&)>;

  struct Request {
    std::string tag;
    int frame = 0;
  };

  static Event<const std::string&, const AtlasAction&>& atlasRequested();
  static const std::vector<Request>& requests();
  static bool IsBound(std::string_view tag);

  // The late-bound sprite of that tag and name (one object per pair); with an atlas of that tag
  // bound, bound at once. The tag is noted for the next RaisePendingRequests while unbound.
  static std::shared_ptr<Sprite> LateBoundSprite(const std::string& tag, const std::string& name);
  // Raises one request per noted tag still unbound (in the order noted) and forgets them.
  static void RaisePendingRequests();
  // Binds the atlas's tag: what the request callbacks do.
  static void Bind(const std::shared_ptr<SpriteAtlas>& atlas);

  // A new World starts clean (and so does the list of images waiting for a texture).
  static void Reset();
};

}  // namespace engine

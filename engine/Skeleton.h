#pragma once
// The 2D skeletal animation runtime as far as the client reaches it: its two components (the UI
// graphic, frozen: no longer updated; the world animation, updating and drawing only while
// valid) and its atlas with the list of regions cut from the atlas pages.

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {

// One region of a skeleton atlas: a named rectangle of a page, in pixels.
struct AtlasRegion {
  std::string name;
  std::string page;
  int x = 0, y = 0, width = 0, height = 0;
  bool rotate = false;
};

class SkeletonAtlas : public Object {
 public:
  explicit SkeletonAtlas(std::string name, std::vector<AtlasRegion> regions = {})
      : Object(std::move(name)), mRegions(std::move(regions)) {}
  const std::vector<AtlasRegion>& regions() const { return mRegions; }

 private:
  std::vector<AtlasRegion> mRegions;
};

class SkeletonGraphic : public Behaviour {
 public:
  bool freeze() const { return mFreeze; }
  void set_freeze(bool f) { mFreeze = f; }

 protected:
  std::shared_ptr<Component> Clone() const override {
    auto c = std::make_shared<SkeletonGraphic>();
    c->mFreeze = mFreeze;
    c->set_enabled(enabled());
    return c;
  }

 private:
  bool mFreeze = false;
};

class SkeletonAnimation : public Behaviour {
 public:
  bool valid() const { return mValid; }
  void set_valid(bool v) { mValid = v; }

 protected:
  std::shared_ptr<Component> Clone() const override {
    auto c = std::make_shared<SkeletonAnimation>();
    c->mValid = mValid;
    c->set_enabled(enabled());
    return c;
  }

 private:
  bool mValid = true;
};

}  // namespace engine

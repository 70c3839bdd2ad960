#pragma once
// The 2D skeletal animation runtime's two components as far as the client switches them: the
// UI graphic (frozen: no longer updated) and the world animation (updates and draws only while
// valid).

#include <memory>

#include "engine/Behaviour.h"

namespace engine {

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

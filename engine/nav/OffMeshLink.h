#pragma once
// An authored off-mesh link: from its start object's position to its end object's, both ways or
// one, with an area. Builds take the running links whose start lies in their box into the data.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

class OffMeshLink : public Behaviour {
 public:
  ~OffMeshLink() override;

  Ref<Transform> startTransform;
  Ref<Transform> endTransform;
  bool biDirectional = true;
  int area = 2;
  float width = 0;

  // Running links in the order they started to run.
  static const std::vector<OffMeshLink*>& Running();

 protected:
  void EngineRunningChanged(bool running) override;
  std::shared_ptr<Component> Clone() const override;
};

}  // namespace engine

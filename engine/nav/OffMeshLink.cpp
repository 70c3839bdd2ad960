/*
 * Tracks the running links in a list of plain pointers, which a link leaves when it stops running
 * or is destroyed.
 */
#include "engine/nav/OffMeshLink.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<OffMeshLink*>& List() {
  static std::vector<OffMeshLink*> links;
  return links;
}

}  // namespace

OffMeshLink::~OffMeshLink() { std::erase(List(), this); }

const std::vector<OffMeshLink*>& OffMeshLink::Running() { return List(); }

void OffMeshLink::EngineRunningChanged(bool running) {
  // Removed first, so a repeated start moves the link to the end instead of listing it twice.
  std::erase(List(), this);
  if (running) List().push_back(this);
}

std::shared_ptr<Component> OffMeshLink::Clone() const {
  auto c = std::make_shared<OffMeshLink>();
  c->startTransform = startTransform;
  c->endTransform = endTransform;
  c->biDirectional = biDirectional;
  c->area = area;
  c->width = width;
  c->set_enabled(enabled());
  return c;
}

}  // namespace engine

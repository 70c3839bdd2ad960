#include "engine/ui/CanvasUpdateRegistry.h"

#include <algorithm>
#include <utility>

#include "engine/Exceptions.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectMask2D.h"

namespace engine {
namespace {

struct Queues {
  std::vector<Graphic*> rebuild;
  std::vector<Graphic*> processing;  // the rebuild list being worked, reused
  std::vector<RectMask2D*> clippers;
  std::vector<Ref<Canvas>> canvases;  // scratch, reused: a scaler or a placement may call out
};

Queues& Q() {
  static Queues q;
  return q;
}

}  // namespace

void CanvasUpdateRegistry::RegisterForGraphicRebuild(Graphic* graphic) {
  if (!graphic || graphic->mQueued) return;
  graphic->mQueued = true;
  Q().rebuild.push_back(graphic);
}

void CanvasUpdateRegistry::Forget(Graphic* graphic) {
  if (!graphic->mQueued) return;
  graphic->mQueued = false;
  std::erase(Q().rebuild, graphic);
  // One in the list being worked stays there; its flag says it is gone.
  std::replace(Q().processing.begin(), Q().processing.end(), graphic, static_cast<Graphic*>(nullptr));
}

void CanvasUpdateRegistry::RegisterClipper(RectMask2D* mask) {
  auto& list = Q().clippers;
  if (std::find(list.begin(), list.end(), mask) == list.end()) list.push_back(mask);
}

void CanvasUpdateRegistry::UnregisterClipper(RectMask2D* mask) { std::erase(Q().clippers, mask); }

void CanvasUpdateRegistry::UpdateCanvases() {
  Queues& q = Q();
  // Scalers and root placement first: everything below measures in the canvases' units.
  q.canvases.assign(Canvas::Running().begin(), Canvas::Running().end());
  for (const Ref<Canvas>& ref : q.canvases) {
    Canvas* c = ref.Get();
    if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    if (CanvasScaler* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled())
      ENGINE_CONTAIN(scaler->Handle());
    ENGINE_CONTAIN(c->PlaceRoot());
  }
  Canvas::willRenderCanvases().InvokeAll();
  // Layouts settle before masks clip and graphics fill their meshes in the rectangles they set.
  LayoutRebuilder::PerformLayoutUpdate();
  for (std::size_t i = 0; i < q.clippers.size(); ++i) ENGINE_CONTAIN(q.clippers[i]->PerformClipping());
  gRebuilding = true;
  // A rebuild may mark others: they wait in the fresh list for the next pass.
  std::swap(q.processing, q.rebuild);
  for (Graphic* g : q.processing) {
    if (!g) continue;
    g->mQueued = false;
    ENGINE_CONTAIN(g->Rebuild());
  }
  q.processing.clear();
  gRebuilding = false;
  q.canvases.clear();
}

void CanvasUpdateRegistry::Reset() {
  Queues& q = Q();
  // Every graphic of the last World left the queue when it went.
  q.rebuild.clear();
  q.processing.clear();
  q.clippers.clear();
  q.canvases.clear();
  Canvas::willRenderCanvases().Clear();
  LayoutRebuilder::Reset();
}

}  // namespace engine

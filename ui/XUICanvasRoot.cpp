/*
 * Resolves band names to layers through a dictionary filled once from uiCanvasList, which serves
 * both lookups and size changes. It holds references, so a layer that goes later is found as null.
 */
#include "ui/XUICanvasRoot.h"

#include "core/XEngineVarient.h"
#include "core/ZelmoraLauncher.h"
#include "ui/XUICanvasLayer.h"

XUICanvasRoot* XUICanvasRoot::Launched() {
  // Also null when the stored component is of another type.
  return dynamic_cast<XUICanvasRoot*>(ZelmoraLauncher::Zelmora_uiCanvasRoot.Get());
}

const std::map<std::string, engine::Ref<XUICanvasLayer>>& XUICanvasRoot::Dict() {
  if (!_uiCanvasDict) {
    // Set before the loop, so an empty list counts as built too and is not scanned again.
    _uiCanvasDict.emplace();
    for (const auto& ref : uiCanvasList) {
      XUICanvasLayer* layer = ref.Get();
      if (!layer) continue;
      // A band listed twice keeps its first layer.
      _uiCanvasDict->emplace(XEngineVarient::FindXSortingLayer(layer->xSortingLayer), ref);
    }
  }
  return *_uiCanvasDict;
}

XUICanvasLayer* XUICanvasRoot::FindUICanvasLayer(const std::string& layerName) {
  const auto& dict = Dict();
  auto it = dict.find(layerName);
  return it == dict.end() ? nullptr : it->second.Get();
}

void XUICanvasRoot::SetAllCanvasLayerSizeDelta(float x, float y) {
  for (const auto& [name, ref] : Dict())
    if (XUICanvasLayer* layer = ref.Get()) layer->SetLayerSizeDelta(x, y);
}

engine::Canvas* XUICanvasRoot::canvasRoot() {
  if (!_canvasRoot) _canvasRoot = engine::Ref<engine::Canvas>(GetComponent<engine::Canvas>());
  return _canvasRoot.Get();
}

std::shared_ptr<engine::Component> XUICanvasRoot::Clone() const {
  // The dictionary is left out: a copy builds its own from its remapped list, not from the
  // source's layers.
  auto c = std::make_shared<XUICanvasRoot>();
  c->uiCanvasList = uiCanvasList;
  c->set_enabled(enabled());
  return c;
}

void XUICanvasRoot::RemapReferences(const engine::ObjectRemap& map) {
  for (auto& layer : uiCanvasList) layer = map.Remap(layer);
}

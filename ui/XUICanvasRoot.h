#pragma once
// XUICanvasRoot: the component on the UI root object "XUIRoot/UICanvas" whose children are the
// layer objects, one per UI band. The launcher keeps it in ZelmoraLauncher.Zelmora_uiCanvasRoot;
// windows find their layer through it by band name.
//
// The layer dictionary is built on the first lookup (or size change) from uiCanvasList, keyed by
// each layer's band name as it is then ("Undefined" for a layer whose band is not yet set), and
// never rebuilt: the layers start before the first window does.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"

class XUICanvasLayer;

class XUICanvasRoot : public engine::MonoBehaviour {
 public:
  // The root the launcher keeps, or null before start-up and after shutdown.
  static XUICanvasRoot* Launched();

  // Null when no layer has that band name.
  XUICanvasLayer* FindUICanvasLayer(const std::string& layerName);
  void SetAllCanvasLayerSizeDelta(float x, float y);
  // The canvas on the same object, looked up on first use.
  engine::Canvas* canvasRoot();

  std::vector<engine::Ref<XUICanvasLayer>> uiCanvasList;

 protected:
  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 private:
  const std::map<std::string, engine::Ref<XUICanvasLayer>>& Dict();

  std::optional<std::map<std::string, engine::Ref<XUICanvasLayer>>> _uiCanvasDict;
  engine::Ref<engine::Canvas> _canvasRoot;
};

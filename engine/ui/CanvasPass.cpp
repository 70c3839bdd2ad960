/*
 * Runs the canvas pass: it updates the canvases, sorts them into one drawing order and writes a
 * record for each graphic, which AppendLine() can turn into a tab-separated line. Run() refreshes
 * and sorts first, then assigns render orders and depths, and raises recorded() last. The records,
 * the sort buffer and the event live in one static state, so each run replaces the previous
 * records.
 */
#include "engine/ui/CanvasPass.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/SortingLayer.h"
#include "engine/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {

// The key compares left to right: overlay flag, layer value, order, index of the sorting canvas,
// nested flag, own index.
struct Ordered {
  std::tuple<int, int, int, int, int, int> key;
  Canvas* canvas;
};

struct PassState {
  std::vector<CanvasRecord> records;
  std::vector<Ordered> order;  // scratch, reused
  Event<> recorded;
};

PassState& S() {
  static PassState s;
  return s;
}

void AppendNumber(std::string& out, float v) {
  char buf[32];
  // Integral values print bare; others with up to 4 decimals, trailing zeros dropped.
  const float r = std::round(v);
  // Values within 0.0001 of a whole number print as that number, so 2.00003 becomes "2".
  if (std::fabs(v - r) < 1e-4f) {
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(r));
    out.append(buf, ec == std::errc() ? p : buf);
    return;
  }
  // A float with a fraction is below 2^23 in size, so the buffer has ample room. 0.5 is written as
  // "0.5000" and trimmed to "0.5".
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  std::string_view s(buf, ec == std::errc() ? static_cast<std::size_t>(p - buf) : 0);
  while (!s.empty() && s.back() == '0') s.remove_suffix(1);
  out.append(s);
}

void AppendRect(std::string& out, const Rect& r) {
  AppendNumber(out, r.x);
  out += ',';
  AppendNumber(out, r.y);
  out += ',';
  AppendNumber(out, r.width);
  out += ',';
  AppendNumber(out, r.height);
}

}  // namespace

const std::vector<CanvasRecord>& CanvasPass::records() { return S().records; }

Event<>& CanvasPass::recorded() { return S().recorded; }

void CanvasPass::Run() {
  PassState& s = S();
  CanvasUpdateRegistry::UpdateCanvases();
  const auto& running = Canvas::Running();
  s.order.clear();
  for (std::size_t i = 0; i < running.size(); ++i) {
    Canvas* c = running[i];
    // Refreshing can take a graphic out of another canvas's list, so every canvas is refreshed
    // here before the second loop reads any list.
    c->RefreshGraphics();
    const Canvas* sorting = c->sortingCanvas();
    const auto group = std::find(running.begin(), running.end(), sorting);
    const int groupIndex = group == running.end() ? static_cast<int>(i) : static_cast<int>(group - running.begin());
    // A nested canvas shares its sorting canvas's index and so stays with it. At equal layer and
    // order, with roots at 0 and 1 and a canvas at 2 sorting with root 0, the last three parts are
    // (0,0,0), (1,0,1) and (0,1,2), which draws 0, 2, 1.
    s.order.push_back({{c->rendersAsOverlay() ? 1 : 0,
                        SortingLayer::GetLayerValueFromID(c->effectiveSortingLayerID()), c->effectiveSortingOrder(),
                        groupIndex, sorting == c ? 0 : 1, static_cast<int>(i)},
                       c});
  }
  std::sort(s.order.begin(), s.order.end(), [](const Ordered& a, const Ordered& b) { return a.key < b.key; });
  s.records.clear();
  for (std::size_t n = 0; n < s.order.size(); ++n) {
    Canvas* c = s.order[n].canvas;
    c->set_renderOrder(static_cast<int>(n));
    const int layer = c->effectiveSortingLayerID();
    const int order = c->effectiveSortingOrder();
    int depth = 0;
    for (Graphic* g : c->graphics()) {
      CanvasRecord r;
      r.graphic = g;
      r.canvas = c;
      r.sortingLayerID = layer;
      r.sortingOrder = order;
      r.culled = g->cull();
      // A culled graphic gets -1 and uses up no number: if the second of three is culled, the
      // depths are 0, -1, 1. It still gets a record.
      g->set_depth(r.culled ? -1 : depth++);
      r.depth = g->depth();
      r.material = g->materialForRendering();
      r.texture = g->mainTexture();
      r.color = g->color();
      r.vertexCount = g->vertexCount();
      r.rect = g->canvasRect();
      r.hasClipRect = g->hasClipRect();
      r.clipRect = g->clipRect();
      r.stencil = r.material ? static_cast<int>(r.material->GetFloat("_Stencil")) : 0;
      s.records.push_back(r);
    }
  }
  // Raised after the last record is written, so listeners can read the complete list.
  s.recorded.InvokeAll();
}

const char* CanvasPass::Header() {
  return "path\tcanvas\tlayer\torder\tdepth\tshader\ttexture\tcolor\tverts\trect\tclip\tstencil\tculled";
}

std::string CanvasPass::ObjectPath(const GameObject* go) {
  std::string path;
  // Walks upward and puts each name in front, giving "Root/Panel/Label". A null object gives an
  // empty path.
  for (; go; go = go->parentObject()) path = path.empty() ? go->name() : go->name() + "/" + path;
  return path;
}

// The fields must keep the order of Header(). A missing material, or a missing or unnamed texture,
// prints "-", and a layer without a name prints its id.
void CanvasPass::AppendLine(const CanvasRecord& r, std::string& out) {
  out += ObjectPath(r.graphic ? r.graphic->gameObject() : nullptr);
  out += '\t';
  out += ObjectPath(r.canvas ? r.canvas->gameObject() : nullptr);
  out += '\t';
  const std::string layer = SortingLayer::IDToName(r.sortingLayerID);
  out += layer.empty() ? std::to_string(r.sortingLayerID) : layer;
  out += '\t';
  out += std::to_string(r.sortingOrder);
  out += '\t';
  out += std::to_string(r.depth);
  out += '\t';
  out += r.material ? r.material->shaderName() : std::string("-");
  out += '\t';
  out += r.texture && !r.texture->name().empty() ? r.texture->name() : std::string("-");
  out += '\t';
  AppendNumber(out, r.color.r);
  out += ',';
  AppendNumber(out, r.color.g);
  out += ',';
  AppendNumber(out, r.color.b);
  out += ',';
  AppendNumber(out, r.color.a);
  out += '\t';
  out += std::to_string(r.vertexCount);
  out += '\t';
  AppendRect(out, r.rect);
  out += '\t';
  if (r.hasClipRect) {
    AppendRect(out, r.clipRect);
  } else {
    out += "none";
  }
  out += '\t';
  out += std::to_string(r.stencil);
  out += '\t';
  out += r.culled ? '1' : '0';
}

// Clears the event too, so listeners have to subscribe again afterwards.
void CanvasPass::Reset() {
  S().records.clear();
  S().order.clear();
  S().recorded.Clear();
}

}  // namespace engine

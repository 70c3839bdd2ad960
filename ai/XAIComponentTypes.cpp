/*
 * Teaches the engine how to fill the AI components from stored scene data, one reader per class
 * name. Most readers pass the field's present value as the fallback, so the defaults live in the
 * component classes and not here. Text and links are tested for presence first, and lists are
 * replaced as a whole. The quoted names are the stored format: a member may be renamed freely, but
 * changing its string cuts it off from existing data.
 */
#include "ai/XAIComponentTypes.h"

#include "ai/XBehavTreeAgent.h"
#include "ai/XBehavTreeManager.h"
#include "ai/XPathGridAgent.h"
#include "ai/XPathGridManager.h"
#include "ai/XPathGridMeta.h"
#include "engine/ComponentTypes.h"
#include "engine/SerializedFields.h"

namespace {

using engine::SerializedFields;

// A stored text, or the field as it is when none is stored.
void ReadText(const SerializedFields& f, const char* name, std::optional<std::string>& out) {
  // The Has test keeps an optional with no value apart from one holding an empty text.
  if (f.Has(name)) out = f[name].AsString();
}

// A stored link replaces the current one whatever AsObject yields; only an absent field keeps
// current.
template <class T>
engine::Ref<T> ReadLink(const SerializedFields& f, const char* name, const engine::Ref<T>& current) {
  if (!f.Has(name)) return current;
  return engine::Ref<T>(f[name].AsObject<T>());
}

}  // namespace

void XAIComponentTypes::Register() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XPathGridMeta>("XPathGridMeta", [](XPathGridMeta& m, const SerializedFields& f) {
    m.gridRow = f["gridRow"].AsInt(m.gridRow);
    m.gridCol = f["gridCol"].AsInt(m.gridCol);
    m.cellSize = f["cellSize"].AsFloat(m.cellSize);
    // A stored list replaces the old cells, even when it is empty; without the field they stay.
    if (f.Has("cellMetas")) {
      m.cellMetas.clear();
      for (const engine::SerializedValue& item : f["cellMetas"].AsArray()) {
        const SerializedFields cell = item.AsRecord();
        XPathGridCellMeta meta;
        meta.cellX = cell["cellX"].AsInt(0);
        meta.cellY = cell["cellY"].AsInt(0);
        // Unlike the grid's own fields, a cell is built new, so its fallbacks are fixed values:
        // position 0,0, cost -1 and layer 0.
        meta.cellCost = cell["cellCost"].AsFloat(-1.0f);
        // Read as a long because an unsigned 32-bit value can exceed the int range; the cast keeps
        // the low 32 bits, so a stored -1 becomes 4294967295.
        meta.cellLayer = static_cast<uint32_t>(cell["cellLayer"].AsLong(0));
        // A stored key wins over the computed one. The cast keeps its bits, so a key with the top
        // bit set may be stored as a negative number. Without one, the key is made from cellX and
        // cellY, which must therefore be read first.
        meta.cellKey = cell.Has("cellKey") ? static_cast<uint64_t>(cell["cellKey"].AsLong(0))
                                           : XPathGridCellMeta::MakeCellKey(meta.cellX, meta.cellY);
        m.cellMetas.push_back(meta);
      }
    }
  });
  ComponentTypes::Register<XPathGridManager>("XPathGridManager",
                                             [](XPathGridManager& m, const SerializedFields& f) {
                                               ReadText(f, "pathGridMgrTag", m.pathGridMgrTag);
                                               m.pathGridMeta = ReadLink(f, "pathGridMeta", m.pathGridMeta);
                                               m.threadCount = f["threadCount"].AsInt(m.threadCount);
                                               m.runtimeStep = f["runtimeStep"].AsFloat(m.runtimeStep);
                                               m.stepCalcMax = f["stepCalcMax"].AsInt(m.stepCalcMax);
                                             });
  ComponentTypes::Register<XPathGridAgent>(
      "XPathGridAgent", [](XPathGridAgent& a, const SerializedFields& f) {
        a.pathGridMgr = ReadLink(f, "pathGridMgr", a.pathGridMgr);
        a.cellBeginX = f["cellBeginX"].AsInt(a.cellBeginX);
        a.cellBeginY = f["cellBeginY"].AsInt(a.cellBeginY);
        a.cellEndX = f["cellEndX"].AsInt(a.cellEndX);
        a.cellEndY = f["cellEndY"].AsInt(a.cellEndY);
        a.cellPathIndex = f["cellPathIndex"].AsInt(a.cellPathIndex);
        a.cellPathIsMoveBack = f["cellPathIsMoveBack"].AsBool(a.cellPathIsMoveBack);
      });
  // Registered with an empty reader: the class name is known to the engine, but no stored field is
  // read for it here.
  ComponentTypes::Register<XPathGridMaker>("XPathGridMaker", {});
  ComponentTypes::Register<XPathGridTest>("XPathGridTest", {});
  ComponentTypes::Register<XBehavTreeManager>("XBehavTreeManager",
                                              [](XBehavTreeManager& m, const SerializedFields& f) {
                                                m.btPrintMgrLog = f["btPrintMgrLog"].AsBool(m.btPrintMgrLog);
                                              });
  ComponentTypes::Register<XBehavTreeAgent>(
      "XBehavTreeAgent", [](XBehavTreeAgent& a, const SerializedFields& f) {
        a.btManager = ReadLink(f, "btManager", a.btManager);
        ReadText(f, "btBundlePath", a.btBundlePath);
        ReadText(f, "btFileName", a.btFileName);
        a.btStepTime = f["btStepTime"].AsFloat(a.btStepTime);
        // The level goes through its setter, which is called only when a level is stored.
        if (f.Has("btLogLevel"))
          a.SetBTLogLevel(static_cast<XBehavTreeLogLevel>(
              f["btLogLevel"].AsInt(static_cast<int32_t>(a.GetBTLogLevel()))));
      });
  RegisterCrowds();
  RegisterWays();
  RegisterWayPoints();
  RegisterNavMeshes();
}

/*
 * Registers the readers that fill the map editor tools, the stage records and the chapter tool
 * from stored data. Small helpers turn stored arrays and records into lists and plain structs, and
 * the lambdas in Register use them to assign whole members. On the components, a field that is not
 * stored keeps the present value; inside a list entry there is no earlier value to keep, so each
 * entry is built afresh. Types without fields to read are registered with empty readers, and the
 * data assets go to a registry of their own.
 */
#include "map/XMapEditorTypes.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/ComponentTypes.h"
#include "engine/DataAsset.h"
#include "engine/SerializedFields.h"
#include "map/XMapAutoTileMap.h"
#include "map/XMapDecosEditor.h"
#include "map/XMapTileEditor.h"
#include "map/XStageRecords.h"
#include "map/cardxchapterTool.h"

namespace {

using engine::SerializedFields;
using engine::SerializedValue;

// Each entry of an array field read by one function; a missing field keeps the list.
template <class T, class F>
std::vector<T> List(const SerializedValue& v, std::vector<T> current, F&& read) {
  // A stored but empty array is not null, so it goes on and yields an empty list. That is how
  // stored data can clear a default list.
  if (v.IsNull()) return current;
  std::vector<T> out;
  for (const auto& item : v.AsArray()) out.push_back(read(item));
  return out;
}

std::vector<std::string> Strings(const SerializedValue& v, std::vector<std::string> current) {
  return List(v, std::move(current), [](const SerializedValue& s) { return s.AsText(); });
}

XMapDecosEditor::SpriteList Sprites(const SerializedValue& v, XMapDecosEditor::SpriteList current) {
  return List(v, std::move(current), [](const SerializedValue& s) { return s.AsAsset<engine::Sprite>(); });
}

// For components with no stored field to read: the name is registered with a reader that does
// nothing, so that scenes carrying the component can still create it.
template <class T>
void Marker(const char* name) {
  engine::ComponentTypes::Register<T>(name, [](T&, const SerializedFields&) {});
}

// Starts from a default-made record, not from an entry the editor already has, so nothing of an
// old circle carries over.
XMapTileEditor_Circle Circle(const SerializedFields& f) {
  XMapTileEditor_Circle c;
  c.tips = f["tips"].AsText();
  c.circleId = f["circleId"].AsInt();
  c.color = f["color"].AsColor();
  c.circleRadius = f["circleRadius"].AsInt();
  c.circleTiles = List(f["circleTiles"], c.circleTiles,
                       [](const SerializedValue& m) { return m.AsAsset<engine::Material>(); });
  // The empty list passed in is what a missing field gives.
  c.crossPaths = Strings(f["crossPaths"], {});
  c.decoPaths = Strings(f["decoPaths"], {});
  return c;
}

XMapTileEditor_DecoType DecoType(const SerializedFields& f) {
  XMapTileEditor_DecoType t;
  t.tips = f["tips"].AsText();
  t.decoType = f["decoType"].AsInt();
  t.decoTypeKeyword = f["decoTypeKeyword"].AsText();
  t.decoTypeAngle = f["decoTypeAngle"].AsVector3();
  const std::vector<SerializedValue> counts = f["tandInTrunkCount"].AsArray();
  // Takes at most three counts and leaves the others at their defaults: two stored numbers set the
  // first two, and a fourth is ignored.
  for (size_t i = 0; i < counts.size() && i < 3; ++i)
    t.tandInTrunkCount[i] = counts[i].AsInt(t.tandInTrunkCount[i]);
  t.randInTrunkCount = f["randInTrunkCount"].AsInt(t.randInTrunkCount);
  return t;
}

XMapTileEditor_DecoImg DecoImg(const SerializedFields& f) {
  // The values are matched to members by position, so this order must follow the declaration of
  // XMapTileEditor_DecoImg. Swapping the two texts or the two radii would still compile.
  return {f["decoImgName"].AsText(), f["decoImgAtlas"].AsText(), f["decoGridRadiusX"].AsInt(),
          f["decoGridRadiusY"].AsInt()};
}

}  // namespace

void XMapEditorTypes::Register() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XStageGroundMeta>(
      "XStageGroundMeta", [](XStageGroundMeta& m, const SerializedFields& f) {
        // The present list goes in as a copy and the result is assigned over it, so source and
        // target can be the same member.
        m.lisGroundData = List(f["lisGroundData"], m.lisGroundData, [](const SerializedValue& v) {
          const SerializedFields r = v.AsRecord();
          return XStageGroundData{r["groundPosition"].AsVector3(), r["groundImageName"].AsText()};
        });
        m.groundName = f["groundName"].AsText(m.groundName);
        m.groundOffset = f["groundOffset"].AsVector3(m.groundOffset);
        m.groundRect = f["groundRect"].AsVector2(m.groundRect);
      });
  ComponentTypes::Register<XStageCityMeta>(
      "XStageCityMeta", [](XStageCityMeta& m, const SerializedFields& f) {
        m.lisCityData = List(f["lisCityData"], m.lisCityData, [](const SerializedValue& v) {
          const SerializedFields r = v.AsRecord();
          // Filled by position too: exchanging bdPosition and bdBoxerSize would compile and mix up
          // place and size.
          return XStageCityData{r["bdPosition"].AsVector3(), r["bdBoxerSize"].AsVector3(),
                                r["bdName"].AsText(), r["prefabPath"].AsText()};
        });
      });
  Marker<XStageBdPosMaker>("XStageBdPosMaker");
  Marker<XStageGroundMaker>("XStageGroundMaker");
  Marker<XMapDecoEditor_GroupSave>("XMapDecoEditor_GroupSave");
  ComponentTypes::Register<cardxchapterTool>(
      "cardxchapterTool", [](cardxchapterTool& t, const SerializedFields& f) {
        // The old items are cleared only once a stored list is known to exist; the new ones follow
        // in stored order.
        if (f.Has("itemList")) {
          t.itemList.clear();
          for (const auto& item : f["itemList"].AsArray())
            t.itemList.emplace_back(item.AsObject<engine::GameObject>());
        }
        t.isShow = f["isShow"].AsBool(t.isShow);
      });
  ComponentTypes::Register<XMapAutoTileMap>(
      "XMapAutoTileMap", [](XMapAutoTileMap& m, const SerializedFields& f) {
        m.autoTileUnit = f["autoTileUnit"].AsInt(m.autoTileUnit);
        m.autoTileName = f["autoTileName"].AsText(m.autoTileName);
        // An unknown brush keeps the one the map has.
        const int mode = f["autoTileBrushMode"].AsInt(static_cast<int>(m.autoTileBrushMode));
        // A missing field reads as the present mode, so assigning it changes nothing; a stored 4
        // or -1 is dropped before the cast. A new brush mode needs the upper limit raised here.
        if (mode >= 0 && mode <= 3) m.autoTileBrushMode = static_cast<XMapAutoTileBrushMode>(mode);
        m.autoTileBrushWidth = f["autoTileBrushWidth"].AsInt(m.autoTileBrushWidth);
        m.autoTileBrushHeight = f["autoTileBrushHeight"].AsInt(m.autoTileBrushHeight);
        // AsObject is given no fallback, so without the Has test a field that is not stored would
        // still overwrite the present reference.
        if (f.Has("autoTilePrefab")) m.autoTilePrefab = f["autoTilePrefab"].AsObject<engine::GameObject>();
        if (f.Has("autoTileRootTrans"))
          m.autoTileRootTrans = f["autoTileRootTrans"].AsObject<engine::Transform>();
      });
  ComponentTypes::Register<XMapAutoTileMeta>("XMapAutoTileMeta",
                                             [](XMapAutoTileMeta& m, const SerializedFields& f) {
                                               if (f.Has("tileMap"))
                                                 m.tileMap = f["tileMap"].AsObject<XMapAutoTileMap>();
                                               m.tileX = f["tileX"].AsInt(m.tileX);
                                               m.tileZ = f["tileZ"].AsInt(m.tileZ);
                                             });
  ComponentTypes::Register<XMapDecosEditor>("XMapDecosEditor", [](XMapDecosEditor& e,
                                                                  const SerializedFields& f) {
    e.useGrid = f["useGrid"].AsInt(e.useGrid);
    if (f.Has("perfab")) e.perfab = f["perfab"].AsObject<engine::GameObject>();
    if (f.Has("parent")) e.parent = f["parent"].AsObject<engine::GameObject>();
    // mapSo is not read alongside lisSo: OnEnable resets it, so a value loaded here would not
    // last.
    if (f.Has("lisSo")) e.lisSo = f["lisSo"].AsAsset<XMapDecoListSO>();
    e.randonType = List(f["randonType"], e.randonType, [](const SerializedValue& v) { return v.AsInt(); });
    e.hillLis = Sprites(f["hillLis"], e.hillLis);
    e.TreeLis = Sprites(f["TreeLis"], e.TreeLis);
    e.crossLis = Sprites(f["crossLis"], e.crossLis);
    e.buildLis = Sprites(f["buildLis"], e.buildLis);
    e.mapDecoGroupNow = f["mapDecoGroupNow"].AsInt(e.mapDecoGroupNow);
    e.decoSize = f["decoSize"].AsInt(e.decoSize);
    e.remove = f["remove"].AsBool(e.remove);
  });
  ComponentTypes::Register<XMapTileEditor>(
      "XMapTileEditor", [](XMapTileEditor& e, const SerializedFields& f) {
        if (f.Has("mapWorld")) e.mapWorld = f["mapWorld"].AsObject<engine::GameObject>();
        if (f.Has("mapTilePrefab")) e.mapTilePrefab = f["mapTilePrefab"].AsObject<engine::GameObject>();
        if (f.Has("mapDecoPrefab")) e.mapDecoPrefab = f["mapDecoPrefab"].AsObject<engine::GameObject>();
        e.mapDecoGroupNow = f["mapDecoGroupNow"].AsInt(e.mapDecoGroupNow);
        e.mapTileCenter = f["mapTileCenter"].AsRect(e.mapTileCenter);
        if (f.Has("decoListSo")) e.decoListSo = f["decoListSo"].AsAsset<XMapDecoListSO>();
        e.mapDecoSoIndex = f["mapDecoSoIndex"].AsInt(e.mapDecoSoIndex);
        if (f.Has("decoRoot")) e.decoRoot = f["decoRoot"].AsObject<engine::GameObject>();
        // A stored list replaces the present one as a whole; entries are not merged by circleId.
        e.mapTileCircles = List(f["mapTileCircles"], e.mapTileCircles,
                                [](const SerializedValue& v) { return Circle(v.AsRecord()); });
        e.mapDecoTypes = List(f["mapDecoTypes"], e.mapDecoTypes,
                              [](const SerializedValue& v) { return DecoType(v.AsRecord()); });
        e.mapDecoImgs = List(f["mapDecoImgs"], e.mapDecoImgs,
                             [](const SerializedValue& v) { return DecoImg(v.AsRecord()); });
      });
  // These go to the data asset registry, not the component one. XMapDecoListSO is the type that
  // lisSo and decoListSo above ask for through AsAsset.
  engine::DataAssetTypes::Register<XMapDecoSO>("XMapDecoSO", [](XMapDecoSO&, const SerializedFields&) {});
  engine::DataAssetTypes::Register<XMapDecoListSO>("XMapDecoListSO",
                                                   [](XMapDecoListSO&, const SerializedFields&) {});
  engine::DataAssetTypes::Register<MapDecoGroupSO>("MapDecoGroupSO",
                                                   [](MapDecoGroupSO&, const SerializedFields&) {});
}

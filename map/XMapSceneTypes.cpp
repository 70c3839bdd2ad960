/*
 * Ties each component's class name to a function that copies stored fields into an instance of
 * that component. Scalars, enums, vectors and colours are read by passing the member's present
 * value into the As call as its fallback, so a default set in the class survives when the data has
 * nothing for it. Lists and the camera reference get no such argument and are handled by the small
 * helpers or by a Has check. The functions only assign members: no mesh is rebuilt and no camera
 * updated, so whatever applies the values must run afterwards.
 */
#include "map/XMapSceneTypes.h"

#include <memory>
#include <vector>

#include "engine/ComponentTypes.h"
#include "engine/Material.h"
#include "engine/SerializedFields.h"
#include "engine/Texture2D.h"
#include "map/XMapArea.h"
#include "map/XMapAreaByLine.h"
#include "map/XMapAreaLine.h"
#include "map/XMapCrossLine.h"
#include "map/XMapGridLines.h"
#include "map/XMapLine.h"
#include "map/XMapLineBySprite.h"
#include "map/XMapSubCamera.h"
#include "map/XMapTileMeta.h"

namespace {

using engine::SerializedFields;
using engine::SerializedValue;

// Null and empty differ here: a null value gives back the list passed in, while an empty array
// gives an empty list and so clears the member. The new list replaces the old one whole; it is not
// merged entry by entry.
std::vector<engine::Vector4> Vectors(const SerializedValue& v, std::vector<engine::Vector4> current) {
  if (v.IsNull()) return current;
  std::vector<engine::Vector4> out;
  for (const auto& item : v.AsArray()) out.push_back(item.AsVector4());
  return out;
}

// Takes no current list, unlike Vectors, so the result replaces whatever the component held. One
// entry is pushed for each array element, whatever the asset lookup gives, because XMapTileMeta
// finds materials by position: skipping an element would shift the indices after it.
XMapTileMeta::MatList Materials(const SerializedValue& v) {
  XMapTileMeta::MatList out;
  for (const auto& item : v.AsArray()) out.push_back(item.AsAsset<engine::Material>());
  return out;
}

// Loads each element as a Texture2D but stores it as the base Texture, the element type of
// XMapTileMeta's lists. As in Materials, positions follow the stored array.
std::vector<std::shared_ptr<engine::Texture>> Textures(const SerializedValue& v) {
  std::vector<std::shared_ptr<engine::Texture>> out;
  for (const auto& item : v.AsArray()) out.push_back(item.AsAsset<engine::Texture2D>());
  return out;
}

// A template because XMapLine and XStageLine carry the same members under the same keys. A type
// passed here must have all nine, or the instantiation fails to compile; a key added here is read
// for both types.
template <class Line>
void RegisterSceneLine(const char* name) {
  engine::ComponentTypes::Register<Line>(name, [](Line& l, const SerializedFields& f) {
    l.startPos = f["startPos"].AsVector3(l.startPos);
    l.endPos = f["endPos"].AsVector3(l.endPos);
    l.colorSet = f["colorSet"].AsColor(l.colorSet);
    l.speedFactor = f["speedFactor"].AsFloat(l.speedFactor);
    l.moveBack = f["moveBack"].AsBool(l.moveBack);
    l.scaleFactor = f["scaleFactor"].AsFloat(l.scaleFactor);
    l.sizeFactor = f["sizeFactor"].AsFloat(l.sizeFactor);
    // The enum makes a round trip through int so that its present value can serve as the fallback.
    // The number is cast without a range check, unlike areaBorderDir below.
    l.sortingLayer = static_cast<XSortingLayer>(f["sortingLayer"].AsInt(static_cast<int>(l.sortingLayer)));
    l.sortingOrderId = f["sortingOrderId"].AsInt(l.sortingOrderId);
  });
}

}  // namespace

void XMapSceneTypes::Register() {
  using engine::ComponentTypes;
  ComponentTypes::Register<XMapArea>("XMapArea", [](XMapArea& a, const SerializedFields& f) {
    a.areaColor = f["areaColor"].AsColor(a.areaColor);
    a.areaPriority = f["areaPriority"].AsInt(a.areaPriority);
    a.areaBorderWidth = f["areaBorderWidth"].AsFloat(a.areaBorderWidth);
    a.areaBorderAlpha = f["areaBorderAlpha"].AsFloat(a.areaBorderAlpha);
    a.areaBorderLineWidth = f["areaBorderLineWidth"].AsFloat(a.areaBorderLineWidth);
    a.areaBorderLineAlpha = f["areaBorderLineAlpha"].AsFloat(a.areaBorderLineAlpha);
    a.areaWorldRect = f["areaWorldRect"].AsVector4(a.areaWorldRect);
    // Each count is a stored field of its own, not worked out from the length of the list read
    // next to it. Code that changes a list must therefore set its count as well.
    a.areaOtherOldCount = f["areaOtherOldCount"].AsInt(a.areaOtherOldCount);
    a.areaOtherOld = Vectors(f["areaOtherOld"], a.areaOtherOld);
    a.areaMyOldCount = f["areaMyOldCount"].AsInt(a.areaMyOldCount);
    a.areaMyOld = Vectors(f["areaMyOld"], a.areaMyOld);
    a.areaMyNewCount = f["areaMyNewCount"].AsInt(a.areaMyNewCount);
    a.areaMyNew = Vectors(f["areaMyNew"], a.areaMyNew);
  });
  ComponentTypes::Register<XMapAreaClip>("XMapAreaClip", [](XMapAreaClip& a, const SerializedFields& f) {
    a.areaColor = f["areaColor"].AsColor(a.areaColor);
    a.areaWorldRect = f["areaWorldRect"].AsVector4(a.areaWorldRect);
    a.areaClipCount = f["areaClipCount"].AsInt(a.areaClipCount);
    a.areaClip = Vectors(f["areaClip"], a.areaClip);
  });
  ComponentTypes::Register<XMapAreaLine>("XMapAreaLine", [](XMapAreaLine& l, const SerializedFields& f) {
    l.areaLineColor = f["areaLineColor"].AsColor(l.areaLineColor);
    l.areaLineBeginPos = f["areaLineBeginPos"].AsVector3(l.areaLineBeginPos);
    l.areaLineEndPos = f["areaLineEndPos"].AsVector3(l.areaLineEndPos);
    l.areaBorderWidth = f["areaBorderWidth"].AsFloat(l.areaBorderWidth);
    l.areaBorderAlpha = f["areaBorderAlpha"].AsFloat(l.areaBorderAlpha);
    l.areaBorderLineWidth = f["areaBorderLineWidth"].AsFloat(l.areaBorderLineWidth);
    l.areaBorderLineAlpha = f["areaBorderLineAlpha"].AsFloat(l.areaBorderLineAlpha);
    // An unknown direction keeps the one the line has.
    const int dir = f["areaBorderDir"].AsInt(static_cast<int>(l.areaBorderDir));
    // The check comes before the cast, so only 0 to 3 can reach the enum from stored data: a
    // stored 3 is taken, while 4 or -1 changes nothing. A new direction needs this upper bound
    // raised.
    if (dir >= 0 && dir <= 3) l.areaBorderDir = static_cast<XMapAreaLineDir>(dir);
  });
  // Has no border alpha keys, and takes areaBorderFlip as a plain vector where XMapAreaLine has
  // its checked direction.
  ComponentTypes::Register<XMapAreaLineBySprite>(
      "XMapAreaLineBySprite", [](XMapAreaLineBySprite& l, const SerializedFields& f) {
        l.areaLineColor = f["areaLineColor"].AsColor(l.areaLineColor);
        l.areaLineBeginPos = f["areaLineBeginPos"].AsVector3(l.areaLineBeginPos);
        l.areaLineEndPos = f["areaLineEndPos"].AsVector3(l.areaLineEndPos);
        l.areaBorderWidth = f["areaBorderWidth"].AsFloat(l.areaBorderWidth);
        l.areaBorderLineWidth = f["areaBorderLineWidth"].AsFloat(l.areaBorderLineWidth);
        l.areaBorderFlip = f["areaBorderFlip"].AsVector2(l.areaBorderFlip);
      });
  // Reads the same seven colour, priority, border and rectangle keys as XMapArea, without the
  // three vector lists. The two functions share no code, so a change to a common key has to be
  // made in both.
  ComponentTypes::Register<XMapAreaByLine>("XMapAreaByLine", [](XMapAreaByLine& a, const SerializedFields& f) {
    a.areaColor = f["areaColor"].AsColor(a.areaColor);
    a.areaPriority = f["areaPriority"].AsInt(a.areaPriority);
    a.areaBorderWidth = f["areaBorderWidth"].AsFloat(a.areaBorderWidth);
    a.areaBorderAlpha = f["areaBorderAlpha"].AsFloat(a.areaBorderAlpha);
    a.areaBorderLineWidth = f["areaBorderLineWidth"].AsFloat(a.areaBorderLineWidth);
    a.areaBorderLineAlpha = f["areaBorderLineAlpha"].AsFloat(a.areaBorderLineAlpha);
    a.areaWorldRect = f["areaWorldRect"].AsVector4(a.areaWorldRect);
  });
  RegisterSceneLine<XMapLine>("XMapLine");
  RegisterSceneLine<XStageLine>("XStageLine");
  ComponentTypes::Register<XMapCrossLine>("XMapCrossLine", [](XMapCrossLine& c, const SerializedFields& f) {
    c.startPos = f["startPos"].AsVector3(c.startPos);
    c.endPos = f["endPos"].AsVector3(c.endPos);
    c.scaleHeightYorX = f["scaleHeightYorX"].AsBool(c.scaleHeightYorX);
    c.scaleWidthSize = f["scaleWidthSize"].AsFloat(c.scaleWidthSize);
  });
  ComponentTypes::Register<XMapLineBySprite>("XMapLineBySprite", [](XMapLineBySprite& l, const SerializedFields& f) {
    l.uvSpeed = f["uvSpeed"].AsVector2(l.uvSpeed);
    l.uvOffset = f["uvOffset"].AsVector2(l.uvOffset);
  });
  ComponentTypes::Register<XMapGridLines>("XMapGridLines", [](XMapGridLines& g, const SerializedFields& f) {
    g.gridUnit = f["gridUnit"].AsFloat(g.gridUnit);
    g.gridSize = f["gridSize"].AsVector3(g.gridSize);
    g.gridCenterPos = f["gridCenterPos"].AsVector3(g.gridCenterPos);
    g.gridOffset = f["gridOffset"].AsVector3(g.gridOffset);
    g.gridColor = f["gridColor"].AsColor(g.gridColor);
    g.gridPosBegin = f["gridPosBegin"].AsVector3(g.gridPosBegin);
    g.gridLength = f["gridLength"].AsVector3(g.gridLength);
  });
  ComponentTypes::Register<XMapTileMeta>("XMapTileMeta", [](XMapTileMeta& m, const SerializedFields& f) {
    // These five lists are always overwritten, with no fallback to what the component had before.
    m.mapTileMatList = Materials(f["mapTileMatList"]);
    m.mapCrossMatList = Materials(f["mapCrossMatList"]);
    m.mapEdgeMatList = Materials(f["mapEdgeMatList"]);
    m.mapTextureList = Textures(f["mapTextureList"]);
    // The string is the key looked up in the stored fields, so renaming the member must leave its
    // spelling as it is.
    m.egdeTextureList = Textures(f["egdeTextureList"]);
  });
  // No field is read, but the registration still makes the class name known to the engine. The
  // tile's mesh is not restored here and stays unset until set_tileMesh is called.
  ComponentTypes::Register<XMapTile>("XMapTile", [](XMapTile&, const SerializedFields&) {});
  ComponentTypes::Register<XMapSubCamera>("XMapSubCamera", [](XMapSubCamera& c, const SerializedFields& f) {
    // AsObject is given no fallback, so the Has check is what keeps the present camera when the
    // field is absent. The values below take effect on the cameras only at the next UpdateCamera.
    if (f.Has("mainCamera")) c.mainCamera = f["mainCamera"].AsObject<engine::Camera>();
    c.layer = f["layer"].AsText(c.layer);
    c.allowMass = f["allowMass"].AsBool(c.allowMass);
    c.depth = f["depth"].AsInt(c.depth);
  });
}

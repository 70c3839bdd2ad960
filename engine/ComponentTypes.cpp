/*
 * Maps the type names found in stored data to a way of making an empty component or data asset and
 * a way of filling it from its fields. There are two tables, one for components and one for data
 * assets; each is filled with the engine's own types at its first use and extended through
 * Register. A caller finds an entry by name, creates the object, then applies the fields to it. An
 * entry's two functions belong together: apply casts to the class that create makes, without a
 * check.
 */
#include "engine/ComponentTypes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/Camera.h"
#include "engine/CameraPath.h"
#include "engine/DataAsset.h"
#include "engine/PolygonCollider2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/MainThread.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/RectTransform.h"
#include "engine/Renderer.h"
#include "engine/SerializedFields.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Skeleton.h"
#include "engine/SpriteAtlasManager.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"

namespace engine {
namespace {

// The transparent std::less<> lets Find look up a string_view without building a std::string. A
// std::map also keeps its entries in place as others are added, so pointers handed out by Find
// stay valid.
template <class E>
using Table = std::map<std::string, E, std::less<>>;

// Declared ahead because the table's initializer below calls it.
void RegisterEngineTypes(Table<ComponentTypes::Entry>& table);

Table<ComponentTypes::Entry>& Components() {
  // Built inside the first call, so a Register that runs during static initialization already
  // finds the engine's types present, and can replace one of them. The initializer fills a local
  // table and passes it along: calling Components() from RegisterEngineTypes would re-enter this
  // initialization.
  static Table<ComponentTypes::Entry> table = [] {
    Table<ComponentTypes::Entry> t;
    RegisterEngineTypes(t);
    return t;
  }();
  return table;
}

Table<DataAssetTypes::Entry>& DataAssets() {
  static Table<DataAssetTypes::Entry> table = [] {
    Table<DataAssetTypes::Entry> t;
    // The one data asset the engine registers itself; of a skeleton it reads just the animations'
    // names and lengths.
    t["SkeletonData"] = DataAssetTypes::Entry{
        "SkeletonData", [] { return std::static_pointer_cast<DataAsset>(std::make_shared<SkeletonData>()); },
        [](DataAsset& a, const SerializedFields& f) {
          std::vector<SkeletonData::Animation> animations;
          for (const auto& v : f["animations"].AsArray()) {
            const SerializedFields r = v.AsRecord();
            const float duration = r["duration"].AsFloat();
            // Outside input: a length that is not a finite positive number counts as 0.
            animations.push_back({r["name"].AsText(), std::isfinite(duration) && duration > 0 ? duration : 0.0f});
          }
          // Replaces the whole list, so animations set earlier do not survive, even when the
          // stored list is empty.
          static_cast<SkeletonData&>(a).set_animations(std::move(animations));
        }};
    return t;
  }();
  return table;
}

template <class T>
void Add(Table<ComponentTypes::Entry>& t, std::string name,
         std::function<void(T&, const SerializedFields&)> apply) {
  // Hides T behind the two common signatures of an entry. The cast in the second lambda is
  // unchecked, so apply must be given a component of class T, as the first lambda makes. The name
  // is copied here because the line below still needs it as the key.
  ComponentTypes::Entry e{
      name, [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); },
      [apply = std::move(apply)](Component& c, const SerializedFields& f) { apply(static_cast<T&>(c), f); }};
  t[name] = std::move(e);
}

// A stored sprite: an asset link, or a late-bound reference {lateAtlas, lateSprite}.
std::shared_ptr<Sprite> SpriteOf(const SerializedValue& v) {
  // The value's own type tells the two forms apart; a record is never tried as an asset link.
  if (v.type() == jet::ValueType::Record) {
    SerializedFields r = v.AsRecord();
    const std::string tag = r["lateAtlas"].AsText(), name = r["lateSprite"].AsText();
    // Both parts are needed to find the sprite later; with either one missing the result is null,
    // and the caller sets no sprite.
    if (tag.empty() || name.empty()) return nullptr;
    return SpriteAtlasManager::LateBoundSprite(tag, name);
  }
  return v.AsAsset<Sprite>();
}

void RegisterEngineTypes(Table<ComponentTypes::Entry>& t) {
  // Adds the engine's component types. Two kinds of default are passed to the readers below: a
  // constant, or the component's current value. With the second, the class's initial value remains
  // the only place where that default is written. Stored enum numbers are cast directly, so
  // renumbering an enum's values would change the meaning of existing data.
  Add<SpriteRenderer>(t, "SpriteRenderer", [](SpriteRenderer& r, const SerializedFields& f) {
    r.set_drawMode(static_cast<SpriteDrawMode>(f["drawMode"].AsInt(0)));
    r.set_sprite(SpriteOf(f["sprite"]));
    if (f.Has("size")) r.set_size(f["size"].AsVector2());
    r.set_color(f["color"].AsColor(Color::white()));
    std::vector<std::shared_ptr<Material>> materials;
    // Links that yield no material are still added, so the others keep their slots.
    for (const auto& m : f["materials"].AsArray()) materials.push_back(m.AsAsset<Material>());
    // Without stored materials the renderer keeps those it has; MeshRenderer below sets its list
    // even when empty.
    if (!materials.empty()) r.set_sharedMaterials(std::move(materials));
  });
  // The UI toolkit's components.
  auto graphic = [](Graphic& g, const SerializedFields& f) {
    // The fields common to the graphics; Image, RawImage and Text run this first and then read
    // their own.
    g.set_color(f["color"].AsColor(Color::white()));
    g.set_raycastTarget(f["raycastTarget"].AsBool(true));
    // Set only when there is one, so a missing material doesn't clear the graphic's own.
    if (auto m = f["material"].AsAsset<Material>()) g.set_material(std::move(m));
  };
  // The helper is captured by copy because the entry outlives this function and its locals.
  Add<Image>(t, "Image", [graphic](Image& i, const SerializedFields& f) {
    graphic(i, f);
    i.set_sprite(SpriteOf(f["sprite"]));
    i.set_type(static_cast<Image::Type>(f["type"].AsInt(0)));
    i.set_fillCenter(f["fillCenter"].AsBool(true));
    i.set_fillMethod(static_cast<Image::FillMethod>(f["fillMethod"].AsInt(4)));
    i.set_fillAmount(f["fillAmount"].AsFloat(1));
    i.set_fillClockwise(f["fillClockwise"].AsBool(true));
    i.set_fillOrigin(f["fillOrigin"].AsInt(0));
    i.set_preserveAspect(f["preserveAspect"].AsBool(false));
  });
  Add<RawImage>(t, "RawImage", [graphic](RawImage& i, const SerializedFields& f) {
    graphic(i, f);
    // Only a Texture2D is taken from the data; without one the component's texture is left alone.
    if (auto tex = f["texture"].AsAsset<Texture2D>()) i.set_texture(std::move(tex));
    // The default rectangle covers the whole texture.
    i.set_uvRect(f["uvRect"].AsRect({0, 0, 1, 1}));
  });
  Add<Text>(t, "Text", [graphic](Text& i, const SerializedFields& f) {
    graphic(i, f);
    i.set_text(f["text"].AsText());
    i.set_fontSize(f["fontSize"].AsInt(14));
  });
  Add<Canvas>(t, "Canvas", [](Canvas& c, const SerializedFields& f) {
    c.set_renderMode(static_cast<RenderMode>(f["renderMode"].AsInt(0)));
    c.set_overrideSorting(f["overrideSorting"].AsBool(false));
    c.set_sortingLayerName(f["sortingLayerName"].AsText("Default"));
    c.set_sortingOrder(f["sortingOrder"].AsInt(0));
    c.set_planeDistance(f["planeDistance"].AsFloat(100));
  });
  Add<CanvasScaler>(t, "CanvasScaler", [](CanvasScaler& s, const SerializedFields& f) {
    s.set_uiScaleMode(static_cast<CanvasScaler::ScaleMode>(f["uiScaleMode"].AsInt(0)));
    s.set_referenceResolution(f["referenceResolution"].AsVector2({800, 600}));
    s.set_screenMatchMode(static_cast<CanvasScaler::ScreenMatchMode>(f["screenMatchMode"].AsInt(0)));
    s.set_matchWidthOrHeight(f["matchWidthOrHeight"].AsFloat(0));
  });
  Add<GraphicRaycaster>(t, "GraphicRaycaster", [](GraphicRaycaster& r, const SerializedFields& f) {
    r.set_ignoreReversedGraphics(f["ignoreReversedGraphics"].AsBool(true));
  });
  Add<Mask>(t, "Mask", [](Mask& m, const SerializedFields& f) { m.set_showMaskGraphic(f["showMaskGraphic"].AsBool(true)); });
  // Nothing to read, but the entry must exist for Find to offer a way to create the component.
  // MeshFilter below is the same.
  Add<RectMask2D>(t, "RectMask2D", [](RectMask2D&, const SerializedFields&) {});
  Add<PolygonCollider2D>(t, "PolygonCollider2D", [](PolygonCollider2D& p, const SerializedFields& f) {
    p.set_offset(f["offset"].AsVector2({}));
    std::vector<Vector2> points;
    for (const auto& v : f["points"].AsArray()) points.push_back(v.AsVector2({}));
    // An empty list keeps the collider's own outline instead of leaving it without points.
    if (!points.empty()) p.set_points(std::move(points));
  });
  // Layout. A padding is a record of left, right, top and bottom.
  auto layoutGroup = [](LayoutGroup& g, const SerializedFields& f) {
    const SerializedFields p = f["padding"].AsRecord();
    // The four values are passed by position, so their order matters: left, right, top, bottom.
    g.set_padding({p["left"].AsInt(0), p["right"].AsInt(0), p["top"].AsInt(0), p["bottom"].AsInt(0)});
    g.set_childAlignment(static_cast<TextAnchor>(f["childAlignment"].AsInt(0)));
  };
  auto rowColumn = [layoutGroup](HorizontalOrVerticalLayoutGroup& g, const SerializedFields& f) {
    // Padding and alignment come from the shared helper; what follows is common to rows and
    // columns.
    layoutGroup(g, f);
    g.set_spacing(f["spacing"].AsFloat(0));
    g.set_childForceExpandWidth(f["childForceExpandWidth"].AsBool(true));
    g.set_childForceExpandHeight(f["childForceExpandHeight"].AsBool(true));
    g.set_childControlWidth(f["childControlWidth"].AsBool(true));
    g.set_childControlHeight(f["childControlHeight"].AsBool(true));
  };
  // One function serves both groups: it takes their common base class, and Add wraps it for each
  // type.
  Add<HorizontalLayoutGroup>(t, "HorizontalLayoutGroup", rowColumn);
  Add<VerticalLayoutGroup>(t, "VerticalLayoutGroup", rowColumn);
  Add<GridLayoutGroup>(t, "GridLayoutGroup", [layoutGroup](GridLayoutGroup& g, const SerializedFields& f) {
    layoutGroup(g, f);
    g.set_startCorner(static_cast<GridLayoutGroup::Corner>(f["startCorner"].AsInt(0)));
    g.set_startAxis(static_cast<GridLayoutGroup::Axis>(f["startAxis"].AsInt(0)));
    g.set_cellSize(f["cellSize"].AsVector2({100, 100}));
    // A grid's spacing is a pair, one per axis, while a row or column stores a single number. That
    // is why the grid shares only the padding and alignment helper.
    g.set_spacing(f["spacing"].AsVector2({}));
    g.set_constraint(static_cast<GridLayoutGroup::Constraint>(f["constraint"].AsInt(0)));
    g.set_constraintCount(f["constraintCount"].AsInt(2));
  });
  Add<LayoutElement>(t, "LayoutElement", [](LayoutElement& e, const SerializedFields& f) {
    e.set_ignoreLayout(f["ignoreLayout"].AsBool(false));
    // The six sizes default to -1 and not 0, so a size that isn't stored remains distinct from a
    // stored size of zero.
    e.set_minWidth(f["minWidth"].AsFloat(-1));
    e.set_minHeight(f["minHeight"].AsFloat(-1));
    e.set_preferredWidth(f["preferredWidth"].AsFloat(-1));
    e.set_preferredHeight(f["preferredHeight"].AsFloat(-1));
    e.set_flexibleWidth(f["flexibleWidth"].AsFloat(-1));
    e.set_flexibleHeight(f["flexibleHeight"].AsFloat(-1));
    e.set_layoutPriority(f["layoutPriority"].AsInt(1));
  });
  Add<ContentSizeFitter>(t, "ContentSizeFitter", [](ContentSizeFitter& c, const SerializedFields& f) {
    c.set_horizontalFit(static_cast<ContentSizeFitter::FitMode>(f["horizontalFit"].AsInt(0)));
    c.set_verticalFit(static_cast<ContentSizeFitter::FitMode>(f["verticalFit"].AsInt(0)));
  });
  Add<RectTransform>(t, "RectTransform", [](RectTransform& r, const SerializedFields& f) {
    // Each default is read from the component just before its setter runs, so data that holds only
    // some of these fields leaves the others as they are.
    r.set_anchorMin(f["anchorMin"].AsVector2(r.anchorMin()));
    r.set_anchorMax(f["anchorMax"].AsVector2(r.anchorMax()));
    r.set_pivot(f["pivot"].AsVector2(r.pivot()));
    r.set_anchoredPosition(f["anchoredPosition"].AsVector2(r.anchoredPosition()));
    r.set_sizeDelta(f["sizeDelta"].AsVector2(r.sizeDelta()));
  });
  // Its mesh comes from whoever builds one (bundles carry no meshes).
  Add<MeshFilter>(t, "MeshFilter", [](MeshFilter&, const SerializedFields&) {});
  // Lit pieces, water and sky parts: the materials it draws with and where it reads its lightmap.
  Add<MeshRenderer>(t, "MeshRenderer", [](MeshRenderer& r, const SerializedFields& f) {
    std::vector<std::shared_ptr<Material>> materials;
    for (const auto& m : f["sharedMaterials"].AsArray()) materials.push_back(m.AsAsset<Material>());
    // Set unconditionally: an empty stored list empties the renderer's materials.
    r.set_sharedMaterials(std::move(materials));
    r.set_lightmapIndex(f["lightmapIndex"].AsInt(r.lightmapIndex()));
    r.set_lightmapScaleOffset(f["lightmapScaleOffset"].AsVector4(r.lightmapScaleOffset()));
    r.set_sortingOrder(f["sortingOrder"].AsInt(r.sortingOrder()));
  });
  // The 2D skeleton stand-in's two components; the named animation starts once the data is in.
  Add<SkeletonAnimation>(t, "SkeletonAnimation", [](SkeletonAnimation& s, const SerializedFields& f) {
    s.skeletonData = f["skeletonData"].AsAsset<SkeletonData>();
    s.loop = f["loop"].AsBool(s.loop);
    s.timeScale = f["timeScale"].AsFloat(s.timeScale);
    // Kept last, so that loop and timeScale are in place too when the animation is named.
    s.set_AnimationName(f["AnimationName"].AsText());
  });
  Add<SkeletonGraphic>(t, "SkeletonGraphic", [](SkeletonGraphic& g, const SerializedFields& f) {
    g.skeletonData = f["skeletonData"].AsAsset<SkeletonData>();
    // Only notes which animation to begin with, unlike SkeletonAnimation above, which is given its
    // animation through a setter.
    g.startingAnimation = f["startingAnimation"].AsText();
    g.startingLoop = f["startingLoop"].AsBool(g.startingLoop);
    g.timeScale = f["timeScale"].AsFloat(g.timeScale);
    g.set_freeze(f["freeze"].AsBool(g.freeze()));
    g.unscaledTime = f["unscaledTime"].AsBool(g.unscaledTime);
    if (auto m = f["material"].AsAsset<Material>()) g.set_material(std::move(m));
  });
  Add<CameraPath>(t, "CameraPath", [](CameraPath& p, const SerializedFields& f) {
    std::vector<Vector3> points;
    for (const auto& v : f["waypoints"].AsArray()) points.push_back(v.AsVector3());
    // The stored points replace the whole path; an empty list empties it.
    p.set_waypoints(std::move(points));
    p.set_looped(f["looped"].AsBool(false));
    // Bounded: the table holds resolution samples per segment.
    p.set_resolution(std::clamp(f["resolution"].AsInt(p.resolution()), 1, 1000));
  });
  Add<Camera>(t, "Camera", [](Camera& c, const SerializedFields& f) {
    // The camera's current values serve as defaults, so a record with only a depth changes nothing
    // else.
    c.set_fieldOfView(f["fieldOfView"].AsFloat(c.fieldOfView()));
    c.set_nearClipPlane(f["nearClipPlane"].AsFloat(c.nearClipPlane()));
    c.set_farClipPlane(f["farClipPlane"].AsFloat(c.farClipPlane()));
    c.set_orthographic(f["orthographic"].AsBool(c.orthographic()));
    c.set_orthographicSize(f["orthographicSize"].AsFloat(c.orthographicSize()));
    c.set_depth(f["depth"].AsFloat(c.depth()));
  });
  Add<NavMeshAgent>(t, "NavMeshAgent", [](NavMeshAgent& a, const SerializedFields& f) {
    a.agentTypeID = f["agentTypeID"].AsInt(a.agentTypeID);
    a.speed = f["speed"].AsFloat(a.speed);
    a.stoppingDistance = f["stoppingDistance"].AsFloat(a.stoppingDistance);
    a.radius = f["radius"].AsFloat(a.radius);
    a.height = f["height"].AsFloat(a.height);
    a.areaMask = f["areaMask"].AsInt(a.areaMask);
    a.set_baseOffset(f["baseOffset"].AsFloat(a.baseOffset()));
    a.autoTraverseOffMeshLink = f["autoTraverseOffMeshLink"].AsBool(a.autoTraverseOffMeshLink);
    const int quality = f["obstacleAvoidanceType"].AsInt(static_cast<int>(a.obstacleAvoidanceType));
    // Checked before the cast, unlike the enums above: a stored 7 is ignored and the agent keeps
    // its current quality. The upper limit has to follow the enum if it gains values.
    if (quality >= 0 && quality <= 4) a.obstacleAvoidanceType = static_cast<ObstacleAvoidanceType>(quality);
  });
  Add<NavMeshObstacle>(t, "NavMeshObstacle", [](NavMeshObstacle& o, const SerializedFields& f) {
    // These are plain members, so they are written directly, without a setter to react to them.
    o.center = f["center"].AsVector3(o.center);
    o.size = f["size"].AsVector3(o.size);
    o.carving = f["carving"].AsBool(o.carving);
    o.carveOnlyStationary = f["carveOnlyStationary"].AsBool(o.carveOnlyStationary);
    o.carvingMoveThreshold = f["carvingMoveThreshold"].AsFloat(o.carvingMoveThreshold);
    o.carvingTimeToStationary = f["carvingTimeToStationary"].AsFloat(o.carvingTimeToStationary);
  });
  Add<OffMeshLink>(t, "OffMeshLink", [](OffMeshLink& l, const SerializedFields& f) {
    // AsObject is given no default here, so the check for the field does that work: a link end
    // that isn't stored keeps the transform it had.
    if (f.Has("startTransform")) l.startTransform = f["startTransform"].AsObject<Transform>();
    if (f.Has("endTransform")) l.endTransform = f["endTransform"].AsObject<Transform>();
    l.biDirectional = f["biDirectional"].AsBool(l.biDirectional);
    l.area = f["area"].AsInt(l.area);
    l.width = f["width"].AsFloat(l.width);
  });
}

}  // namespace

void ComponentTypes::Register(std::string name, std::function<std::shared_ptr<Component>()> create,
                              std::function<void(Component&, const SerializedFields&)> apply) {
  Entry e{name, std::move(create), std::move(apply)};
  // Registering a name again replaces the entry in place, so the last registration wins and a
  // pointer obtained earlier from Find sees the new functions. The name is copied into the entry
  // first because it is also the key.
  Components()[name] = std::move(e);
}

const ComponentTypes::Entry* ComponentTypes::Find(std::string_view name) {
  auto& t = Components();
  // Uses find and not operator[], which would add an empty entry for an unknown name. The pointer
  // leads into the table and stays valid, since entries are never erased.
  auto it = t.find(name);
  return it == t.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentTypes::Names() {
  std::vector<std::string> out;
  // The map is ordered by key, so the names come out sorted, whatever the order of registration.
  for (const auto& [name, e] : Components()) out.push_back(name);
  return out;
}

void ComponentTypes::ApplyTransform(Component& component, const SerializedFields& f) {
  // The caller must pass a Transform, as this cast isn't checked either. Transform has no entry
  // among the engine's types above, so its fields are applied through this function instead of an
  // entry's apply.
  auto& t = static_cast<Transform&>(component);
  t.set_localPosition(f["localPosition"].AsVector3(t.localPosition()));
  // Without a stored rotation the current one stays untouched. The default (0, 0, 0, 1) is the
  // identity rotation; four zeros would not be a rotation at all.
  if (f.Has("localRotation")) {
    const Vector4 q = f["localRotation"].AsVector4({0, 0, 0, 1});
    t.set_localRotation(Quaternion(q.x, q.y, q.z, q.w));
  }
  t.set_localScale(f["localScale"].AsVector3(t.localScale()));
}

void DataAssetTypes::Register(std::string name, std::function<std::shared_ptr<DataAsset>()> create,
                              std::function<void(DataAsset&, const SerializedFields&)> apply) {
  Entry e{name, std::move(create), std::move(apply)};
  // Works as for components: the same name again replaces the entry in place, even the engine's
  // own SkeletonData.
  DataAssets()[name] = std::move(e);
}

const DataAssetTypes::Entry* DataAssetTypes::Find(std::string_view name) {
  auto& t = DataAssets();
  auto it = t.find(name);
  // Null tells the caller that the name is unknown; otherwise the entry remains owned by the
  // table.
  return it == t.end() ? nullptr : &it->second;
}

std::vector<std::string> DataAssetTypes::Names() {
  std::vector<std::string> out;
  // Sorted by name, and never empty, because the first use of the table adds SkeletonData.
  for (const auto& [name, e] : DataAssets()) out.push_back(name);
  return out;
}

}  // namespace engine

#pragma once
// XUtility: the static toolbox for the engine's scene objects: creating, cloning and destroying
// objects, fitting UI rectangles, hiding objects by parking them far above the world and
// switching their animated parts, packing keys, raycasting into one shared buffer, debug
// drawing, the two quad meshes and the bundle-name rule. Main thread only, no instance state.
//
// Handles: a null pointer or a destroyed object counts as absent (engine::IsAlive).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/Application.h"
#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Vector.h"

namespace engine {
class Camera;
class GameObject;
class Image;
class Mesh;
class MeshRenderer;
class RectTransform;
class Transform;
}  // namespace engine

using XStringList = std::vector<std::string>;

// A code module built into the client, found by its name (see XUtility::LoadAssembly).
struct XCodeModule {
  std::string name;
  // The module's class-wide flags by type and field name (null when it has no such flag).
  std::function<bool*(std::string_view type, std::string_view field)> findStaticFlag;
};

// Editor marker for curve fields.
struct CurveRange {
  engine::Color color = engine::Color::white();
  float timeStart = 0, timeEnd = 0, valStart = 0, valEnd = 0;
  CurveRange(float t1, float v1, float t2, float v2) : timeStart(t1), timeEnd(t2), valStart(v1), valEnd(v2) {}
};

// Editor marker for a row of buttons.
struct ButtonHAttribute {
  XStringList funcNameList;
  bool needPlaying = false;
  float height = 20;
  float spaceX = 3;
  float spaceY = 3;
  ButtonHAttribute(bool bNeedPlaying, float needHeight, XStringList names)
      : funcNameList(std::move(names)), needPlaying(bNeedPlaying), height(needHeight) {}
};

class XUtility {
 public:
  // ---- Static fields ----
  // The empty result of the list-returning operations; immutable, handed out as copies.
  static const XStringList StringListEmpty;
  // The shared result buffer of every raycast.
  static std::array<engine::RaycastHit, 5> raycastHitList;
  static float SetTransVisibleMaxY;
  static engine::Vector3 SetTransVisibleMax;
  static uint32_t TransVisibleBehavNone;
  static uint32_t TransVisibleBehavParticle;
  static uint32_t TransVisibleBehavAnimator;
  static uint32_t TransVisibleBehavAnimation;
  static uint32_t TransVisibleBehavMeshRender;
  static uint32_t TransVisibleBehavAnimBaker;
  static uint32_t TransVisibleBehavSpine;
  static uint32_t TransVisibleBehavUIWnd;

  // ---- Creating and cloning ----
  static engine::GameObject* NewGameObject(const std::string& name, engine::GameObject* parent);
  static engine::Transform* NewGameObjectTrans(const std::string& name, engine::Transform* parent);
  static engine::GameObject* CloneGameObject(engine::GameObject* goOrigin, engine::GameObject* parent);
  static engine::Transform* CloneGameObjectTrans(engine::GameObject* goOrigin, engine::Transform* parent);

  // ---- Fitting UI rectangles ----
  static void SetTransForWnd(engine::RectTransform* wndTrans, engine::Transform* parentTrans);
  static void SetTransForWnd(engine::RectTransform* wndTrans, engine::Transform* parentTrans,
                             engine::Vector2 anchMin, engine::Vector2 anchMax, engine::Vector3 newScale);
  static void SetTransForCustom(engine::RectTransform* wndTrans, engine::Transform* parentTrans);

  // ---- Hierarchy and layers ----
  static void UpdateChildLayer(engine::GameObject* go, int layer);
  static void SetParentAllChildTrans(engine::Transform* transRoot, engine::Transform* transParent);
  static std::string GetChildPathByObject(engine::GameObject* goChild, engine::GameObject* goRoot);
  static engine::GameObject* GetChildObjByParentRootName(engine::GameObject* goChild,
                                                         std::string_view rootName);
  static int32_t SetLayerMaskOff(int32_t mask, int32_t layer);
  static int32_t SetLayerMaskOff(int32_t mask, std::string_view layer);

  // ---- Destroying ----
  static void Destroy(engine::Object* uo);
  static void Destroy(engine::Transform* trans);
  static void DestroyImmediate(engine::GameObject* go);
  static void DestroyAllChild(engine::GameObject* go, bool bWithRoot);
  static void DestroyAllChildTrans(engine::Transform* trans, bool bWithRoot);
  static void DestroyAllChildImmediate(engine::GameObject* go);
  static void DestroyAllChildOnTrash(engine::Transform* trashTrans, engine::Transform* rootTrans,
                                     bool bWithRoot);

  // ---- Hiding by parking, behaviour switches ----
  static bool IsTransVisible(const engine::Transform* trans, bool isWorldSpace);
  static bool SetTransVisible(engine::Transform* trans, bool isVisible, bool isWorldSpace,
                              uint32_t behavMask);
  static void SetTransBehavVisible(engine::Transform* trans, bool isVisible, uint32_t behavMask);
  static engine::Vector3 ConvertVisibleTransPos(engine::Vector3 inPos, bool isWorldSpace);

  // ---- Keys ----
  static constexpr uint32_t MakeKey32(uint16_t v1, uint16_t v2) { return (uint32_t{v1} << 16) | v2; }
  static constexpr uint16_t GetKey32First(uint32_t key) { return static_cast<uint16_t>(key >> 16); }
  static constexpr uint16_t GetKey32Next(uint32_t key) { return static_cast<uint16_t>(key & 0xFFFFu); }
  static constexpr void GetKey32(uint32_t key, int32_t& v1, int32_t& v2) {
    v1 = GetKey32First(key);
    v2 = GetKey32Next(key);
  }
  static constexpr uint64_t MakeKey64(uint32_t v1, uint32_t v2) { return (uint64_t{v1} << 32) | v2; }
  static constexpr uint32_t GetKey64First(uint64_t key) { return static_cast<uint32_t>(key >> 32); }
  static constexpr uint32_t GetKey64Next(uint64_t key) { return static_cast<uint32_t>(key & 0xFFFFFFFFu); }
  static constexpr void GetKey64(uint64_t key, uint32_t& v1, uint32_t& v2) {
    v1 = GetKey64First(key);
    v2 = GetKey64Next(key);
  }

  // ---- Raycasts into raycastHitList; the number of hits, hits first by distance ----
  static int RaycastAllNonAlloc(const engine::Ray& ray, float maxDistance);
  static int RaycastAllNonAlloc(const engine::Camera* cam, engine::Vector3 pos, float maxDistance);
  static int RaycastNonAlloc(const engine::Camera* cam, engine::Vector3 pos, float maxDistance,
                             int32_t layerMask);

  // ---- Cameras and geometry ----
  static void SetCameraViewportRect(engine::Camera* csCamera, float x, float y, float w, float h);
  // Overwrites corners[0..3] with top-left, top-right, bottom-left, bottom-right; a list of
  // fewer than four entries is an error of the caller and is left alone (with an error logged).
  static void GetCamViewportCorners(const engine::Camera* cam, float distance,
                                    std::vector<engine::Vector3>& corners);
  static void TransWorldTranslate(engine::Transform* trans, float x, float y, float z);
  static void TransWorldTranslate(engine::Transform* trans, engine::Vector3 delta);
  static void TestTranslate(engine::Transform* trans);
  static std::shared_ptr<engine::Mesh> CreateRectMesh(const std::string& name);
  static std::shared_ptr<engine::Mesh> CreateMeshQuadPlane();
  static void DisableRenderWithShadow(engine::MeshRenderer* meshRender);

  // ---- UI ----
  static void SetUIImageAlpha(engine::Image* imgUI, bool b);
  static bool IsUITextureFormatETC(const engine::Image* csImage);

  // ---- Text ----
  static bool IsNumer(std::string_view value);
  static uint32_t FormatUnicode(std::string_view s);
  static std::string FormatBytesToString(int64_t byteSize);
  static std::string FileNameFilterSymbol(std::string_view strFileName);
  static std::string FormatBundleNameByPath(std::string_view bundlePath, bool bWithExt);
  static std::string FormatBundleNameByPath(const std::string& bundlePath, bool bWithExt) {
    return FormatBundleNameByPath(std::string_view(bundlePath), bWithExt);
  }
  static std::string FormatBundleNameByPath(const char* bundlePath, bool bWithExt) {
    return FormatBundleNameByPath(std::string_view(bundlePath), bWithExt);
  }
  // The script form: a null path stays null.
  static std::optional<std::string> FormatBundleNameByPath(const std::optional<std::string>& bundlePath,
                                                           bool bWithExt);
  static std::string RegexMatchBetween(std::string_view matchBegin, std::string_view matchEnd);

  // ---- Scenes and references ----
  static engine::Scene GetMainScene();
  static engine::Transform* FindXSceneRootTrans(engine::Scene scene);
  static engine::Transform* FindXSceneResRootTrans(engine::Scene scene);
  static bool IsValidObject(const engine::Ref<engine::Object>& uobj);
  static bool IsValidReference(const engine::Ref<engine::Object>& reference);

  // ---- Time and logging ----
  static float LogTimeBegin();
  static void LogTimeEnd(float t1, std::string_view msg, std::string_view title);

  // ---- Platform and system ----
  static bool IsApplicationPlatform(engine::RuntimePlatform platform);
  // Only modules built into the client are found, by their registered name; nothing is ever
  // loaded from a path or a name outside that table. Null for any other name.
  static const XCodeModule* LoadAssembly(std::string_view assemblyName);
  static bool IsAssemblyExist(std::string_view assemblyName);
  // Adds a built-in module (called by the client's own start-up code, never by scripts).
  static void RegisterBuiltInAssembly(std::string name);
  static void RegisterBuiltInAssembly(XCodeModule module);
  static void SysSetCopyBuffer(std::string str);
  static std::string SysGetCopyBuffer();
  static void ClearConsole();

  // ---- Debug drawing ----
  static void UDrawRay(engine::Vector3 start, engine::Vector3 dir, engine::Color color, float duration);
  static void UDrawLine(engine::Vector3 start, engine::Vector3 end, engine::Color color, float duration);
  static void UDrawRect(engine::Vector3 v1, engine::Vector3 v2, engine::Vector3 v3, engine::Vector3 v4,
                        engine::Color color, float duration);
  static void UDrawRectByPosHoldY(engine::Vector3 vCenter, float rectRadius, engine::Color color,
                                  float duration);
  static void UDrawGrid(float gridRadius, engine::Vector3 vLeftTop, engine::Vector3 vLeftBottom,
                        engine::Vector3 vRightTop, engine::Vector3 vRightBottom, engine::Color color,
                        float duration);
  static void GizmosDrawSphere(engine::Vector3 center, float radius, engine::Color color, float offsetY,
                               bool bWire);
  static void GizmosDrawWireCube(engine::Vector3 center, engine::Vector3 size, engine::Color color,
                                 float offsetY);
  static void GizmosDrawLine(engine::Vector3 v1, engine::Vector3 v2, engine::Color color, float offsetY);
  static void GizmosDrawRect(engine::Vector3 v1, engine::Vector3 v2, engine::Vector3 v3, engine::Vector3 v4,
                             engine::Color color, float offsetY);
  static void GizmosDrawCircle(engine::Vector3 center, float radius, engine::Color color, float offsetY);
  // Editor tooling only: nothing happens in the client.
  static void HandleDrawRect(engine::Vector3, engine::Vector3, engine::Vector3, engine::Vector3,
                             engine::Color, float) {}
  static void HandleDrawDottedRect(engine::Vector3, engine::Vector3, engine::Vector3, engine::Vector3,
                                   engine::Color, float, float) {}
  static void HandleDrawGrid(float, engine::Vector3, engine::Vector3, engine::Vector3, engine::Vector3,
                             engine::Color, float) {}
  static void GizmosDrawLabel(engine::Vector3, std::string_view, engine::Color, float) {}
  static void GizmosDrawTileLabel(engine::Vector3, std::string_view, engine::Color, float) {}
  static void GizmosDrawGridLabel(engine::Vector3, int, int, engine::Color, float) {}
  static void GizmosDrawGridLabel(engine::Vector3, std::string_view, engine::Color, float) {}
  static void GizmosDrawGrid(float, engine::Vector3, engine::Vector3, engine::Vector3, engine::Vector3,
                             engine::Color, float) {}
  static void HierarchySelect(engine::GameObject*) {}
  static XStringList Editor_GetSelectFolders() { return StringListEmpty; }
  static XStringList Editor_GetSelectFiles() { return StringListEmpty; }
  static XStringList Editor_GetScenePathAll() { return StringListEmpty; }

 private:
  static int FillAndSort(const engine::Ray& ray, float maxDistance, int32_t layerMask);
};

#pragma once
// XUIViewer: the component of the UI authoring scene. It sets up an event system, an orthographic
// UI camera, two display areas for window and component assets and a working window canvas of
// the design size, and adds an image or a text to the working window. In the player the asset
// displays do nothing beyond making sure the scene is set up. While enabled it listens to the
// late-binding atlas requests, answering none (it only warns about an empty tag).

#include <cstdint>
#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/SpriteAtlasManager.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"

class XUIViewer : public engine::MonoBehaviour {
 public:
  static inline const std::string WorkSceneName = "_xedit_uiviewer";
  static inline const std::string WorkTag = "XUIViewer";
  static inline const std::string Work_Layer = "UI";
  static inline const std::string Work_UIEvent = "UIEvent";
  static inline const std::string Work_UICamera = "UICamera";
  static inline const std::string Work_UIWnd = "UIWnd";
  static inline const std::string Work_ShowUIWnds = "ShowUIWnds";
  static inline const std::string Work_ShowUIComponents = "ShowUIComponents";
  static inline const std::string Work_Wnd = "WndWorking";
  static inline const std::string Work_Image = "uiImage";
  static inline const std::string Work_Text = "uiText";
  static inline const std::string Work_AssetsResUI = "Assets/Res/UI/";
  static inline const std::string Work_PathWndPrefabs = "Assets/Res/UI/Prefabs/Wnd/";
  static inline const std::string Work_PathWndComponents = "Assets/Res/UI/Prefabs/Wnd/Components/";
  static inline const std::string Work_PathWndEdits = "Assets/Res/UI/_xedit_ui/EditWnd/";
  static constexpr int DesignWidth = 1080, DesignHeight = 1920;
  static constexpr int ShowComponentsPosY = 2020, ShowComponentsRowCount = 8, ShowComponentsSpacingX = 100,
                       ShowComponentsSpacingY = 100;
  static constexpr int ShowWndsPosY = -2020, ShowWndsRowCount = 16, ShowWndsSpacingX = 100, ShowWndsSpacingY = 100;

  engine::Ref<engine::EventSystem> uiEventSystem;
  engine::Ref<engine::Camera> uiCamera;
  engine::Ref<engine::GameObject> uiWndRoot;
  engine::Ref<engine::GameObject> uiEditWnd;
  engine::Ref<engine::GameObject> uiShowWnds;
  engine::Ref<engine::GameObject> uiShowComponents;
  uint8_t _button1 = 0, _button2 = 0, _button3 = 0, _button4 = 0;

  void InitUIViewer();
  void NewWnd();
  void NewImage();
  void NewText();
  void ShowComponents();
  void ShowWnds100();
  void ShowWnds200();
  void ShowWnds300();
  void ShowWnds400();
  void OnSceneSaving();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The first child of the window root; sets the scene up (and answers none) without one.
  engine::Transform* WorkTransform();
  // The child `name`, or a new one at `siblingIndex`, on the viewer's layer.
  engine::GameObject* ChildAt(const std::string& name, int siblingIndex);
  // The authoring tool's rows of assets: nothing in the player.
  void ShowAssets(engine::GameObject* root, const std::string& folder, int height, int rowCount, int spacingX,
                  int spacingY, float rowHeightRatio, bool reverse, int pageIndex, int pageRowCount) {
    (void)root, (void)folder, (void)height, (void)rowCount, (void)spacingX, (void)spacingY, (void)rowHeightRatio,
        (void)reverse, (void)pageIndex, (void)pageRowCount;
  }
  bool MessageBox(const std::string& msg, const std::string& ok, const std::string& cancel, const std::string& title) {
    (void)msg, (void)ok, (void)cancel, (void)title;
    return true;
  }

  void OnSpriteAtlasRequested(const std::string& atlasTag, const engine::SpriteAtlasManager::AtlasAction& action);

  int uiLayerId = 0;
};

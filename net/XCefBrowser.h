#pragma once
// Web pages inside scenes on the Windows desktop build: an off-screen browser in a host
// process (zplatform::BrowserHost) draws into pixels that a browser component shows as a
// texture, on a mesh (XCefBrowser) or a flat UI rectangle (XCefBrowser2D), and takes pointer
// events back. Without the host (every build but the Windows desktop one) the components log
// "cef unsupport this platform" when enabled and switch themselves off, the wrap is neither
// valid nor linked and sends nothing; the shapes, the argument defaults, the pointer mapping
// and the texture update stay.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "engine/Camera.h"
#include "engine/Coroutine.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/ui/RawImage.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/Vector.h"
#include "engine/ui/BaseInput.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

enum class XCefBrowserMode : int32_t { browser2D = 0, browser3D = 1 };
enum class XCefHostWrapStatus : int32_t { None = 0, Working = 1, Linked = 2, Disposed = 3 };
enum class XCefHostProcMode : int32_t { QuitProc = 0, KeepProc = 1 };
enum class XMemEvtMouseType : int32_t {
  ButtonDown = 0,
  ButtonUp = 1,
  MouseMove = 2,
  MouseWheel = 3,
  MouseLeave = 4
};
enum class XMemEvtMouseButton : int32_t { Left = 0, Right = 1, Middle = 2, None = 4 };
enum class XMemEvtDialogType : int32_t { Alert = 0, Confirm = 1, Prompt = 2 };

class XCefBrowserArgs {
 public:
  std::string browserTag = "1";
  int32_t browserWidth = 640;
  int32_t browserHeight = 1136;
  std::string browserUrl;  // the build's start page (XBuildSettings)
  bool enableWebRTC = true;
  bool enableGPU = true;
  std::optional<std::string> jsInitCode;
  std::optional<std::string> jsRunCode;
  std::optional<std::string> hostAppName;
  std::optional<std::string> hostAppDir;
  std::optional<std::string> hostWorkDir;
  std::optional<std::string> hostBrowserPixelsName;

  XCefBrowserArgs();
  // Fills the host's folders and names on the desktop build; elsewhere logs "unsupport platform".
  bool ResetEmptyDefault();
};

class XCefBrowserBase;

// Keyboard text for the page: while a browser has the input focus, its redirection is the
// current input and the UI's keyboard goes into a hidden text field below the view.
class XCefBrowserInput : public engine::BaseInput {
 public:
  std::string inputFieldTag = "InputField";
  engine::Ref<engine::InputField> inputField;
  std::string textFieldTag = "TextField";
  engine::Ref<engine::Text> textField;
  engine::Vector2 imeOffset{200, 200};

  bool InputIsWorking() const;
  void InputSetFocus();
  void InputLostFocus();

 protected:
  void Awake() override;
  void OnDisable() override;
};

// The input redirection in use. Making one current makes it the UI's input override and puts
// the keyboard into its text field with the caret at the end; none gives the UI its own input.
class XCefBrowserInputCenter {
 public:
  static XCefBrowserInput* CurWorkInput() { return gCurWorkInput.Get(); }
  static void set_CurWorkInput(XCefBrowserInput* input);
  // Clears the current input when it is t; whether it was.
  static bool OnInputLostFocus(XCefBrowserInput* t);
  static bool IsInputOnFocus(XCefBrowserInput* t);
  static void OnInputSetFocus(XCefBrowserInput* t) { set_CurWorkInput(t); }

 private:
  static inline engine::Ref<XCefBrowserInput> gCurWorkInput;
};

// Window messages of the desktop player for the host link; nothing arrives on other builds.
class XCefWinProcMsg : public engine::MonoBehaviour {
 public:
  using WinProcMsg =
      std::function<void(std::intptr_t hWnd, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)>;
  static inline bool enableWork = false;
  static inline WinProcMsg onWinProcMsg;
};

class XCefHostWrap {
 public:
  static inline bool debugOutsideProc = false;
  static inline XCefHostProcMode hostProcMode = XCefHostProcMode::QuitProc;

  XCefHostWrapStatus cefWrapStatus = XCefHostWrapStatus::None;
  bool cefWrapFocused = false;

  static bool IsCefValid();
  bool InitCefHostWrap(XCefBrowserBase* browser);
  void SetWrapStatus(XCefHostWrapStatus status);
  engine::Task TryLinkCefHostApp();
  void OnTextureUpdate() {}
  void OnMessageLoop() {}
  void OnKeyboardDetect() {}
  bool IsHostLinked() const;
  void SendToHost_CloseBrowers(const std::string& tag);
  void SendToHost_JsResponse(const std::string& tag, const std::string& response);
  void SendToHost_JsDialogResponse(const std::string& tag, XMemEvtDialogType type, bool success,
                                   const std::string& input);
  void SendToHost_Mouse(XMemEvtMouseType type, XMemEvtMouseButton button, int x, int y, int delta);
  void OnApplicationQuit() {}
  void Dispose();

 private:
  engine::Ref<XCefBrowserBase> mBrowser;
};

class XCefBrowserBase : public engine::MonoBehaviour {
 public:
  XCefBrowserMode browserMode = XCefBrowserMode::browser2D;
  engine::Ref<engine::Camera> eventCamera;
  std::string browserInputTag = "XBrowserInput";
  engine::Ref<XCefBrowserInput> browserInput;
  float raycastDistance = 1000;
  std::shared_ptr<XCefBrowserArgs> browserArgs = std::make_shared<XCefBrowserArgs>();
  std::shared_ptr<engine::Texture2D> browserTexture;
  XCefHostWrapStatus browserStatus = XCefHostWrapStatus::None;
  bool browserFocused = false;
  int32_t browserPosX = 0;
  int32_t browserPosY = 0;

  // Browser pixel coordinates of a point given in a rectangle's local space (origin at its
  // pivot), for any pivot: the origin moves to the lower-left corner, y turns downwards, and
  // both scale from the rectangle's size to the page's.
  static engine::Vector2 RectPointToBrowser(engine::Vector2 local, engine::Vector2 rectSize,
                                            engine::Vector2 pivot, int browserWidth, int browserHeight);
  // Browser pixel coordinates of a texture coordinate on the 3D surface.
  static engine::Vector2 TexcoordToBrowser(engine::Vector2 uv, int textureWidth, int textureHeight);

  virtual void OnBaseMouseExit();
  virtual void OnBaseMouseEnter();
  virtual void OnBaseMouseDown(engine::PointerEventData& eventData);
  virtual void OnBaseMouseUp(engine::PointerEventData& eventData);
  virtual void OnBaseMouseOver() {}
  virtual engine::Vector2 GetBrowserCoords() { return {-1, -1}; }
  virtual void Cef_OnStatusChanged(XCefHostWrapStatus oldStatus, XCefHostWrapStatus newStatus);
  virtual void Cef_OnCoroutineExit();
  virtual void Cef_OnTextureBytes(std::span<const std::uint8_t> bytes);
  virtual void Cef_OnInputRequest(int inputMode);
  virtual void Cef_OnUrlLoaded(const std::string& url, int httpStatusCode);
  virtual void Cef_OnJsDialog(const std::string& message, const std::string& prompt, XMemEvtDialogType type);
  virtual void Cef_OnJsQuery(const std::string& query);
  virtual bool EnableBrowser();

  void SetBrowserFocus(bool b);
  void DestroyBrowserTexture();
  // Finds or makes the child browserInputTag and its XCefBrowserInput, once.
  void InitBrowserInput();
  XCefHostWrap* hostWrap() const { return mHostWrap.get(); }

 protected:
  void OnEnable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  void StopLinkTask();

  std::unique_ptr<XCefHostWrap> mHostWrap;
  engine::Coroutine mLinkTask;
  std::mutex mPixelLock;
  engine::RaycastHit mHits[3];
};

// The 3D browser shows the page on its mesh renderer's shared material; the pointer maps
// through the texture coordinate where the event camera's ray hits the mesh.
class XCefBrowser : public XCefBrowserBase {
 public:
  engine::Ref<engine::MeshRenderer> browserMeshRender;
  engine::Ref<engine::Material> browserMat;
  XCefBrowser() { browserMode = XCefBrowserMode::browser3D; }
  engine::Vector2 GetBrowserCoords() override;
  bool EnableBrowser() override;
};

// The 2D browser shows the page in its raw image, in the rectangle of its object (its
// RectTransform), and answers the UI's pointer events.
class XCefBrowser2D : public XCefBrowserBase,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler {
 public:
  engine::Ref<engine::RawImage> browserRawImg;
  XCefBrowser2D() { browserMode = XCefBrowserMode::browser2D; }
  void OnPointerExit(engine::PointerEventData&) override { OnBaseMouseExit(); }
  void OnPointerEnter(engine::PointerEventData&) override { OnBaseMouseEnter(); }
  void OnPointerDown(engine::PointerEventData& eventData) override { OnBaseMouseDown(eventData); }
  void OnPointerUp(engine::PointerEventData& eventData) override { OnBaseMouseUp(eventData); }
  engine::Vector2 GetBrowserCoords() override;
  bool EnableBrowser() override;
  void OnBaseMouseEnter() override;
  void OnBaseMouseExit() override;

 private:
  engine::Task PointerOverTask();
  engine::Coroutine mOverTask;
};

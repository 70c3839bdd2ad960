/*
 * Shows pages drawn by a separate host process on scene objects and sends pointer events back to
 * it. Enabling a component creates its wrap and starts a task that waits for the host link; until
 * the link exists, the wrap drops what it is asked to send. Status changes travel from the wrap
 * back to the component, which keeps a copy. The 2D and 3D subclasses map the pointer to browser
 * pixels, with (-1, -1) standing for no position. Keyboard focus is one value shared by all
 * browsers, the current input redirection.
 */
#include "net/XCefBrowser.h"

#include "core/ZelmoraLauncher.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/RectTransformUtility.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "foundation/XLog.h"
#include "foundation/XUtility.h"
#include "net/XBuildSettings.h"
#include "platform/BrowserHost.h"

namespace {
zplatform::BrowserHost& Host() { return zplatform::BrowserHost::Get(); }
}  // namespace

// ---- arguments

XCefBrowserArgs::XCefBrowserArgs() : browserUrl(XBuildSettings::kBrowserStartUrl) {}

bool XCefBrowserArgs::ResetEmptyDefault() {
  if (!Host().IsValid()) {
    XLog::LogWarning("unsupport platform");
    return false;
  }
  return true;
}

// ---- input redirection

void XCefBrowserInput::Awake() {
  // Out of view: the field only carries the keyboard.
  transform()->set_localPosition({0, -3000, 0});
  // Reuses a child that is already there and creates it only when missing, so objects supplied
  // with the scene are not duplicated.
  auto child = [](const std::string& name, engine::GameObject* parent) {
    engine::Transform* t = parent->transform()->Find(name);
    return t ? t->gameObject() : XUtility::NewGameObject(name, parent);
  };
  engine::GameObject* fieldObj = child(inputFieldTag, gameObject());
  auto* field = fieldObj->GetComponent<engine::InputField>();
  if (!field) field = fieldObj->AddComponent<engine::InputField>();
  engine::GameObject* textObj = child(textFieldTag, fieldObj);
  auto* text = textObj->GetComponent<engine::Text>();
  if (!text) text = textObj->AddComponent<engine::Text>();
  inputField = engine::Ref<engine::InputField>(field);
  textField = engine::Ref<engine::Text>(text);
  if (field) field->set_textComponent(text);
}

void XCefBrowserInput::OnDisable() { InputLostFocus(); }

bool XCefBrowserInput::InputIsWorking() const {
  return XCefBrowserInputCenter::IsInputOnFocus(const_cast<XCefBrowserInput*>(this));
}
void XCefBrowserInput::InputSetFocus() { XCefBrowserInputCenter::OnInputSetFocus(this); }
void XCefBrowserInput::InputLostFocus() { XCefBrowserInputCenter::OnInputLostFocus(this); }

// Focus changes all pass through here. A dead input counts as none, and choosing the current one
// again returns early, so the press and the caret move below are not repeated. Without an event
// system or input module the override step is skipped.
void XCefBrowserInputCenter::set_CurWorkInput(XCefBrowserInput* input) {
  if (!engine::IsAlive(input)) input = nullptr;
  if (input == gCurWorkInput.Get()) return;
  gCurWorkInput = engine::Ref<XCefBrowserInput>(input);
  engine::EventSystem* es = engine::EventSystem::current();
  if (engine::BaseInputModule* module = es ? es->currentInputModule() : nullptr)
    module->set_inputOverride(input);
  if (!input) return;
  if (engine::InputField* field = input->inputField.Get()) {
    // A press is how the field takes the keyboard; then the caret goes after the text.
    engine::PointerEventData press(es);
    engine::ExecuteEvents::Execute(field->gameObject(), press, engine::ExecuteEvents::pointerDownHandler);
    field->set_caretPosition(field->textLength());
  }
}

bool XCefBrowserInputCenter::OnInputLostFocus(XCefBrowserInput* t) {
  // Only the holder can release the focus: if A loses it after B took it, B stays current and the
  // result is false.
  if (!engine::IsAlive(t) || t != gCurWorkInput.Get()) return false;
  set_CurWorkInput(nullptr);
  return true;
}

bool XCefBrowserInputCenter::IsInputOnFocus(XCefBrowserInput* t) {
  return engine::IsAlive(t) && t == gCurWorkInput.Get();
}

// ---- host wrap

bool XCefHostWrap::IsCefValid() { return Host().IsValid(); }

bool XCefHostWrap::InitCefHostWrap(XCefBrowserBase* browser) {
  if (!IsCefValid() || !browser) return false;
  // The reference must be set before the status, since SetWrapStatus reports through it; this is
  // how the browser hears of the step from None to Working.
  mBrowser = engine::Ref<XCefBrowserBase>(browser);
  SetWrapStatus(XCefHostWrapStatus::Working);
  return true;
}

void XCefHostWrap::SetWrapStatus(XCefHostWrapStatus status) {
  if (status == cefWrapStatus) return;
  XCefHostWrapStatus old = cefWrapStatus;
  cefWrapStatus = status;
  if (auto* b = mBrowser.Get()) b->Cef_OnStatusChanged(old, status);
}

// Polls once a frame and stops waiting when the status leaves Working, as Dispose makes it do. The
// coroutine uses this wrap's members after each suspension, so it must be stopped before the wrap
// is destroyed.
engine::Task XCefHostWrap::TryLinkCefHostApp() {
  // Nothing to link to without the host process: the task ends at once.
  if (!IsCefValid()) co_return;
  while (!Host().IsLinked() && cefWrapStatus == XCefHostWrapStatus::Working) co_await engine::NextFrame{};
  if (Host().IsLinked()) SetWrapStatus(XCefHostWrapStatus::Linked);
}

bool XCefHostWrap::IsHostLinked() const { return IsCefValid() && Host().IsLinked(); }

// Like the sends below, this drops the message when the host is not linked; nothing is queued or
// reported to the caller.
void XCefHostWrap::SendToHost_CloseBrowers(const std::string& tag) {
  if (IsHostLinked()) Host().SendCloseBrowser(tag);
}
void XCefHostWrap::SendToHost_JsResponse(const std::string& tag, const std::string& response) {
  if (IsHostLinked()) Host().SendJsResponse(tag, response);
}
void XCefHostWrap::SendToHost_JsDialogResponse(const std::string& tag, XMemEvtDialogType type, bool success,
                                               const std::string& input) {
  if (IsHostLinked()) Host().SendJsDialogResponse(tag, static_cast<int>(type), success, input);
}
void XCefHostWrap::SendToHost_Mouse(XMemEvtMouseType type, XMemEvtMouseButton button, int x, int y,
                                    int delta) {
  // The host receives the enumerators as plain integers, so their values are part of the message:
  // a move with no button goes out as 2 and 4.
  if (IsHostLinked()) Host().SendMouse(static_cast<int>(type), static_cast<int>(button), x, y, delta);
}

// The status changes while the browser reference is still held, so the browser is told of
// Disposed. A wrap still at None reports nothing.
void XCefHostWrap::Dispose() {
  if (cefWrapStatus != XCefHostWrapStatus::None) SetWrapStatus(XCefHostWrapStatus::Disposed);
  mBrowser = {};
}

// ---- base component

engine::Vector2 XCefBrowserBase::RectPointToBrowser(engine::Vector2 local, engine::Vector2 rectSize,
                                                    engine::Vector2 pivot, int browserWidth,
                                                    int browserHeight) {
  if (rectSize.x <= 0 || rectSize.y <= 0) return {-1, -1};
  // The pivot's share of the size brings the origin to the lower-left corner, whatever the pivot.
  float x = local.x + pivot.x * rectSize.x;
  float y = local.y + pivot.y * rectSize.y;
  // Local y grows upwards, page y downwards. For a 320 by 568 rectangle with pivot (0.5, 0.5) and
  // a 640 by 1136 page, the local point (80, 142) becomes (240, 426), flips to (240, 142) and
  // scales to (480, 284).
  y = rectSize.y - y;
  return {x * static_cast<float>(browserWidth) / rectSize.x,
          y * static_cast<float>(browserHeight) / rectSize.y};
}

// Mirrors u and keeps v: on a 640 by 1136 texture, (0.25, 0.5) gives (480, 568).
engine::Vector2 XCefBrowserBase::TexcoordToBrowser(engine::Vector2 uv, int textureWidth, int textureHeight) {
  return {(1.0f - uv.x) * static_cast<float>(textureWidth), uv.y * static_cast<float>(textureHeight)};
}

void XCefBrowserBase::OnBaseMouseEnter() {
  if (browserFocused) return;
  browserFocused = true;
  if (mHostWrap) mHostWrap->cefWrapFocused = true;
}

void XCefBrowserBase::OnBaseMouseExit() {
  if (!browserFocused) return;
  browserFocused = false;
  if (mHostWrap) mHostWrap->cefWrapFocused = false;
}

void XCefBrowserBase::OnBaseMouseDown(engine::PointerEventData&) {
  engine::Vector2 p = GetBrowserCoords();
  if (mHostWrap)
    mHostWrap->SendToHost_Mouse(XMemEvtMouseType::ButtonDown, XMemEvtMouseButton::Left, static_cast<int>(p.x),
                                static_cast<int>(p.y), 0);
}

void XCefBrowserBase::OnBaseMouseUp(engine::PointerEventData&) {
  engine::Vector2 p = GetBrowserCoords();
  if (mHostWrap)
    mHostWrap->SendToHost_Mouse(XMemEvtMouseType::ButtonUp, XMemEvtMouseButton::Left, static_cast<int>(p.x),
                                static_cast<int>(p.y), 0);
}

void XCefBrowserBase::SetBrowserFocus(bool b) {
  if (browserFocused != b) browserFocused = b;
  if (mHostWrap && mHostWrap->cefWrapFocused != b) mHostWrap->cefWrapFocused = b;
}

void XCefBrowserBase::Cef_OnStatusChanged(XCefHostWrapStatus oldStatus, XCefHostWrapStatus newStatus) {
  XLog::LogWarning("CefOnStatusChanged | ", static_cast<int>(oldStatus), " | ", static_cast<int>(newStatus));
  browserStatus = mHostWrap ? newStatus : XCefHostWrapStatus::None;
}

void XCefBrowserBase::Cef_OnCoroutineExit() {
  XLog::LogWarning("CefOnCoroutineExit");
  StopLinkTask();
}

void XCefBrowserBase::Cef_OnTextureBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || !browserTexture) return;
  std::lock_guard lock(mPixelLock);
  // Raw RGBA rows, bottom first; a delivery of another size is not this texture's.
  const std::size_t w = static_cast<std::size_t>(browserTexture->width());
  const std::size_t h = static_cast<std::size_t>(browserTexture->height());
  // Four bytes a pixel, so a 640 by 1136 texture takes exactly 2,908,160 bytes. The check also
  // keeps the index 4 * i + 3 inside the span.
  if (bytes.size() != w * h * 4) return;
  std::vector<engine::Color32> pixels(w * h);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = engine::Color32(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]);
  browserTexture->SetPixels32(pixels);
  browserTexture->Apply(false);
}

void XCefBrowserBase::Cef_OnInputRequest(int inputMode) {
  XLog::LogWarning("CefOnInputRequest | ", inputMode);
  XCefBrowserInput* input = browserInput.Get();
  if (!input) return;
  // Mode 1 releases the keyboard; any other value takes it.
  if (inputMode == 1)
    input->InputLostFocus();
  else
    input->InputSetFocus();
}

void XCefBrowserBase::Cef_OnUrlLoaded(const std::string& url, int httpStatusCode) {
  XLog::LogWarning("CefOnUrlLoaded | ", url, " | ", httpStatusCode);
}

void XCefBrowserBase::Cef_OnJsDialog(const std::string& message, const std::string& prompt,
                                     XMemEvtDialogType type) {
  XLog::LogWarning("CefOnJsDialog | ", message, " | ", prompt, " | ", static_cast<int>(type));
}

void XCefBrowserBase::Cef_OnJsQuery(const std::string& query) { XLog::LogWarning("CefOnJsQuery | ", query); }

bool XCefBrowserBase::EnableBrowser() {
  if (!XCefHostWrap::IsCefValid()) {
    XLog::LogWarning("cef unsupport this platform");
    return false;
  }
  // Has to be assigned before InitCefHostWrap, whose status callback reads mHostWrap and would
  // otherwise record None. If the start fails, the wrap is dropped again and hostWrap() returns
  // null.
  mHostWrap = std::make_unique<XCefHostWrap>();
  if (!mHostWrap->InitCefHostWrap(this)) {
    mHostWrap.reset();
    return false;
  }
  mLinkTask = StartCoroutine(mHostWrap->TryLinkCefHostApp());
  // True means that the wait for the link has begun, not that the host is linked.
  return true;
}

void XCefBrowserBase::OnEnable() {
  if (!EnableBrowser()) set_enabled(false);
}

void XCefBrowserBase::StopLinkTask() {
  if (mLinkTask) StopCoroutine(mLinkTask);
  mLinkTask = {};
}

void XCefBrowserBase::DestroyBrowserTexture() { browserTexture.reset(); }

void XCefBrowserBase::InitBrowserInput() {
  if (browserInput) return;
  engine::GameObject* go = gameObject();
  if (!engine::IsAlive(go)) return;
  engine::Transform* t = go->transform()->Find(browserInputTag);
  engine::GameObject* child = t ? t->gameObject() : XUtility::NewGameObject(browserInputTag, go);
  auto* input = child->GetComponent<XCefBrowserInput>();
  if (!input) input = child->AddComponent<XCefBrowserInput>();
  browserInput = engine::Ref<XCefBrowserInput>(input);
}

// The order matters: the link task runs in a member function of the wrap, so it stops first, and
// Dispose then reports the last status while the wrap still exists. OnApplicationQuit calls this
// too, so each step has to cope with a second run.
void XCefBrowserBase::OnDestroy() {
  StopLinkTask();
  if (mHostWrap) mHostWrap->Dispose();
  mHostWrap.reset();
  DestroyBrowserTexture();
}

void XCefBrowserBase::OnApplicationQuit() {
  XLog::LogWarning("OnApplicationQuit");
  OnDestroy();
}

// ---- 3D

bool XCefBrowser::EnableBrowser() {
  // References set beforehand are kept, and the object's own parts fill the gaps. The base runs
  // last, so a missing part fails before a wrap or link task is made. No camera is looked up here:
  // one must be assigned, whereas the 2D browser falls back to the launcher's UI camera.
  if (!browserMeshRender)
    browserMeshRender = engine::Ref<engine::MeshRenderer>(GetComponent<engine::MeshRenderer>());
  if (!browserMeshRender) {
    XLog::LogError("XCefBrowser lost MeshRenderer");
    return false;
  }
  if (!browserMat) browserMat = engine::Ref<engine::Material>(browserMeshRender->sharedMaterial());
  if (!browserMat) {
    XLog::LogError("XCefBrowser lost browserMat");
    return false;
  }
  if (!eventCamera) {
    XLog::LogError("XCefBrowser lost camera");
    return false;
  }
  return XCefBrowserBase::EnableBrowser();
}

// Casts a ray through the pointer, up to raycastDistance, and turns the texture coordinate it hits
// into pixels. The scale is the texture's size, not the one in browserArgs, so without a texture
// there is no position.
engine::Vector2 XCefBrowser::GetBrowserCoords() {
  engine::Camera* camera = eventCamera.Get();
  if (!camera) return {-1, -1};
  engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
  int hits = engine::Physics::RaycastNonAlloc(ray, mHits, raycastDistance);
  if (hits <= 0 || !browserTexture) return {-1, -1};
  return TexcoordToBrowser(mHits[0].textureCoord, browserTexture->width(), browserTexture->height());
}

// ---- 2D

bool XCefBrowser2D::EnableBrowser() {
  if (!browserRawImg) browserRawImg = engine::Ref<engine::RawImage>(GetComponent<engine::RawImage>());
  if (!browserRawImg) {
    XLog::LogError("XCefBrowserBase lost RawImage");
    return false;
  }
  if (!eventCamera) eventCamera = ZelmoraLauncher::Zelmora_uiCamera;
  return XCefBrowserBase::EnableBrowser();
}

engine::Vector2 XCefBrowser2D::GetBrowserCoords() {
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect) return {-1, -1};
  engine::Vector3 mouse = engine::Input::mousePosition();
  engine::Vector2 local;
  if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {mouse.x, mouse.y},
                                                                        eventCamera.Get(), local))
    return {-1, -1};
  // Scales to the page size in browserArgs, so this mapping does not need a texture.
  return RectPointToBrowser(local, rect->sizeDelta(), rect->pivot(), browserArgs->browserWidth,
                            browserArgs->browserHeight);
}

void XCefBrowser2D::OnBaseMouseEnter() {
  XCefBrowserBase::OnBaseMouseEnter();
  // At most one polling task: a second enter without an exit keeps the first. The exit clears the
  // handle so that the next enter can start a new one.
  if (!mOverTask) mOverTask = StartCoroutine(PointerOverTask());
}

void XCefBrowser2D::OnBaseMouseExit() {
  XCefBrowserBase::OnBaseMouseExit();
  if (mOverTask) StopCoroutine(mOverTask);
  mOverTask = {};
}

// Samples the pointer about ten times a second while it is over the rectangle, and ends by itself
// when the wrap or the link is gone.
engine::Task XCefBrowser2D::PointerOverTask() {
  while (mHostWrap && mHostWrap->IsHostLinked()) {
    engine::Vector2 p = GetBrowserCoords();
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    // Whole pixels are compared, so a move from (12.9, 40.2) to (12.1, 40.8) stays at (12, 40) and
    // sends nothing.
    if (x != browserPosX || y != browserPosY) {
      browserPosX = x;
      browserPosY = y;
      mHostWrap->SendToHost_Mouse(XMemEvtMouseType::MouseMove, XMemEvtMouseButton::None, x, y, 0);
    }
    co_await engine::WaitSeconds{0.1f};
  }
}

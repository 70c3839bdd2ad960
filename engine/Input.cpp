/*
 * Turns injected events into one frame's steady input. The Inject methods write to pending fields,
 * and BeginFrame moves these into the fields that the getters read, so what is injected during a
 * frame does not change that frame's answers. Keys, touches and axes are used up by that step;
 * mouse position and acceleration are copied and so last until the next injection. All of it lives
 * in one InputState, which Reset replaces whole.
 */
#include "engine/Input.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/MainThread.h"

namespace engine {
namespace {

struct InputState {
  std::set<KeyCode> held, down, up;
  std::vector<std::pair<KeyCode, bool>> pendingKeys;  // key, pressed
  std::vector<Touch> touches, pendingTouches;
  Vector3 mouse, pendingMouse;
  Vector3 acceleration, pendingAcceleration;
  std::map<std::string, float, std::less<>> axes, pendingAxes;
  bool multiTouch = true;
};

InputState& S() {
  static InputState s;
  return s;
}

// Relies on the mouse keys being consecutive: button 1 gives 323 + 1 = 324, which is Mouse1.
// Callers check for 0..2 first.
KeyCode MouseKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }

}  // namespace

bool Input::GetKeyDown(KeyCode key) { return S().down.count(key) != 0; }
bool Input::GetKeyUp(KeyCode key) { return S().up.count(key) != 0; }
bool Input::GetKey(KeyCode key) { return S().held.count(key) != 0; }
bool Input::anyKeyDown() { return !S().down.empty(); }
bool Input::GetMouseButtonDown(int button) {
  return button >= 0 && button < 3 && GetKeyDown(MouseKey(button));
}
bool Input::GetMouseButtonUp(int button) { return button >= 0 && button < 3 && GetKeyUp(MouseKey(button)); }
bool Input::GetMouseButton(int button) { return button >= 0 && button < 3 && GetKey(MouseKey(button)); }
Vector3 Input::mousePosition() { return S().mouse; }
Vector3 Input::acceleration() { return S().acceleration; }
void Input::InjectAcceleration(Vector3 g) {
  ENGINE_ASSERT_MAIN_THREAD();
  S().pendingAcceleration = g;
}

float Input::GetAxis(std::string_view name) {
  auto it = S().axes.find(name);
  return it != S().axes.end() ? it->second : 0.0f;
}

void Input::InjectAxis(std::string name, float value) {
  ENGINE_ASSERT_MAIN_THREAD();
  S().pendingAxes[std::move(name)] = value;
}

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
  if (index < 0 || index >= touchCount()) return {};
  return S().touches[static_cast<std::size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return S().touches; }
bool Input::multiTouchEnabled() { return S().multiTouch; }
void Input::set_multiTouchEnabled(bool enabled) { S().multiTouch = enabled; }

void Input::InjectKeyDown(KeyCode key) {
  ENGINE_ASSERT_MAIN_THREAD();
  S().pendingKeys.emplace_back(key, true);
}
void Input::InjectKeyUp(KeyCode key) {
  ENGINE_ASSERT_MAIN_THREAD();
  S().pendingKeys.emplace_back(key, false);
}
void Input::InjectTouch(const Touch& touch) {
  ENGINE_ASSERT_MAIN_THREAD();
  S().pendingTouches.push_back(touch);
}
void Input::InjectMousePosition(Vector3 position) {
  ENGINE_ASSERT_MAIN_THREAD();
  S().pendingMouse = position;
}

void Input::BeginFrame() {
  InputState& s = S();
  s.down.clear();
  s.up.clear();
  // Replayed in injection order, so a press and then a release within one frame set both down and
  // up and leave the key not held.
  for (auto [key, pressed] : s.pendingKeys) {
    if (pressed) {
      // Every injected press is a press, even of a key already held.
      s.held.insert(key);
      s.down.insert(key);
    } else if (s.held.erase(key)) {
      // Reached when erase removed the key; a release of a key that was not held reports nothing.
      s.up.insert(key);
    }
  }
  s.pendingKeys.clear();
  s.touches = std::move(s.pendingTouches);
  // A moved-from container has unspecified contents, so it is emptied before new touches are
  // added.
  s.pendingTouches.clear();
  // Keeps the touch injected first, whatever its fingerId.
  if (!s.multiTouch && s.touches.size() > 1) s.touches.resize(1);
  s.mouse = s.pendingMouse;
  s.acceleration = s.pendingAcceleration;
  s.axes = std::move(s.pendingAxes);
  s.pendingAxes.clear();
}

void Input::Reset() { S() = InputState{}; }

}  // namespace engine

#pragma once
// Keys and touches of the current frame. Tests and the player inject events; the World's input
// phase makes those injected since the last frame this frame's input.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Vector.h"

namespace engine {

enum class KeyCode {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A = 97,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  UpArrow = 273,
  DownArrow,
  RightArrow,
  LeftArrow,
  F1 = 282,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  RightShift = 303,
  LeftShift = 304,
  Mouse0 = 323,
  Mouse1,
  Mouse2,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  float deltaTime = 0;
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // The key went down / up in this frame; is held now.
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool anyKeyDown();
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool GetMouseButton(int button);
  static Vector3 mousePosition();
  // The device's acceleration in g, as last injected (it stays until the next injection).
  static Vector3 acceleration();

  // A named axis of this frame ("Mouse ScrollWheel", "Horizontal", ...); 0 unless injected.
  static float GetAxis(std::string_view name);

  static int touchCount();
  // Index out of range gives a default touch.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static bool multiTouchEnabled();
  static void set_multiTouchEnabled(bool enabled);

  // Injection, effective from the next frame's input phase.
  static void InjectKeyDown(KeyCode key);
  static void InjectKeyUp(KeyCode key);
  // A touch seen during exactly one frame (inject one per frame for a gesture).
  static void InjectTouch(const Touch& touch);
  static void InjectMousePosition(Vector3 position);
  static void InjectAcceleration(Vector3 g);
  // An axis value seen during exactly one frame.
  static void InjectAxis(std::string name, float value);

 private:
  friend class World;
  static void BeginFrame();
  static void Reset();
};

}  // namespace engine

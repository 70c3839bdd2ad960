#pragma once
// The gesture core's small types: the touch record of one finger slot, the screen rectangle,
// the recognizer states and the swipe directions, and the text form of their values.
// Positions are screen pixels as the platform reports them, y growing upward.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Vector.h"

// One record per finger slot, refilled every frame. Recognizers keep the records they follow,
// so a later touch in the same slot continues a gesture that an earlier one began.
class TKTouch {
 public:
  explicit TKTouch(int fingerId) : fingerId(fingerId) {}

  const int fingerId;
  engine::Vector2 position;
  engine::Vector2 startPosition;  // where the touch was in its last Began frame
  engine::Vector2 deltaPosition;
  float deltaTime = 0;
  int tapCount = 0;
  engine::TouchPhase phase = engine::TouchPhase::Ended;  // Canceled is stored as Ended

  // Copies a platform touch into the record.
  void Fill(const engine::Touch& touch);
  std::string ToString() const;
};

using TKTouchList = std::vector<std::shared_ptr<TKTouch>>;

// A screen rectangle; contains() is inclusive on all four edges.
struct TKRect {
  float x = 0, y = 0, width = 0, height = 0;

  TKRect() = default;
  TKRect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  engine::Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool contains(engine::Vector2 p) const { return x <= p.x && p.x <= xMax() && y <= p.y && p.y <= yMax(); }
  std::string ToString() const;
};

enum class TKGestureRecognizerState {
  Possible = 0,
  Began = 1,
  FailedOrEnded = 2,
  RecognizedAndStillRecognizing = 3,
  Recognized = 4,
};

enum class TKSwipeDirection : std::uint32_t {
  None = 1,
  Left = 2,
  Right = 4,
  Up = 8,
  Down = 16,
  UpLeft = 32,
  DownLeft = 64,
  UpRight = 128,
  DownRight = 256,
  Horizontal = 6,
  Vertical = 24,
  Cardinal = 30,
  DiagonalUp = 160,
  DiagonalDown = 320,
  DiagonalLeft = 96,
  DiagonalRight = 384,
  Diagonal = 480,
  RightSide = 388,
  LeftSide = 98,
  TopSide = 168,
  BottomSide = 336,
  All = 510,
};

namespace tk {
// "(x, y)" with each component in its shortest round-trip form.
std::string Text(engine::Vector2 v);
std::string Text(float v);
const char* PhaseName(engine::TouchPhase phase);
const char* StateName(TKGestureRecognizerState state);
const char* DirectionName(TKSwipeDirection direction);
}  // namespace tk

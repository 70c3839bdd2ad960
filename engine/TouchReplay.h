#pragma once
// Recorded touches played back into the engine's input, frame by frame: the player's
// --touch-replay option and the touch tests use the same reader and player.
//
// The file is text, one touch per line:
//
//   # frame  finger  phase   x      y      [taps]
//     1      0       Began   100    200
//     2      0       Moved   130.5  200
//     3      0       Ended   130.5  200    1
//
// | field  | form                                                   | range              |
// |--------|--------------------------------------------------------|--------------------|
// | frame  | decimal integer; never smaller than the line before's  | 1 .. kMaxFrame     |
// | finger | decimal integer; once per frame                        | 0 .. kMaxFinger    |
// | phase  | Began, Moved, Stationary, Ended or Canceled            |                    |
// | x, y   | decimal number, screen pixels from the bottom left     | |v| <= kMaxCoord   |
// | taps   | decimal integer, optional (1 when left out)            | 1 .. kMaxTaps      |
//
// Fields are separated by spaces or tabs; "#" starts a comment that runs to the end of the line;
// blank lines are skipped; a line ends with "\n" or "\r\n". Anything else (another field, a
// number that does not parse whole, a byte below 0x20 other than a tab) refuses the whole file.
// A file holds at most kMaxBytes bytes and a frame at most kMaxTouchesPerFrame touches.
//
// Each touch's position change is taken from the same finger's previous line (zero on Began and
// on a finger's first line); its time change is the frame time when it is fed.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"

namespace engine {

struct TouchReplayFrame {
  int frame = 0;
  std::vector<Touch> touches;  // in file order
};

struct TouchReplay {
  static constexpr std::size_t kMaxBytes = 4u << 20;
  static constexpr std::size_t kMaxLineBytes = 256;
  static constexpr int kMaxFrame = 10'000'000;
  static constexpr int kMaxFinger = 31;
  static constexpr int kMaxTaps = 100;
  static constexpr float kMaxCoord = 1.0e6f;
  static constexpr std::size_t kMaxTouchesPerFrame = 10;

  // Frames that have touches, by ascending frame number.
  std::vector<TouchReplayFrame> frames;

  // The replay in `text`; on a refusal false, `out` untouched and `error` saying
  // "line N: what" (or what is wrong with the whole text).
  static bool Parse(std::string_view text, TouchReplay& out, std::string& error);
  // The same for a file; a missing or unreadable file, or one over kMaxBytes, is refused.
  static bool Load(const std::string& path, TouchReplay& out, std::string& error);
};

// Feeds a replay into the input of the live World: the touches of frame f are this frame's touches
// in the f-th frame that runs after the player was made (frame 1 is the first Step after it).
// Main thread only; the World must outlive the player.
class TouchReplayPlayer {
 public:
  explicit TouchReplayPlayer(TouchReplay replay);
  ~TouchReplayPlayer();
  TouchReplayPlayer(const TouchReplayPlayer&) = delete;
  TouchReplayPlayer& operator=(const TouchReplayPlayer&) = delete;

  // Every recorded frame has been fed.
  bool finished() const;
  // Frames run since the player was made.
  int framesRun() const;

 private:
  struct State;
  std::shared_ptr<State> mState;
};

}  // namespace engine

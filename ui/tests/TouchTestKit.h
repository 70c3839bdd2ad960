// Shared ground of the touch tests: a world at dpi 254 (100 pixels per centimetre) with a touch
// kit, recorded touch tables played through the replay player, and a log of gesture events with
// the record's values at the moment of each event.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/TouchReplay.h"
#include "engine/World.h"
#include "ui/touch/TKAbstractGestureRecognizer.h"
#include "ui/touch/TouchKit.h"
#include "ui/touch/XTouchGesture.h"

namespace touchtest {

struct Seen {
  std::string event;
  int touchCount = 0;
  engine::Vector2 position, position_Prev, startPoint, endPoint;
  float passTime = 0, tapDelta = 0, panDelta = 0, pinchDelta = 0, swipeVelocity = 0;
  TKSwipeDirection swipeTKDir = TKSwipeDirection::All;
  bool isTouchOnUI = false;
};

class TouchWorld : public ::testing::Test {
 protected:
  TouchWorld() {
    engine::Screen::set_dpi(254);
    kitObject = engine::GameObject::Create("touch");
    kit = kitObject->AddComponent<TouchKit>();
  }

  // Plays a recorded-touch table from the next frame on, dt seconds a frame, and runs `after`
  // more frames without touches.
  void Play(std::string_view table, double dt = 0.1, int after = 0) {
    engine::TouchReplay replay;
    std::string error;
    ASSERT_TRUE(engine::TouchReplay::Parse(table, replay, error)) << error;
    const int frames = replay.frames.empty() ? 0 : replay.frames.back().frame;
    engine::TouchReplayPlayer player(std::move(replay));
    world.StepFrames(frames + after, dt);
  }

  // Adds a recognizer to the core, made as the system makes them.
  template <class T>
  std::shared_ptr<T> Add() {
    auto r = TKAbstractGestureRecognizer::Make<T>();
    TouchKit::addGestureRecognizer(r);
    return r;
  }

  void Watch(TKGestureEvent& event, std::string name) {
    event.Add(TKGestureAction::Native([this, name](const std::shared_ptr<XTouchGesture>& g) {
      seen.push_back({name, g->touchCount(), g->position(), g->position_Prev, g->startPoint, g->endPoint, g->passTime,
                      g->tapDelta, g->panDelta, g->pinchDelta, g->swipeVelocity, g->swipeTKDir, g->isTouchOnUI});
    }));
  }
  std::vector<std::string> Events() const {
    std::vector<std::string> names;
    for (const Seen& s : seen) names.push_back(s.event);
    return names;
  }
  long Count(const std::string& name) const {
    return std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.event == name; });
  }

  engine::World world;
  engine::GameObject* kitObject = nullptr;
  TouchKit* kit = nullptr;
  std::vector<Seen> seen;
};

using Names = std::vector<std::string>;

// Table lines holding a finger still from frame `from` to frame `to`.
inline std::string Held(int finger, float x, float y, int from, int to) {
  std::string lines;
  for (int f = from; f <= to; ++f)
    lines += std::to_string(f) + " " + std::to_string(finger) + " Stationary " + std::to_string(x) + " " +
             std::to_string(y) + "\n";
  return lines;
}

}  // namespace touchtest

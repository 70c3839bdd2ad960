// The per-frame touch pass allocates nothing once its records and lists exist: two fingers
// moving under all seven recognizers, with native callbacks, counted by a replaced operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/Input.h"
#include "ui/tests/TouchTestKit.h"
#include "ui/touch/XTouchKit.h"

namespace {
// The replaced operators serve the whole test program, so counting is switched on just around the
// call being measured; allocations by the test framework or the world's step don't count.
bool gCounting = false;
long gAllocations = 0;

void* Allocate(std::size_t size) {
  if (gCounting) ++gAllocations;
  // A request for zero bytes asks for one, because malloc(0) may return null and that would be
  // taken for running out of memory.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The exception has to be caught here: leaving a noexcept function, it would end the program.
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
// Memory now comes from malloc, so every matching delete must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct TouchAllocations : touchtest::TouchWorld {};

TEST_F(TouchAllocations, TwoTouchesAndSevenRecognizersAllocateNothingAfterTheFirstFrame) {
  auto* touch = kitObject->AddComponent<XTouchKit>();
  int events = 0;
  auto count = XTouchKit::XTouchCallback::Native([&](const std::shared_ptr<XTouchGesture>&) { ++events; });
  touch->AddTouchTap("t", nullptr, count);
  touch->AddTouchPan("t", nullptr, nullptr, count, count);
  touch->AddTouchPinch("t", nullptr, nullptr, count, count);
  touch->AddLongPress("t", nullptr, nullptr, count, count);
  touch->AddTouchSwipe("t", nullptr, count);
  touch->AddTouchSwipeOnPan("t", nullptr, count);
  touch->AddEdgePan("t", nullptr, nullptr, count, count);
  ASSERT_EQ(kit->_gestureRecognizers.size(), 7u);
  // Otherwise the kit could run its own pass during Step, outside the counted stretch.
  kit->shouldAutoUpdateTouches = false;

  long counted = 0;
  for (int frame = 0; frame < 40; ++frame) {
    for (int finger = 0; finger < 2; ++finger) {
      engine::Touch t;
      t.fingerId = finger;
      // Frame 0 creates the touch records and stays uncounted. From then on the gap along x grows
      // by 150 - 120 = 30 pixels a frame, which keeps the pinch busy too.
      t.phase = frame == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved;
      // the fingers spread and wander, 1.2 cm a frame and more
      t.position = {200.0f + finger * 300 + frame * (finger ? 150.0f : 120.0f), 400.0f + (frame % 3) * 90.0f};
      engine::Input::InjectTouch(t);
    }
    world.Step(0.05);
    gAllocations = 0;
    gCounting = frame > 0;
    TouchKit::updateTouches(0);
    gCounting = false;
    counted += gAllocations;
  }
  EXPECT_EQ(counted, 0);
  // Without this, a pass that recognized nothing would also reach zero allocations.
  EXPECT_GT(events, 40);  // the callbacks did run
}

}  // namespace

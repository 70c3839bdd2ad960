// A steady frame allocates nothing: the frame loop's lists keep their room from frame to frame,
// and a camera clearing its target to the same colour keeps the picture.

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/RenderLog.h"
#include "engine/World.h"
#include "engine/tests/AllocCounter.h"

namespace {

using engine::GameObject;

class EveryPhase : public engine::MonoBehaviour {
 public:
  int updates = 0, lateUpdates = 0, fixedUpdates = 0, ticks = 0;

  engine::Task Ticks() {
    for (;;) {
      co_await engine::NextFrame{};
      ++ticks;
    }
  }
  engine::Task Waits() { co_await engine::WaitSeconds{1000}; }

 protected:
  void Update() override { ++updates; }
  void LateUpdate() override { ++lateUpdates; }
  void FixedUpdate() override { ++fixedUpdates; }
};

// The allocations of `frames` frames after the first few (starts, phase lists, the lists' room).
long SteadyAllocations(engine::World& world, int frames) {
  world.StepFrames(3, 1.0 / 30);
  alloccount::Start();
  world.StepFrames(frames, 1.0 / 30);
  return alloccount::Stop();
}

TEST(FrameAllocation, AnEmptyWorldAllocatesNothing) {
  engine::World world;
  EXPECT_EQ(SteadyAllocations(world, 10), 0);
}

TEST(FrameAllocation, CamerasBehavioursTasksAndWaitingDestroysAllocateNothing) {
  engine::World world;
  auto* back = GameObject::Create("Back")->AddComponent<engine::Camera>();
  back->set_clearFlags(engine::CameraClearFlags::SolidColor);
  back->set_depth(5);
  auto* front = GameObject::Create("Front")->AddComponent<engine::Camera>();
  front->set_depth(-1);
  auto* b = GameObject::Create("Behaviour")->AddComponent<EveryPhase>();
  b->StartCoroutine(b->Ticks());
  b->StartCoroutine(b->Waits());
  engine::Destroy(GameObject::Create("Later"), 1000);
  const long long records = engine::RenderLog::appended();

  EXPECT_EQ(SteadyAllocations(world, 10), 0);
  // The frames did their work: both cameras rendered, every phase and task ran.
  EXPECT_EQ(back->renderCount(), 13);
  EXPECT_EQ(front->renderCount(), 13);
  EXPECT_EQ(engine::RenderLog::appended() - records, 26);
  EXPECT_EQ(b->updates, 13);
  EXPECT_EQ(b->lateUpdates, 13);
  EXPECT_GT(b->fixedUpdates, 13);
  EXPECT_EQ(b->ticks, 13);
}

}  // namespace

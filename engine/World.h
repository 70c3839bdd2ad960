#pragma once
// The world: scenes and their objects, the behaviours and tasks it drives, and the frame.
//
// One frame, World::Step(dt), runs these phases in this order:
//   1. time      frameCount + 1; unscaled delta dt, game delta dt * timeScale; a manual clock
//                advances by dt
//   2. input     console lines queued by other threads reach Application::logMessageReceived;
//                injected keys, axes and touches become this frame's input
//   3. update    Start of every behaviour that runs and has not started, then Update of every
//                started running behaviour (in the order they were added), then the tweens
//                and the playing audio sources
//   4. tasks     the loader workers' finished work is applied (LoadWorkers), then tasks waiting
//                for the next frame, seconds, real time, a predicate or another task are
//                resumed, in the order they were started
//   4b. animation the running animators step their state machines (Animator::UpdateAll), then
//                the running legacy animations play their clips (Animation::UpdateAll), with
//                the game delta
//   4c. navigation the navigation step (NavMesh::Step): finished builds swapped in, the pre-update
//                event, then the agents move with the game delta
//   5. late      LateUpdate
//   6. fixed     once per whole fixed time step accumulated (scaled time): FixedUpdate, then
//                the physics step (rigid bodies, trigger contacts; Physics.h)
//   6b. canvases the canvas pass (CanvasPass): the UI is laid out, clipped, rebuilt and
//                recorded in draw order
//   7. cameras   every running camera by depth renders (pre-render, clear, image effects,
//                post-render), then the cameraPhase event; then temporary render textures
//                idle for 15 frames are freed
//   8. end       tasks waiting for the end of the frame
//   9. destroy   deferred destroys whose time has come, in request order
//  10. quit      after a quit request: OnApplicationQuit, Application::quitting, settings saved
// A behaviour added during a phase joins from the next phase that starts after it.
//
// Each of Update, LateUpdate and FixedUpdate keeps a list of the started, running behaviours
// that override it, in the order they were added. The lists change only when a behaviour starts,
// stops running or is destroyed (a stopped one leaves a vacant slot, swept at the frame's end;
// one that runs again takes its slot back or joins at the next phase), so a frame visits only
// the behaviours that do something in each phase.
//
// Exactly one World exists at a time, on the main thread (the thread that built it). Building
// one resets the engine's class-wide state (Time, Application, Screen, Input, stored settings,
// tweens, audio, the device profile, global shader values, temporary render textures, the
// render log); World::Current() reaches it. Destroying it destroys every object (OnDisable,
// OnDestroy) and removes the folders it defaulted.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/MonoBehaviour.h"
#include "engine/Scene.h"
#include "engine/SystemInfo.h"

namespace engine {

class GameObject;
class MonoBehaviour;
class Object;

struct WorldOptions {
  ApplicationOptions application;
  // The player runs on the wall clock; tests on a manual clock that Step advances.
  bool wallClock = false;
  // Name of the first, active scene.
  std::string sceneName = "Main";
  // What the device can render (SystemInfo).
  DeviceProfile device;
  // The player's build list: scene paths by build index (a scene's name is its file name without
  // the extension). Build scenes carry no content here; scenes with content come from bundles.
  std::vector<std::string> buildScenes;
};

enum class FramePhase {
  Idle,
  Time,
  Input,
  Update,
  Tasks,
  Animation,
  Navigation,
  LateUpdate,
  FixedUpdate,
  Canvases,
  Cameras,
  EndOfFrame,
  Destroy,
  Quit
};

struct RunLimits {
  int maxFrames = 0;                        // 0: no limit
  double maxSeconds = 0.0;                  // of real time; 0: no limit
  const std::atomic<bool>* stop = nullptr;  // set from outside (a signal handler) to stop
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The live World, or null.
  static World* Current();

  // One frame with an unscaled delta of dt seconds.
  void Step(double dt);
  void StepFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
  }
  // The player loop: frames at the target frame rate on the clock until a quit request, the
  // frame count, the run time or the stop flag. Returns the number of frames run.
  int Run(const RunLimits& limits);

  // The manual clock of tests (advance it to let real time pass without a frame); null on the
  // wall clock.
  ManualClock* manualClock() { return mOptions.wallClock ? nullptr : &mManualClock; }
  double Now() const;
  double realtimeSinceStartup() const;
  FramePhase phase() const { return mPhase; }
  bool tearingDown() const { return mTearingDown; }

  const std::vector<std::string>& buildScenes() const { return mOptions.buildScenes; }

  // Raised in the cameras phase after the cameras' own hooks.
  Event<>& cameraPhase() { return mCameraPhase; }

  // Engine internals used by the scene classes.
  struct SceneData {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    bool loaded = true;
    std::vector<std::shared_ptr<GameObject>> roots;
  };
  SceneData* FindScene(int handle);
  SceneData& ActiveSceneData();
  int activeSceneHandle() const { return mActiveScene; }
  void SetActiveSceneHandle(int handle) { mActiveScene = handle; }
  int dontDestroyOnLoadHandle() const { return mDontDestroyScene; }
  // Loaded scenes in load order, the hidden scene last.
  std::vector<SceneData*> Scenes();
  SceneData& CreateSceneData(std::string name, int buildIndex);
  void RemoveSceneData(int handle);
  void MoveRootToScene(GameObject* root, int handle);

  void RegisterBehaviour(const std::shared_ptr<MonoBehaviour>& behaviour);
  // A registered behaviour started or stopped running, or is going.
  void BehaviourRunningChanged(MonoBehaviour* behaviour, bool running);
  void BehaviourGone(MonoBehaviour* behaviour);
  void ScheduleDestroy(Object* object, float delaySeconds);
  std::shared_ptr<CoroutineState> StartTask(MonoBehaviour* owner, Task task);
  void StopTask(CoroutineState* state);
  void StopTasksOf(const MonoBehaviour* owner);
  int CountTasksOf(const MonoBehaviour* owner) const;
  // Application events to every behaviour of an active object.
  void DeliverFocus(bool hasFocus);
  void DeliverPause(bool paused);

 private:
  struct PendingDestroy {
    std::weak_ptr<Object> object;
    double atTime;
  };
  // The behaviours of one phase by registration order; null marks a vacant slot.
  struct PhaseSlot {
    MonoBehaviour* behaviour;
    std::uint64_t seq;
  };
  struct PhaseList {
    explicit PhaseList(std::uint8_t phaseBit) : bit(phaseBit) {}
    std::uint8_t bit;
    std::vector<PhaseSlot> slots;
    std::vector<std::weak_ptr<Object>> joining;  // to be placed at the next phase
    std::size_t vacant = 0;
  };
  void RunStarts();
  void RunBehaviours(PhaseList& list);
  static PhaseSlot* FindSlot(PhaseList& list, std::uint64_t seq);
  void JoinPhases(MonoBehaviour* behaviour);
  void LeavePhases(MonoBehaviour* behaviour);
  static void PlaceJoining(PhaseList& list);
  void ResumeTasks(FramePhase phase);
  // Takes a finished task off the list, or leaves it for the end of the running pass.
  void DropTask(const std::shared_ptr<CoroutineState>& state);
  void Resume(const std::shared_ptr<CoroutineState>& state);
  void RunDestroys();
  void DeliverQuit();
  // The other engine services' share of the frame (input, tweens, settings).
  static void ResetEngineStatics();
  void OnInputPhase();
  void OnAfterUpdate();
  void OnQuitDelivered();
  template <class F>
  void ForEachBehaviour(F&& f);
  void CompactBehaviours();

  WorldOptions mOptions;
  ManualClock mManualClock;
  WallClock mWallClock;
  double mStartTime = 0;
  FramePhase mPhase = FramePhase::Idle;
  std::vector<std::unique_ptr<SceneData>> mScenes;
  int mNextSceneHandle = 1;
  int mActiveScene = 0;
  int mDontDestroyScene = 0;
  std::vector<std::weak_ptr<MonoBehaviour>> mBehaviours;  // every registered one, for the events
  std::size_t mGoneBehaviours = 0;                        // since mBehaviours was last swept
  std::vector<std::weak_ptr<Object>> mStarting;           // running, not started yet
  PhaseList mUpdates{kPhaseUpdate}, mLateUpdates{kPhaseLateUpdate}, mFixedUpdates{kPhaseFixedUpdate};
  std::vector<std::shared_ptr<CoroutineState>> mTasks;
  using TaskSnapshot = std::vector<std::pair<std::shared_ptr<CoroutineState>, std::uint64_t>>;
  TaskSnapshot mTaskSnapshot;  // ResumeTasks' list, kept for its room
  int mTaskPasses = 0;                // ResumeTasks calls running
  bool mTasksFinishedInPass = false;  // finished tasks left on mTasks until they return
  std::vector<PendingDestroy> mDestroys;
  Event<> mCameraPhase;
  std::string mTempRoot;  // removed at the end when the folders were defaulted
  // Console lines on their way to Application::logMessageReceived. Shared with the console
  // handler, which other threads may still be running while the World goes.
  struct LogRelay {
    struct Line {
      std::string message, stackTrace;
      LogType type;
    };
    std::mutex mutex;
    std::vector<Line> queue;
    std::size_t dropped = 0;
    bool delivering = false;  // main thread only
  };
  std::shared_ptr<LogRelay> mLogRelay;
  int mLogHandler = 0;
  void DeliverQueuedLogs();
  bool mTearingDown = false;
};

}  // namespace engine

/*
 * Builds, steps and tears down the one live world that the rest of the engine reaches through
 * World::Current(). Registration gives a behaviour a rising number, and that number fixes its
 * place in everything that follows: newly running behaviours pass through mStarting and RunStarts
 * into the sorted phase lists that RunBehaviours walks. Tasks run to their first suspension in
 * StartTask, then wait in mTasks until ResumeTasks finds their condition met. User code called
 * from these loops may start, stop or destroy almost anything, so the loops work on swapped-out
 * lists, snapshots or fixed indices, and removals are mostly put off to the end of a pass or
 * frame.
 */
#include "engine/World.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/Animator.h"
#include "engine/AssetBundle.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/CoroutineState.h"
#include "engine/DebugDraw.h"
#include "engine/Exceptions.h"
#include "engine/GL.h"
#include "engine/GUIUtility.h"
#include "engine/Graphics.h"
#include "engine/LightmapSettings.h"
#include "engine/GameObject.h"
#include "engine/HostCollect.h"
#include "engine/Input.h"
#include "engine/LoadWorkers.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/PlayerPrefs.h"
#include "engine/RenderSettings.h"
#include "engine/RenderTexture.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Shader.h"
#include "engine/SpriteAtlasManager.h"
#include "engine/StaticBatching.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/nav/NavMesh.h"
#include "engine/ui/CanvasPass.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/Display.h"
#include "engine/ui/StencilMaterial.h"

namespace engine {
namespace {

World* gCurrent = nullptr;
// With the process id this keeps the default folders of successive Worlds in one process apart.
std::atomic<int> gTempCounter{0};

// Comparisons of accumulated float times get this much slack.
constexpr double kTimeSlack = 1e-6;
// Console lines from other threads wait for the next frame; a flood beyond this is counted, not kept.
constexpr std::size_t kMaxQueuedLogLines = 10000;

}  // namespace

World* World::Current() { return gCurrent; }

World::World(WorldOptions options) : mOptions(std::move(options)) {
  // Thrown before any class-wide state is touched, so the live World is not disturbed by a failed
  // second one.
  if (gCurrent) throw std::logic_error("an engine::World already exists");
  SetMainThread();
  Time::Reset();
  Application::Reset();
  SceneManager::ResetEvents();
  ResetEngineStatics();
  SystemInfo::SetDeviceProfile(mOptions.device);

  ApplicationOptions& app = mOptions.application;
  if (app.dataPath.empty() || app.persistentDataPath.empty() || app.temporaryCachePath.empty()) {
    std::error_code ec;
    auto root = std::filesystem::temp_directory_path(ec) /
                ("zelmora-" + std::to_string(::getpid()) + "-" + std::to_string(gTempCounter.fetch_add(1)));
    // A non-empty mTempRoot tells the destructor there is a folder to delete. It is set even when
    // only one of the three paths was missing, and paths the caller gave are left as they are.
    mTempRoot = root.generic_string();
    if (app.dataPath.empty()) app.dataPath = mTempRoot + "/data";
    if (app.persistentDataPath.empty()) app.persistentDataPath = mTempRoot + "/persistent";
    if (app.temporaryCachePath.empty()) app.temporaryCachePath = mTempRoot + "/cache";
  }
  Application::Configure(app);

  gCurrent = this;
  // Taken after the options are in place, because Now() picks its clock from them.
  // realtimeSinceStartup() counts from here.
  mStartTime = Now();
  mLogRelay = std::make_shared<LogRelay>();
  mLogHandler = Debug::AddLogHandler(
      [relay = mLogRelay](std::string_view message, std::string_view stack, LogType type) {
        // A line logged by a listener while lines are being delivered is queued for the next frame
        // instead of calling the listeners again from inside themselves.
        if (IsMainThread() && !relay->delivering) {
          relay->delivering = true;
          Application::logMessageReceived().InvokeAll(std::string(message), std::string(stack), type);
          relay->delivering = false;
          return;
        }
        std::lock_guard lock(relay->mutex);
        if (relay->queue.size() < kMaxQueuedLogLines) {
          relay->queue.push_back({std::string(message), std::string(stack), type});
        } else {
          ++relay->dropped;
        }
      });
  // Handles start at 1, so the first scene gets 1 and the kept scene 2. The initial 0 of
  // mActiveScene and mDontDestroyScene matches no scene.
  mActiveScene = CreateSceneData(mOptions.sceneName, 0).handle;
  mDontDestroyScene = CreateSceneData("DontDestroyOnLoad", -1).handle;
}

World::~World() {
  mTearingDown = true;
  Debug::RemoveLogHandler(mLogHandler);
  // Every object goes, with its OnDisable and OnDestroy, the kept ones last.
  for (SceneData* scene : Scenes()) {
    if (scene->handle == mDontDestroyScene) continue;
    // A copy, because destroy hooks may change the scene's own list while this loop runs. It also
    // keeps each root alive until the loop is done.
    auto roots = scene->roots;
    for (const auto& root : roots) ENGINE_CONTAIN(DestroyImmediate(root.get()));
  }
  if (SceneData* kept = FindScene(mDontDestroyScene)) {
    auto roots = kept->roots;
    for (const auto& root : roots) ENGINE_CONTAIN(DestroyImmediate(root.get()));
  }
  // The list is moved out first: destroying a coroutine frame runs its locals' destructors, and
  // those may call back into the World's task methods.
  auto tasks = std::move(mTasks);
  for (auto& t : tasks) {
    // Set before the frame goes, so a StopTask or Resume reached from a destructor returns at
    // once.
    t->finished = true;
    t->task = Task{};
  }
  tasks.clear();
  mDestroys.clear();
  mScenes.clear();
  mBehaviours.clear();
  mStarting.clear();
  for (PhaseList* list : {&mUpdates, &mLateUpdates, &mFixedUpdates}) {
    list->slots.clear();
    list->joining.clear();
  }
  // Runs while World::Current() still answers, unlike the call in the constructor, which comes
  // before gCurrent is set.
  ResetEngineStatics();
  gCurrent = nullptr;
  if (!mTempRoot.empty()) {
    // The error code overload does not throw on a failed delete, which a destructor must not do.
    // The result is ignored.
    std::error_code ec;
    std::filesystem::remove_all(mTempRoot, ec);
  }
}

double World::Now() const { return mOptions.wallClock ? mWallClock.Now() : mManualClock.Now(); }

double World::realtimeSinceStartup() const { return Now() - mStartTime; }

// ---- scenes ----

World::SceneData* World::FindScene(int handle) {
  // Unloaded scenes are found too, since their records stay. Callers that need a loaded scene must
  // check the flag.
  for (auto& s : mScenes)
    if (s->handle == handle) return s.get();
  return nullptr;
}

World::SceneData& World::ActiveSceneData() {
  SceneData* s = FindScene(mActiveScene);
  if (!s) throw std::logic_error("no active scene");
  return *s;
}

std::vector<World::SceneData*> World::Scenes() {
  // The pointers stay good when scenes are added later, because each record has its own heap
  // allocation and only the vector of owners grows.
  std::vector<SceneData*> out;
  for (auto& s : mScenes)
    if (s->loaded && s->handle != mDontDestroyScene) out.push_back(s.get());
  if (SceneData* kept = FindScene(mDontDestroyScene)) out.push_back(kept);
  return out;
}

World::SceneData& World::CreateSceneData(std::string name, int buildIndex) {
  auto data = std::make_unique<SceneData>();
  // Handles only count up, so within one World a handle is not given to a second scene.
  data->handle = mNextSceneHandle++;
  data->name = std::move(name);
  data->buildIndex = buildIndex;
  mScenes.push_back(std::move(data));
  return *mScenes.back();
}

void World::RemoveSceneData(int handle) {
  // The record stays so that handles keep their name; the scene only stops being loaded.
  if (SceneData* s = FindScene(handle)) {
    s->loaded = false;
    // Only drops this list's ownership of the roots. No destroy is requested here, so a caller
    // that wants the destroy hooks must run them first.
    s->roots.clear();
  }
}

void World::MoveRootToScene(GameObject* root, int handle) {
  SceneData* to = FindScene(handle);
  // Only a root can move. A child is refused because its parent holds its place, and a move to the
  // scene it is already in changes nothing.
  if (!root || !to || root->transform()->parent() || root->mScene == handle) return;
  // Ownership is taken from the old holder before it is handed to the new list. When nothing is
  // handed over, mScene keeps its old value and still matches the list that holds the object.
  auto self = root->transform()->TakeFromOwner();
  if (!self) return;
  root->mScene = handle;
  to->roots.push_back(std::move(self));
}

// ---- behaviours ----

namespace {
std::uint64_t gNextBehaviourSeq = 0;  // never reused, so a slot is never taken for another
}

void World::RegisterBehaviour(const std::shared_ptr<MonoBehaviour>& behaviour) {
  if (behaviour->mFrameSeq != 0) return;
  // The increment comes first, so the first number is 1 and 0 keeps meaning "not registered".
  // Appending in this order also keeps mBehaviours in registration order.
  behaviour->mFrameSeq = ++gNextBehaviourSeq;
  mBehaviours.push_back(behaviour);
  if (behaviour->isActiveAndEnabled()) BehaviourRunningChanged(behaviour.get(), true);
}

void World::BehaviourRunningChanged(MonoBehaviour* behaviour, bool running) {
  if (behaviour->mFrameSeq == 0) return;  // not one of ours
  if (!running) {
    LeavePhases(behaviour);
  } else if (!behaviour->mStarted) {
    // Toggling before the first Start can put a behaviour here twice. RunStarts skips the second
    // entry because mStarted is set by then.
    mStarting.push_back(behaviour->weak_from_this());
  } else {
    JoinPhases(behaviour);
  }
}

void World::BehaviourGone(MonoBehaviour* behaviour) {
  if (behaviour->mFrameSeq == 0) return;
  LeavePhases(behaviour);
  // Only counted here. CompactBehaviours sweeps mBehaviours at the frame's end, and skips the scan
  // when the count is 0.
  ++mGoneBehaviours;
}

World::PhaseSlot* World::FindSlot(PhaseList& list, std::uint64_t seq) {
  // A binary search, so slots must stay sorted by seq. With 2, 5 and 9 in the list, asking for 6
  // lands on 9, which does not match, and gives null. The returned pointer holds only until slots
  // are inserted or erased.
  auto it = std::lower_bound(list.slots.begin(), list.slots.end(), seq,
                             [](const PhaseSlot& slot, std::uint64_t s) { return slot.seq < s; });
  return it != list.slots.end() && it->seq == seq ? &*it : nullptr;
}

void World::JoinPhases(MonoBehaviour* behaviour) {
  for (PhaseList* list : {&mUpdates, &mLateUpdates, &mFixedUpdates}) {
    if (!(behaviour->mFramePhases & list->bit)) continue;
    if (PhaseSlot* slot = FindSlot(*list, behaviour->mFrameSeq)) {
      if (!slot->behaviour) {
        slot->behaviour = behaviour;  // its slot is still there: back in this very phase
        // vacant must equal the number of null slots, since CompactBehaviours skips a list where
        // it is 0.
        --list->vacant;
      }
    } else {
      // Weak, because the behaviour may be gone before the next phase places it. Joining twice is
      // harmless: PlaceJoining removes duplicates.
      list->joining.push_back(behaviour->weak_from_this());
    }
  }
}

void World::LeavePhases(MonoBehaviour* behaviour) {
  for (PhaseList* list : {&mUpdates, &mLateUpdates, &mFixedUpdates}) {
    if (!(behaviour->mFramePhases & list->bit)) continue;
    PhaseSlot* slot = FindSlot(*list, behaviour->mFrameSeq);
    if (slot && slot->behaviour == behaviour) {
      // Cleared rather than erased, as RunBehaviours may be walking this list by index. An entry
      // still in joining is left there, and PlaceJoining drops it if the behaviour is not running
      // by then.
      slot->behaviour = nullptr;
      ++list->vacant;
    }
  }
}

void World::PlaceJoining(PhaseList& list) {
  if (list.joining.empty()) return;
  std::vector<PhaseSlot> added;
  for (const auto& weak : std::exchange(list.joining, {})) {
    auto object = weak.lock();
    // The cast holds because JoinPhases puts nothing but behaviours into joining.
    auto* b = static_cast<MonoBehaviour*>(object.get());
    // Only those still running; one that joined twice, or took its slot back, is placed once.
    if (!b || b->IsDestroyed() || !b->isActiveAndEnabled() || !b->mStarted) continue;
    if (FindSlot(list, b->mFrameSeq)) continue;
    added.push_back({b, b->mFrameSeq});
  }
  std::sort(added.begin(), added.end(), [](const PhaseSlot& a, const PhaseSlot& b) { return a.seq < b.seq; });
  added.erase(std::unique(added.begin(), added.end(),
                          [](const PhaseSlot& a, const PhaseSlot& b) { return a.seq == b.seq; }),
              added.end());
  if (added.empty()) return;
  // Newly registered behaviours have the highest numbers, so appending is usually enough. One that
  // ran again late needs the merge: slots 1, 4, 7 with 5, 9 added become 1, 4, 7, 5, 9 and then 1,
  // 4, 5, 7, 9.
  const bool inOrder = list.slots.empty() || list.slots.back().seq < added.front().seq;
  // Kept as an offset, not an iterator, because the insert may reallocate the vector.
  const auto middle = static_cast<std::ptrdiff_t>(list.slots.size());
  list.slots.insert(list.slots.end(), added.begin(), added.end());
  if (!inOrder) {
    std::inplace_merge(list.slots.begin(), list.slots.begin() + middle, list.slots.end(),
                       [](const PhaseSlot& a, const PhaseSlot& b) { return a.seq < b.seq; });
  }
}

// Moves slots, so it must not run while a phase is walking a list; Step calls it last. erase_if
// keeps the order that FindSlot depends on.
void World::CompactBehaviours() {
  for (PhaseList* list : {&mUpdates, &mLateUpdates, &mFixedUpdates}) {
    if (list->vacant == 0) continue;
    std::erase_if(list->slots, [](const PhaseSlot& slot) { return slot.behaviour == nullptr; });
    list->vacant = 0;
  }
  if (mGoneBehaviours == 0) return;
  mGoneBehaviours = 0;
  std::erase_if(mBehaviours, [](const std::weak_ptr<MonoBehaviour>& w) {
    auto b = w.lock();
    return !b || b->IsDestroyed();
  });
}

template <class F>
void World::ForEachBehaviour(F&& f) {
  std::size_t n = mBehaviours.size();  // those added meanwhile wait for the next phase
  for (std::size_t i = 0; i < n; ++i) {
    // Read by index and held by a shared pointer: the callback may register behaviours, which can
    // reallocate the vector, or destroy the one being called.
    auto b = mBehaviours[i].lock();
    if (b && !b->IsDestroyed()) f(b.get());
  }
}

void World::RunStarts() {
  if (mStarting.empty()) return;
  // Those that start running meanwhile wait for the next frame.
  std::vector<std::shared_ptr<MonoBehaviour>> starting;
  for (const auto& weak : std::exchange(mStarting, {})) {
    if (auto object = weak.lock()) starting.push_back(std::static_pointer_cast<MonoBehaviour>(object));
  }
  // mStarting is in the order behaviours began to run, which can differ from the order they were
  // registered. Start follows the latter.
  std::stable_sort(starting.begin(), starting.end(),
                   [](const auto& a, const auto& b) { return a->mFrameSeq < b->mFrameSeq; });
  for (const auto& b : starting) {
    // One that stopped again rejoins this list when it next runs.
    if (b->IsDestroyed() || b->mStarted || !b->isActiveAndEnabled()) continue;
    // Set before Start, so a behaviour that disables and enables itself inside Start goes to
    // JoinPhases instead of being queued for a second Start.
    b->mStarted = true;
    if (b->mFramePhases & kPhaseStart) ENGINE_CONTAIN(b->Start());
    // Checked again because Start may have disabled or destroyed it. One disabled there joins its
    // phases when it is next enabled. Joining here, before the update phase places its list, gives
    // the behaviour its first Update in the same frame.
    if (!b->IsDestroyed() && b->isActiveAndEnabled()) JoinPhases(b.get());
  }
}

void World::RunBehaviours(PhaseList& list) {
  PlaceJoining(list);
  // Slots are only vacated or taken back during the phase, never moved: the index stays valid,
  // and a behaviour destroyed by another's call has left its slot before it goes.
  const std::size_t n = list.slots.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Read afresh at each step, so a behaviour stopped earlier in this phase is skipped and one
    // that took its slot back before its turn is still called.
    MonoBehaviour* b = list.slots[i].behaviour;
    if (!b) continue;
    switch (list.bit) {
      case kPhaseUpdate:
        ENGINE_CONTAIN(b->Update());
        break;
      case kPhaseLateUpdate:
        ENGINE_CONTAIN(b->LateUpdate());
        break;
      default:
        ENGINE_CONTAIN(b->FixedUpdate());
        break;
    }
  }
}

void World::DeliverFocus(bool hasFocus) {
  // Only the object has to be active. A disabled behaviour on an active object gets the event as
  // well.
  ForEachBehaviour([hasFocus](MonoBehaviour* b) {
    if (b->gameObject() && b->gameObject()->activeInHierarchy())
      ENGINE_CONTAIN(b->OnApplicationFocus(hasFocus));
  });
}

void World::DeliverPause(bool paused) {
  ForEachBehaviour([paused](MonoBehaviour* b) {
    if (b->gameObject() && b->gameObject()->activeInHierarchy())
      ENGINE_CONTAIN(b->OnApplicationPause(paused));
  });
}

void World::DeliverQuit() {
  // Marked first: Step tests this flag before delivering a quit and Run tests it to leave its
  // loop, so the events go out once.
  Application::MarkQuitDelivered();
  ForEachBehaviour([](MonoBehaviour* b) {
    if (b->gameObject() && b->gameObject()->activeInHierarchy()) ENGINE_CONTAIN(b->OnApplicationQuit());
  });
  Application::quitting().InvokeAll();
  // Comes last, so settings changed by the quit handlers are saved too.
  OnQuitDelivered();
}

// ---- tasks ----

std::shared_ptr<CoroutineState> World::StartTask(MonoBehaviour* owner, Task task) {
  if (!task || task.handle().promise().runner) return nullptr;  // empty or already started
  auto state = std::make_shared<CoroutineState>();
  // The raw owner is compared by address in StopTasksOf and CountTasksOf. ownerLife is what Resume
  // uses to keep the behaviour alive.
  state->owner = owner;
  if (owner) state->ownerLife = owner->weak_from_this();
  state->leaf = task.handle();
  // Also marks the task as started, which the test at the top uses to refuse it a second time.
  task.handle().promise().runner = state.get();
  state->task = std::move(task);
  mTasks.push_back(state);
  // Runs the body at once, up to its first suspension. A task that ends right there is already
  // finished and off the list, or due to be swept, when its state is returned.
  Resume(state);
  return state;
}

void World::Resume(const std::shared_ptr<CoroutineState>& state) {
  if (state->finished || state->running) return;
  auto keepOwner = state->ownerLife.lock();  // the body may destroy its own behaviour
  auto finish = [this, &state] {
    // Marked finished and taken off the list before the frame dies, because the locals'
    // destructors may try to stop this same task.
    state->finished = true;
    state->running = false;
    Task dying = std::move(state->task);
    DropTask(state);
    // The frames go here, running their locals' destructors.
  };
  state->running = true;
  // Cleared before resuming, so an old wait cannot wake the task again. A task that suspends
  // without setting a wait matches no case in ResumeTasks and stays asleep.
  state->wait = CoroutineState::Wait::None;
  try {
    // Execution continues at leaf, which starts out as the task's own coroutine. Whether the whole
    // task is done is asked of state->task below.
    state->leaf.resume();
  } catch (...) {
    finish();
    LogCaughtException();
    return;
  }
  state->running = false;
  if (state->task.done()) {
    // Copied out first, since finish() destroys the frame that holds the promise and its
    // exception.
    std::exception_ptr error = state->task.handle().promise().exception;
    finish();
    if (error) {
      try {
        // Rethrown so that LogCaughtException runs inside a handler and has a current exception to
        // look at. The failure is logged and does not leave Resume.
        std::rethrow_exception(error);
      } catch (...) {
        LogCaughtException();
      }
    }
  } else if (state->stopRequested) {
    finish();
  }
}

void World::StopTask(CoroutineState* state) {
  if (!state || state->finished) return;
  if (state->running) {
    // A coroutine frame must not be destroyed while its body is executing, so a task stopping
    // itself is only flagged here.
    state->stopRequested = true;  // ends when the body next suspends
    return;
  }
  auto it = std::find_if(mTasks.begin(), mTasks.end(), [state](const auto& p) { return p.get() == state; });
  // A separate copy keeps the state alive during the drop, and gives std::erase a value that is
  // not itself an element of the list being shifted.
  std::shared_ptr<CoroutineState> keep = it != mTasks.end() ? *it : nullptr;
  state->finished = true;
  Task dying = std::move(state->task);
  if (keep) DropTask(keep);
}

void World::DropTask(const std::shared_ptr<CoroutineState>& state) {
  // Inside a pass the finished ones are swept at its end: one by one, thousands of tasks ending
  // in one frame would cost a scan of the list each.
  if (mTaskPasses > 0) {
    mTasksFinishedInPass = true;
    return;
  }
  std::erase(mTasks, state);
}

void World::StopTasksOf(const MonoBehaviour* owner) {
  // Collected first, because StopTask can remove entries from mTasks and would upset a direct
  // walk.
  std::vector<std::shared_ptr<CoroutineState>> mine;
  for (const auto& t : mTasks)
    if (t->owner == owner && !t->finished) mine.push_back(t);
  for (const auto& t : mine) StopTask(t.get());
}

int World::CountTasksOf(const MonoBehaviour* owner) const {
  int n = 0;
  for (const auto& t : mTasks)
    if (t->owner == owner && !t->finished && !t->stopRequested) ++n;
  return n;
}

void World::ResumeTasks(FramePhase phase) {
  struct Pass {
    World& world;
    explicit Pass(World& w) : world(w) { ++world.mTaskPasses; }
    ~Pass() {
      // Only the outermost pass sweeps. A nested one, from user code that steps the World inside a
      // task, leaves the finished entries in place.
      if (--world.mTaskPasses > 0 || !world.mTasksFinishedInPass) return;
      world.mTasksFinishedInPass = false;
      std::erase_if(world.mTasks, [](const auto& t) { return t->finished; });
    }
  } pass(*this);
  if (mTasks.empty()) return;
  // The snapshot keeps its room from pass to pass; a nested pass finds it taken and makes its own.
  TaskSnapshot snapshot = std::move(mTaskSnapshot);
  snapshot.clear();
  snapshot.reserve(mTasks.size());
  // Tasks started during the pass are not in this list. They have already run to their first
  // suspension in StartTask.
  for (const auto& t : mTasks) snapshot.emplace_back(t, t->seq);
  struct Keep {
    World& world;
    TaskSnapshot& snapshot;
    ~Keep() {
      snapshot.clear();  // the tasks go now, not at the next pass
      // The larger buffer is kept, so a small nested pass does not replace a roomy one.
      if (world.mTaskSnapshot.capacity() < snapshot.capacity()) world.mTaskSnapshot = std::move(snapshot);
    }
  } keep{*this, snapshot};
  const int frame = Time::frameCount();
  using Wait = CoroutineState::Wait;
  for (auto& [state, seq] : snapshot) {
    // A task may have ended, or its seq may have changed, through an earlier task in this same
    // pass. Either way the entry is stale and is skipped.
    if (state->finished || state->running || state->seq != seq) continue;
    bool ready = false;
    if (phase == FramePhase::EndOfFrame) {
      ready = state->wait == Wait::EndOfFrame;
    } else {
      try {
        switch (state->wait) {
          case Wait::NextFrame:
            // With state->frame at 10, the pass of frame 10 finds it not ready and that of frame
            // 11 resumes it.
            ready = frame > state->frame;
            break;
          case Wait::Seconds:
            // Ten deltas of 0.1 add up to 0.9999999999999999, so without the slack a wait until
            // 1.0 would take one frame more. The frame test makes even a zero wait last until the
            // next frame.
            ready = frame > state->frame && Time::timeAsDouble() + kTimeSlack >= state->until;
            break;
          case Wait::Realtime:
            ready = frame > state->frame && realtimeSinceStartup() + kTimeSlack >= state->until;
            break;
          case Wait::Until:
            // There is no frame test here: the predicate is called once in each tasks pass while
            // the task waits.
            ready = state->predicate();
            break;
          case Wait::While:
            ready = !state->predicate();
            break;
          case Wait::Other: {
            auto other = state->other.lock();
            // An other task that no longer exists counts as finished. If it ends earlier in this
            // pass, its waiter resumes in the same frame; if it comes later in the list, the
            // waiter goes on a frame later.
            ready = !other || other->finished;
            break;
          }
          default:
            break;
        }
      } catch (...) {
        // A failing predicate ends its task.
        StopTask(state.get());
        LogCaughtException();
        continue;
      }
    }
    if (ready) Resume(state);
  }
}

// ---- destroys ----

void World::ScheduleDestroy(Object* object, float delaySeconds) {
  auto weak = object->weak_from_this();
  if (weak.expired()) {
    DestroyImmediate(object);  // not shared-owned: nothing would keep it until the frame's end
    return;
  }
  object->mDestroyPending = true;
  // Due times are in scaled game time, so a delayed destroy stands still while timeScale is 0. A
  // delay of 2 asked for at time 5 falls due at 7, and a negative one counts as 0.
  mDestroys.push_back({std::move(weak), Time::timeAsDouble() + std::max(0.0f, delaySeconds)});
}

void World::RunDestroys() {
  // Destroys asked for by OnDestroy run in further rounds of this phase, a few at most.
  for (int round = 0; round < 8 && !mDestroys.empty(); ++round) {
    // Destroys waiting for their time cost nothing until one is due.
    const double now = Time::timeAsDouble() + kTimeSlack;
    if (std::none_of(mDestroys.begin(), mDestroys.end(), [now](const PendingDestroy& d) { return d.atTime <= now; }))
      break;
    std::vector<PendingDestroy> due, later;
    for (auto& d : mDestroys)
      (d.atTime <= now ? due : later).push_back(std::move(d));
    // Put back before any destroy runs, so requests made by OnDestroy land in mDestroys for the
    // next round and do not disturb the walk over due. Those left after the eighth round wait for
    // the next frame.
    mDestroys = std::move(later);
    if (due.empty()) break;
    for (auto& d : due) {
      // An object that went away on its own since the request is passed over.
      if (auto object = d.object.lock()) ENGINE_CONTAIN(DestroyImmediate(object.get()));
    }
  }
}

// ---- the frame ----

void World::Step(double dt) {
  ENGINE_ASSERT_MAIN_THREAD();
  // A bad delta becomes a frame of zero length. Every phase still runs and frameCount still rises.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  Time::State& t = Time::state();

  mPhase = FramePhase::Time;
  if (!mOptions.wallClock) mManualClock.Advance(dt);
  t.frameCount += 1;
  t.unscaledDeltaTime = dt;
  t.deltaTime = dt * t.timeScale;
  t.time += t.deltaTime;
  t.unscaledTime += dt;

  mPhase = FramePhase::Input;
  OnInputPhase();

  mPhase = FramePhase::Update;
  RunStarts();
  RunBehaviours(mUpdates);
  OnAfterUpdate();

  mPhase = FramePhase::Tasks;
  LoadWorkers::RunCompletions();  // finished loader work first, so its waiters resume below
  ResumeTasks(FramePhase::Tasks);

  mPhase = FramePhase::Animation;
  Animator::UpdateAll(static_cast<float>(t.deltaTime));
  Animation::UpdateAll(static_cast<float>(t.deltaTime));

  mPhase = FramePhase::Navigation;
  NavMesh::Step(static_cast<float>(t.deltaTime));

  mPhase = FramePhase::LateUpdate;
  RunBehaviours(mLateUpdates);

  mPhase = FramePhase::FixedUpdate;
  {
    double frameDelta = t.deltaTime;
    // With a step of 0.02 and frames of 0.05, the first frame runs steps to 0.02 and 0.04 and the
    // second to 0.06, 0.08 and 0.10. The small slack lets the step at 0.10 run despite rounding,
    // and the test for a positive step keeps the loop from running forever.
    while (t.fixedDeltaExact > 0 && t.fixedTime + t.fixedDeltaExact <= t.time + 1e-9) {
      t.fixedTime += t.fixedDeltaExact;
      // During a fixed step deltaTime reads as the fixed step. The frame's own delta is restored
      // after the loop, for the phases that follow.
      t.deltaTime = t.fixedDeltaTime;
      t.inFixedStep = true;
      RunBehaviours(mFixedUpdates);
      Physics::Simulate(t.fixedDeltaTime);
      t.inFixedStep = false;
    }
    t.deltaTime = frameDelta;
  }

  mPhase = FramePhase::Canvases;
  ENGINE_CONTAIN(CanvasPass::Run());

  mPhase = FramePhase::Cameras;
  Camera::RenderAll();
  mCameraPhase.InvokeAll();
  Gizmos::RunScenePass();
  // Dropped only after the cameras, the cameraPhase listeners and the gizmos have run, so meshes
  // queued for this frame are there for all of them.
  Graphics::DropQueuedMeshes();
  RenderTexture::ReleaseIdleTemporaries();

  mPhase = FramePhase::EndOfFrame;
  ResumeTasks(FramePhase::EndOfFrame);

  mPhase = FramePhase::Destroy;
  RunDestroys();

  if (Application::isQuitRequested() && !Application::quitDelivered()) {
    mPhase = FramePhase::Quit;
    DeliverQuit();
  }
  mPhase = FramePhase::Idle;
  CompactBehaviours();
}

int World::Run(const RunLimits& limits) {
  int frames = 0;
  const double start = Now();
  double last = start;
  double next = start;
  while (true) {
    if (Application::quitDelivered()) break;
    if (limits.maxFrames > 0 && frames >= limits.maxFrames) break;
    // Measured on the World's own clock, so on the manual clock this limit counts stepped time.
    if (limits.maxSeconds > 0 && Now() - start >= limits.maxSeconds) break;
    if (limits.stop && limits.stop->load()) break;
    int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
    double interval = 1.0 / fps;
    double dt = interval;
    if (mOptions.wallClock) {
      double now = Now();
      // The first frame has no earlier one to measure from and uses the nominal interval. Later
      // frames use the time that really passed, sleep included.
      if (frames > 0) dt = now - last;
      last = now;
    }
    Step(dt);
    ++frames;
    if (mOptions.wallClock) {
      // The schedule advances by whole intervals and not from the moment the sleep ended, so small
      // oversleeps do not add up.
      next += interval;
      double now = Now();
      // At 60 frames a second a frame of 100 ms leaves next about 83 ms behind. It is moved up to
      // now, and the following frames keep their normal spacing instead of running in a burst.
      if (next < now - interval) next = now;  // fell behind: do not try to catch up
      if (next > now) std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
    }
  }
  return frames;
}

}  // namespace engine

namespace engine {

// Called at both ends of a World's life, so one World's leftovers do not reach the next. A service
// with class-wide state needs its reset here.
void World::ResetEngineStatics() {
  NavMesh::Reset();
  Screen::Reset();
  Input::Reset();
  PlayerPrefs::Reset();
  Tweens::Reset();
  AudioSource::ResetAudio();
  HostCollector::Reset();
  GUIUtility::Reset();
  LoadWorkers::Reset();
  AssetBundle::ResetLoaded();
  Resources::Reset();
  RenderTexture::ResetTemporaries();
  RenderSettings::Reset();
  LightmapSettings::Reset();
  RenderTexture::set_active(nullptr);
  Graphics::Reset();
  GL::Reset();
  Shader::ResetGlobals();
  Display::Reset();
  Gizmos::ResetSceneDrawers();
  CanvasUpdateRegistry::Reset();
  CanvasPass::Reset();
  StencilMaterial::ClearAll();
  SpriteAtlasManager::Reset();
  StaticBatchingUtility::Reset();
  Animator::ResetAll();
  Physics::ResetContacts();
  Animation::ResetAll();
}

void World::OnInputPhase() {
  // Log listeners run before the frame's input is set up.
  DeliverQueuedLogs();
  Input::BeginFrame();
}

void World::DeliverQueuedLogs() {
  std::vector<LogRelay::Line> lines;
  std::size_t dropped = 0;
  {
    // The lock covers only the swap. A listener that logs makes the handler take this same mutex,
    // which would deadlock if it were still held during delivery.
    std::lock_guard lock(mLogRelay->mutex);
    lines.swap(mLogRelay->queue);
    std::swap(dropped, mLogRelay->dropped);
  }
  if (dropped > 0) {
    // Added after the swap, so the notice comes last and is itself not subject to the queue limit.
    lines.push_back(
        {std::to_string(dropped) + " console lines from other threads were dropped", {}, LogType::Warning});
  }
  // Sends lines logged by the listeners to the queue, to be delivered next frame, so a listener
  // that logs on every call cannot keep this loop going.
  mLogRelay->delivering = true;
  for (const auto& line : lines)
    Application::logMessageReceived().InvokeAll(line.message, line.stackTrace, line.type);
  mLogRelay->delivering = false;
}

void World::OnAfterUpdate() {
  const Time::State& t = Time::state();
  Tweens::Step(t.deltaTime, t.unscaledDeltaTime);
  // Audio gets only the unscaled delta, so timeScale neither slows nor stops its step. Tweens are
  // given both deltas.
  AudioSource::StepAll(t.unscaledDeltaTime);
}

void World::OnQuitDelivered() { PlayerPrefs::Save(); }

}  // namespace engine

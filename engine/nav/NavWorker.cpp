/*
 * Runs tile builds on one background thread and hands the results over on the main thread. A post
 * records the job in a main-thread list and in the worker's queue; the worker builds without
 * holding its mutex and marks the job done under it. A later apply takes finished jobs from the
 * front of the list, installs their tiles and completes their operations. Results reach the data
 * only in that step, so waiting for the worker to go idle changes nothing by itself.
 */
#include "engine/nav/NavWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshObstacle.h"

namespace engine {
namespace {

// What crosses threads: the worker reads the inputs and writes the result and the done flag,
// under the worker's mutex; the main thread reads them only after seeing done under it.
struct Job {
  NavMeshBuildSettings settings;
  std::shared_ptr<NavGeometry> geometry;
  NavBuildExtras extras;
  Bounds box;
  std::optional<NavTileSet> result;
  std::string error;
  bool done = false;
};

struct Pending {
  std::shared_ptr<Job> job;
  // Weak, so a build in progress does not keep its data alive.
  std::weak_ptr<NavMeshData> data;
  std::shared_ptr<NavMeshBuildOperation> operation;
};

class Worker {
 public:
  static Worker& Get() {
    static Worker worker;
    return worker;
  }
  ~Worker() {
    {
      std::lock_guard lock(mMutex);
      // Set under the mutex so the worker cannot miss it between testing its condition and going
      // to sleep; jobs still queued are left unbuilt.
      mQuit = true;
    }
    mWake.notify_all();
    if (mThread.joinable()) mThread.join();
  }

  void Post(std::shared_ptr<Job> job) {
    {
      std::lock_guard lock(mMutex);
      mQueue.push_back(std::move(job));
      if (!mThread.joinable()) mThread = std::thread([this] { Run(); });
    }
    mWake.notify_one();
  }
  bool IsDone(const Job& job) {
    std::lock_guard lock(mMutex);
    return job.done;
  }
  void WaitIdle() {
    std::unique_lock lock(mMutex);
    mIdle.wait(lock, [this] { return mQueue.empty() && !mBusy; });
  }
  void DropQueued() {
    std::lock_guard lock(mMutex);
    mQueue.clear();
  }

 private:
  void Run() {
    std::unique_lock lock(mMutex);
    for (;;) {
      mWake.wait(lock, [this] { return mQuit || !mQueue.empty(); });
      if (mQuit) return;
      std::shared_ptr<Job> job = std::move(mQueue.front());
      mQueue.pop_front();
      // Marked busy under the same lock that took the job out, or WaitIdle could see an empty
      // queue and return while a build is running.
      mBusy = true;
      // The build runs unlocked, so posting and polling on the main thread do not wait for it.
      lock.unlock();
      std::string error;
      auto result = NavTileBuilder::BuildTiles(job->settings, *job->geometry, job->box, &error, &job->extras);
      lock.lock();
      job->result = std::move(result);
      job->error = std::move(error);
      job->done = true;
      mBusy = false;
      if (mQueue.empty()) mIdle.notify_all();
    }
  }

  std::mutex mMutex;
  std::condition_variable mWake, mIdle;
  std::deque<std::shared_ptr<Job>> mQueue;
  bool mBusy = false;
  bool mQuit = false;
  std::thread mThread;
};

std::vector<Pending>& PendingJobs() {
  static std::vector<Pending> pending;  // main thread only
  return pending;
}

}  // namespace

std::shared_ptr<NavMeshBuildOperation> NavWorker::Post(const std::shared_ptr<NavMeshData>& data,
                                                       const NavMeshBuildSettings& settings, NavGeometry geometry,
                                                       const Bounds& box, std::vector<NavCut> cuts) {
  ENGINE_ASSERT_MAIN_THREAD();
  auto job = std::make_shared<Job>();
  job->settings = settings;
  job->geometry = std::make_shared<NavGeometry>(std::move(geometry));
  job->extras.cuts = std::move(cuts);
  job->box = box;
  auto operation = std::make_shared<NavMeshBuildOperation>();
  // The list takes its own reference before the job is moved into the queue below.
  PendingJobs().push_back({job, data, operation});
  Worker::Get().Post(std::move(job));
  return operation;
}

void NavWorker::Apply() {
  auto& pending = PendingJobs();
  if (pending.empty()) return;
  Worker& worker = Worker::Get();
  // Finished jobs leave in posting order; one still running holds back those after it.
  size_t taken = 0;
  while (taken < pending.size() && worker.IsDone(*pending[taken].job)) ++taken;
  if (taken == 0) return;
  // Entries leave the list before any data or operation is touched, so a build posted from inside
  // those calls cannot invalidate this loop.
  std::vector<Pending> finished(std::make_move_iterator(pending.begin()),
                                std::make_move_iterator(pending.begin() + static_cast<std::ptrdiff_t>(taken)));
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(taken));
  for (Pending& p : finished) {
    auto data = p.data.lock();
    Job& job = *p.job;
    if (data && !data->IsDestroyed()) {
      if (job.result) {
        data->SetTiles(std::make_shared<const NavTileSet>(std::move(*job.result)), job.box, job.settings.agentTypeID,
                       std::move(job.geometry), &job.settings);
        // Set before Complete, so whoever is told of the completion can already read it.
        p.operation->mApplied = true;
      } else {
        Debug::LogError("Navigation mesh build failed: " + job.error);
      }
    }
    p.operation->Complete();
  }
}

std::size_t NavWorker::PendingCount() { return PendingJobs().size(); }

void NavWorker::WaitIdle() { Worker::Get().WaitIdle(); }

void NavWorker::Reset() {
  // A job being built stays alive through the worker's own reference when the list is cleared.
  Worker::Get().DropQueued();
  PendingJobs().clear();
}

}  // namespace engine

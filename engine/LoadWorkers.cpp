/*
 * Runs load jobs on a few background threads and hands their second halves back to the main
 * thread. Post queues a job, Loop takes it and runs work without the lock, then puts done in
 * mFinished, from which RunCompletions takes it within a time budget. One mutex guards the queues,
 * the running count and the flags shared with the workers. Reset raises a generation number, by
 * which Loop recognises a job from before the reset and sends its done to mDropped, to be
 * destroyed on the main thread.
 */
#include "engine/LoadWorkers.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Exceptions.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace engine {
namespace {

struct Job {
  std::function<void()> work;
  std::function<void()> done;
  std::uint64_t generation = 0;
};

class Pool {
 public:
  // mStop must be set and the workers woken before the join, since Loop does not look at the stop
  // token of jthread and would sleep on. Jobs still queued are not run.
  ~Pool() {
    {
      std::lock_guard lock(mMutex);
      mStop = true;
    }
    mWake.notify_all();
    mThreads.clear();  // joins
  }

  void Post(std::function<void()> work, std::function<void()> done) {
    {
      std::lock_guard lock(mMutex);
      if (mThreads.empty()) {
        const unsigned hc = std::thread::hardware_concurrency();
        // Threads start with the first Post. A hardware count of 6 gives 3 threads, 16 gives 4,
        // and an unknown count, reported as 0, gives 2.
        const unsigned n = std::clamp(hc / 2, 2u, 4u);
        for (unsigned i = 0; i < n; ++i) mThreads.emplace_back([this] { Loop(); });
      }
      mQueue.push_back({std::move(work), std::move(done), mGeneration});
    }
    mWake.notify_one();
  }

  void Continue(std::function<void()> work) {
    std::lock_guard lock(mMutex);
    mFinished.push_back(std::move(work));
  }

  void RunCompletions(double budget) {
    // Only what finished before this frame's turn: a completion that posts work or requeues
    // does not extend the round.
    std::size_t n;
    {
      std::lock_guard lock(mMutex);
      n = mFinished.size();
    }
    mRoundStart = std::chrono::steady_clock::now();
    mRoundBudget = budget;
    mInRound = true;
    for (std::size_t i = 0; i < n; ++i) {
      // The first one runs whatever the budget, so even a tiny budget makes progress in each
      // round.
      if (i > 0 && !BudgetLeft()) break;
      std::function<void()> d;
      {
        std::lock_guard lock(mMutex);
        // A completion may have called Reset, which empties mFinished, so n is an upper limit.
        if (mFinished.empty()) break;
        d = std::move(mFinished.front());
        mFinished.pop_front();
      }
      ENGINE_CONTAIN(d());
      d = nullptr;  // its captures go here, on the main thread
    }
    mInRound = false;
  }

  // Main thread only.
  bool BudgetLeft() const {
    return !mInRound || mRoundBudget <= 0 ||
           std::chrono::duration<double>(std::chrono::steady_clock::now() - mRoundStart).count() <
               mRoundBudget;
  }

  void Hold() {
    std::lock_guard lock(mMutex);
    mHeld = true;
  }
  void Release() {
    {
      std::lock_guard lock(mMutex);
      mHeld = false;
    }
    mWake.notify_all();
  }
  // Idle covers the work halves alone: done halves may still be waiting in mFinished.
  bool WaitIdle() {
    std::unique_lock lock(mMutex);
    if (mHeld && !mQueue.empty()) return false;
    mIdle.wait(lock, [&] { return (mQueue.empty() || mHeld) && mRunning == 0; });
    return mQueue.empty();
  }
  std::size_t Queued() {
    std::lock_guard lock(mMutex);
    return mQueue.size();
  }
  std::size_t Running() {
    std::lock_guard lock(mMutex);
    return static_cast<std::size_t>(mRunning);
  }
  std::size_t Finished() {
    std::lock_guard lock(mMutex);
    return mFinished.size();
  }

  void Reset() {
    // Swapped out first because a capture's destructor that called Post would lock mMutex a second
    // time on this thread.
    std::deque<Job> queued;
    std::deque<std::function<void()>> finished;
    {
      std::lock_guard lock(mMutex);
      queued.swap(mQueue);
      finished.swap(mFinished);
      ++mGeneration;
      mHeld = false;
    }
    mIdle.notify_all();
    mWake.notify_all();
    // Destroyed here, outside the lock.
  }

 private:
  void Loop() {
    // Below the main thread: a frame must not wait for a core while loads run (best effort).
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
    std::unique_lock lock(mMutex);
    while (true) {
      mWake.wait(lock, [&] { return mStop || (!mHeld && !mQueue.empty()); });
      if (mStop) return;
      Job job = std::move(mQueue.front());
      mQueue.pop_front();
      // Counted under the same lock as the pop, so WaitIdle can't see the job as neither queued
      // nor running.
      ++mRunning;
      lock.unlock();
      try {
        job.work();
      } catch (const std::exception& e) {
        Debug::LogError(std::string("loader worker: ") + e.what());
      } catch (...) {
        Debug::LogError("loader worker: unknown exception");
      }
      // Frees the captures of work on this thread, outside the lock and before done can run.
      job.work = nullptr;
      lock.lock();
      --mRunning;
      // A done is queued even after work threw, so it may find results that were not filled in. If
      // a job was posted at generation 4 and Reset has since made it 5, its done is dropped
      // instead.
      if (job.generation == mGeneration && job.done) {
        mFinished.push_back(std::move(job.done));
      } else if (job.done) {
        // A dropped job's main-thread half still holds main-thread things: hand it over to be
        // destroyed there, not run.
        mDropped.push_back(std::move(job.done));
      }
      mIdle.notify_all();
    }
  }

 public:
  // Main-thread halves of jobs dropped by Reset while they ran; destroyed on the main thread.
  void SweepDropped() {
    std::vector<std::function<void()>> dropped;
    {
      std::lock_guard lock(mMutex);
      dropped.swap(mDropped);
    }
  }

 private:
  std::mutex mMutex;
  std::condition_variable mWake, mIdle;
  std::deque<Job> mQueue;
  std::deque<std::function<void()>> mFinished;
  std::vector<std::function<void()>> mDropped;
  int mRunning = 0;
  bool mHeld = false;
  bool mStop = false;
  std::uint64_t mGeneration = 0;
  // The current round of completions (main thread only).
  std::chrono::steady_clock::time_point mRoundStart;
  double mRoundBudget = 0;
  bool mInRound = false;
  std::vector<std::jthread> mThreads;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

std::atomic<double> gFrameBudget{0.001};

}  // namespace

void LoadWorkers::Post(std::function<void()> work, std::function<void()> done) {
  ThePool().Post(std::move(work), std::move(done));
}

void LoadWorkers::RunCompletions() {
  ENGINE_ASSERT_MAIN_THREAD();
  ThePool().SweepDropped();
  ThePool().RunCompletions(gFrameBudget.load());
}

bool LoadWorkers::FrameBudgetLeft() { return ThePool().BudgetLeft(); }

void LoadWorkers::Continue(std::function<void()> mainThreadWork) {
  ThePool().Continue(std::move(mainThreadWork));
}

// Zero and negative values both become 0, which BudgetLeft takes as no limit.
void LoadWorkers::SetFrameBudget(double seconds) { gFrameBudget.store(seconds > 0 ? seconds : 0); }
double LoadWorkers::FrameBudget() { return gFrameBudget.load(); }

void LoadWorkers::Hold() { ThePool().Hold(); }
void LoadWorkers::Release() { ThePool().Release(); }
bool LoadWorkers::WaitIdle() { return ThePool().WaitIdle(); }
std::size_t LoadWorkers::QueuedCount() { return ThePool().Queued(); }
std::size_t LoadWorkers::RunningCount() { return ThePool().Running(); }
std::size_t LoadWorkers::FinishedCount() { return ThePool().Finished(); }

void LoadWorkers::Reset() {
  ThePool().Reset();
  // Clears what was dropped before now; a job still running adds its done later, and the next
  // RunCompletions sweeps it.
  ThePool().SweepDropped();
}

}  // namespace engine

// Bundles and assets loaded asynchronously: the work runs on the loader workers, the result
// arrives in a later frame's task phase, and nobody's gone request gets anything made.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "engine/AssetBundle.h"
#include "engine/LoadWorkers.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/bundle/JetReader.h"
#include "engine/tests/BundleTestKit.h"

namespace {

using namespace engine;
using bundletest::WriteValue;

// Builds one small bundle whose contents all depend on n, so a mixed-up result shows. Bundle(12)
// is named b12.jet, holds the texts "text 120" to "text 123", a texture 16 + 12 % 5 = 18 wide, and
// a template Root12 with one child. That makes six assets, the count the tests below rely on.
std::vector<std::uint8_t> Bundle(int n) {
  jet::Writer w("b" + std::to_string(n) + ".jet");
  for (int i = 0; i < 4; ++i)
    w.AddText("assets/res/t" + std::to_string(i) + ".txt",
              bundletest::Bytes("text " + std::to_string(n * 10 + i)));
  w.AddTexture("assets/res/p.png", bundletest::Texture(16 + n % 5, 8, static_cast<std::uint32_t>(n)));
  std::vector<jet::WriteObject> o(2);
  o[0].name = "Root" + std::to_string(n);
  o[1].name = "Child";
  o[1].parent = 0;
  o[1].components.push_back(
      {"SpriteRenderer", true, {{"size", WriteValue::Floats(jet::ValueType::Vector2, {1, 2})}}});
  w.AddTemplate("assets/res/w.prefab", o);
  return w.Finish();
}

// What a loaded bundle holds, as text, to compare two loads.
std::string Describe(AssetBundle& b) {
  // Each name is asked for as all three classes. A class that does not fit gives null, so an asset
  // adds only its own part. The template part reads child 0 and its SpriteRenderer unchecked, so
  // only pass bundles built by Bundle().
  std::string out = b.name() + ":";
  for (const auto& name : b.GetAllAssetNames()) {
    out += " " + name;
    if (auto t = b.LoadAsset<TextAsset>(name)) out += "=" + t->text();
    if (auto p = b.LoadAsset<Texture2D>(name)) {
      out += "=" + std::to_string(p->width()) + "x" + std::to_string(p->height());
      // A different weight per channel makes swapped channels show: red 1 adds 1, while green 1
      // adds 7.
      for (Color32 c : p->GetPixels32()) out += "," + std::to_string(c.r + c.g * 7 + c.b * 31 + c.a * 101);
    }
    if (auto g = b.LoadAsset<GameObject>(name))
      out += "=" + g->name() + "/" + g->childObject(0)->name() + "/" +
             std::to_string(g->childObject(0)->GetComponent<SpriteRenderer>()->size().y);
  }
  return out;
}

struct Waiter : MonoBehaviour {
  // Wait() reads this member, so it must be set before the coroutine starts. It also keeps the
  // finished operation alive for checks afterwards.
  std::shared_ptr<AsyncOperation> op;
  // Frame in which the wait ended; -1 while it has not.
  int resumedAt = -1;
  Task Wait() {
    co_await *op;
    resumedAt = Time::frameCount();
  }
  // Holds the operation in its own frame.
  Task WaitOn(std::shared_ptr<AsyncOperation> held) {
    // The parameter is taken by value, so a caller that passes a temporary keeps no reference of
    // its own and the coroutine frame is the owner.
    co_await *held;
    resumedAt = Time::frameCount();
  }
};

struct AsyncBundles : ::testing::Test {
  World world;
  void TearDown() override {
    // A test may end early on a failed ASSERT with the workers still held; without the release
    // first, the queued jobs could not run and the wait below would have nothing to wait for but
    // them.
    LoadWorkers::Release();
    LoadWorkers::WaitIdle();
  }
  // Lets the workers finish; the results are applied by the next frames.
  void Drain() { ASSERT_TRUE(LoadWorkers::WaitIdle()); }
  // Steps frames until every finished job is applied (a frame applies what its budget allows).
  void Apply() {
    // Waiting first means the loop sees the complete count of finished jobs instead of stopping
    // while one is still running.
    Drain();
    // The limit of 100 frames keeps a job that is never applied from hanging the test.
    for (int i = 0; i < 100 && LoadWorkers::FinishedCount() > 0; ++i) world.Step(0.02);
    world.Step(0.02);
  }
};

// Follows one request through its stages: queued while the workers are held, finished on a worker
// but not applied, then done after the next frame. Holding the workers makes the first stage
// certain instead of a matter of timing.
TEST_F(AsyncBundles, HeldWorkersKeepTheRequestPendingWhileFramesGoOn) {
  LoadWorkers::Hold();
  auto request = AssetBundle::LoadFromMemoryAsync(Bundle(1));
  world.StepFrames(5, 0.02);
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(request->progress(), 0.0f);
  EXPECT_EQ(LoadWorkers::QueuedCount(), 1u);
  EXPECT_EQ(request->assetBundle(), nullptr);

  LoadWorkers::Release();
  Drain();
  EXPECT_FALSE(request->isDone());  // finished on the worker, not yet applied
  EXPECT_GE(request->progress(), 0.9f);
  world.Step(0.02);
  ASSERT_TRUE(request->isDone());
  auto bundle = request->assetBundle();
  ASSERT_TRUE(bundle);
  // Completion is stamped with the frame that applied the result, not the frame that made the
  // request.
  EXPECT_EQ(bundle->completionFrame(), Time::frameCount());
  EXPECT_NE(bundle->readThread(), std::this_thread::get_id());
  // Text 2 of Bundle(1) is 1 * 10 + 2 = 12.
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("t2.txt")->text(), "text 12");
}

TEST_F(AsyncBundles, AWaitingTaskResumesInTheTaskPhaseOfTheCompletingFrame) {
  auto* waiter = GameObject::Create("w")->AddComponent<Waiter>();
  LoadWorkers::Hold();
  // Stored before StartCoroutine, because Wait() dereferences the member.
  waiter->op = AssetBundle::LoadFromMemoryAsync(Bundle(2));
  waiter->StartCoroutine(waiter->Wait());
  world.StepFrames(3, 0.02);
  EXPECT_EQ(waiter->resumedAt, -1);
  LoadWorkers::Release();
  Drain();
  world.Step(0.02);
  // Equality with the current count shows that the task resumed within the frame that completed
  // the load, not one frame later.
  EXPECT_EQ(waiter->resumedAt, Time::frameCount());

  int called = 0;
  waiter->op->AddCompleted(
      AsyncOperation::CompletedHandler(CallbackKey::Token(this, 1), [&](AsyncOperation& op) {
        EXPECT_TRUE(op.isDone());
        ++called;
      }));
  EXPECT_EQ(called, 1);  // already done: at once
}

// Loads fifty bundles and then all their assets with overlapping requests, and compares the result
// as text with fifty synchronous loads of the same bytes.
TEST_F(AsyncBundles, FiftyAtOnceGiveWhatSynchronousLoadsGive) {
  std::vector<std::shared_ptr<AssetBundleCreateRequest>> requests;
  for (int i = 0; i < 50; ++i) requests.push_back(AssetBundle::LoadFromMemoryAsync(Bundle(i)));
  std::vector<std::shared_ptr<AssetBundle>> bundles;
  std::vector<std::shared_ptr<AssetBundleRequest>> assets;
  // Each pass steps one frame and turns every newly finished bundle request into a request for its
  // assets. The loop ends when all fifty have been turned over, or after 200 frames.
  for (int frame = 0; frame < 200 && assets.size() < 50; ++frame) {
    world.Step(0.02);
    for (auto& r : requests)
      if (r && r->isDone()) {
        ASSERT_TRUE(r->assetBundle());
        bundles.push_back(r->assetBundle());
        assets.push_back(bundles.back()->LoadAllAssetsAsync());
        // A null entry marks the request as handled, so later frames do not count it twice. The
        // bundle itself stays alive in the other vector.
        r.reset();
      }
    // Frames step faster than workers may load, so every tenth frame (9, 19 and so on) waits for
    // them. Otherwise the 200 frames could run out on a slow machine.
    if (frame % 10 == 9) Drain();
  }
  ASSERT_EQ(assets.size(), 50u);
  Apply();
  std::vector<std::string> async, sync;
  for (auto& a : assets) {
    ASSERT_TRUE(a->isDone());
    EXPECT_EQ(a->allAssets().size(), 6u);
  }
  for (auto& b : bundles) {
    async.push_back(Describe(*b));
    // Taken away before the synchronous loads below bring in bundles of the same names.
    b->Unload(true);
  }
  for (int i = 0; i < 50; ++i) sync.push_back(Describe(*AssetBundle::LoadFromMemory(Bundle(i))));
  // Bundles were collected in the order they completed, which may differ from the order of
  // request, so both lists are sorted before comparing.
  std::sort(async.begin(), async.end());
  std::sort(sync.begin(), sync.end());
  EXPECT_EQ(async, sync);
}

TEST_F(AsyncBundles, AnAssetLoadDecodesOnAWorkerAndMatchesTheSynchronousLoad) {
  auto bytes = Bundle(3);
  auto a = AssetBundle::LoadFromMemory(bytes);
  auto request = a->LoadAssetAsync<Texture2D>("p.png");
  EXPECT_FALSE(request->isDone());
  Drain();
  world.Step(0.02);
  ASSERT_TRUE(request->isDone());
  auto tex = std::dynamic_pointer_cast<Texture2D>(request->asset());
  ASSERT_TRUE(tex);
  // Asking again by stem gives the very object the request made, not a second decode.
  EXPECT_EQ(tex, a->LoadAsset<Texture2D>("p"));  // the bundle keeps what it made
  // A second bundle from the same bytes makes its own texture through the synchronous path, so the
  // pixel comparison is between two separate decodes.
  auto b = AssetBundle::LoadFromMemory(bytes);
  EXPECT_EQ(tex->GetPixels32(), b->LoadAsset<Texture2D>("p")->GetPixels32());
  // A name that matches nothing, or nothing of the class, completes without an asset.
  auto none = a->LoadAssetAsync<SpriteAtlas>("p.png");
  Drain();
  world.Step(0.02);
  EXPECT_TRUE(none->isDone());
  EXPECT_EQ(none->asset(), nullptr);
}

// The workers are held so that the unload surely comes before the load has run. The request must
// still complete, with no assets, so that code waiting for it is not left hanging.
TEST_F(AsyncBundles, AnUnloadBeforeCompletionDropsTheResult) {
  auto bundle = AssetBundle::LoadFromMemory(Bundle(4));
  LoadWorkers::Hold();
  auto request = bundle->LoadAllAssetsAsync();
  bundle->Unload(false);
  LoadWorkers::Release();
  Drain();
  world.Step(0.02);
  EXPECT_TRUE(request->isDone());
  EXPECT_TRUE(request->allAssets().empty());
}

TEST_F(AsyncBundles, WorkNobodyWaitsForIsDroppedOnTheMainThread) {
  // A request let go of, and one whose waiting task was stopped.
  LoadWorkers::Hold();
  // The returned request is dropped at the end of this statement, while its job is still queued.
  AssetBundle::LoadFromMemoryAsync(Bundle(5));
  auto* waiter = GameObject::Create("w")->AddComponent<Waiter>();
  auto co = waiter->StartCoroutine(waiter->WaitOn(AssetBundle::LoadFromMemoryAsync(Bundle(6))));
  // Stopped before the release, so the job cannot have finished while the task was still waiting.
  waiter->StopCoroutine(co);
  LoadWorkers::Release();
  Apply();
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  EXPECT_EQ(LoadWorkers::FinishedCount(), 0u);
}

TEST_F(AsyncBundles, ARefusedBundleCompletesWithoutABundleAndOneError) {
  auto bytes = Bundle(7);
  // Spoils the first byte, which belongs to the magic that the expected error names.
  bytes[0] = 'Q';
  LogCapture log;
  auto request = AssetBundle::LoadFromMemoryAsync(bytes);
  Drain();
  world.Step(0.02);
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->assetBundle(), nullptr);
  // Comparing the whole list also checks that the refusal is logged once and not repeated.
  EXPECT_EQ(log.Texts(LogType::Error),
            std::vector<std::string>{"AssetBundle from memory refused: not a .jet bundle (magic)"});
}

TEST_F(AsyncBundles, FileAndStreamLoadsReadOnTheWorkers) {
  auto bytes = Bundle(8);
  auto stream = MemoryStream::Create(bytes);
  auto fromStream = AssetBundle::LoadFromStreamAsync(stream, jet::BundleCrc(bytes), 1024);
  // A file that cannot be read still completes its request, with a null bundle.
  auto missing = AssetBundle::LoadFromFileAsync("/no/such/file.jet");
  Apply();
  ASSERT_TRUE(fromStream->assetBundle());
  EXPECT_EQ(fromStream->assetBundle()->source(), BundleSource::Stream);
  EXPECT_NE(fromStream->assetBundle()->readThread(), std::this_thread::get_id());
  EXPECT_TRUE(missing->isDone());
  EXPECT_EQ(missing->assetBundle(), nullptr);
}

TEST_F(AsyncBundles, ABurstOfFinishedWorkSpreadsOverFramesByTheBudget) {
  // The budget belongs to LoadWorkers and not to this test's world, so it is saved here and put
  // back at the end for the tests that follow.
  const double budget = LoadWorkers::FrameBudget();
  LoadWorkers::SetFrameBudget(1e-9);  // one piece of work per frame
  std::vector<std::shared_ptr<AssetBundleCreateRequest>> requests;
  for (int i = 0; i < 3; ++i) requests.push_back(AssetBundle::LoadFromMemoryAsync(Bundle(20 + i)));
  // All three jobs are finished before the first frame, so the counts below depend on the budget
  // alone and not on worker speed.
  Drain();
  std::vector<int> doneAfter;
  for (int frame = 0; frame < 3; ++frame) {
    world.Step(0.02);
    doneAfter.push_back(static_cast<int>(
        std::count_if(requests.begin(), requests.end(), [](auto& r) { return r->isDone(); })));
  }
  EXPECT_EQ(doneAfter, (std::vector<int>{1, 2, 3}));
  // An asset load makes one asset per frame then, and completes after the last.
  auto all = requests[0]->assetBundle()->LoadAllAssetsAsync();
  Drain();
  int frames = 0;
  while (!all->isDone() && frames < 20) {
    world.Step(0.02);
    ++frames;
  }
  EXPECT_EQ(frames, 6);  // four texts, a texture and a template
  EXPECT_EQ(all->allAssets().size(), 6u);
  LoadWorkers::SetFrameBudget(budget);
}

}  // namespace

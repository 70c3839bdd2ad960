/*
 * Exercises the services that static calls reach through the current World: folders, application
 * events, scenes, input, screen and log, along with the keyed events they are built on. Tests that
 * use these services create a World first and query them while it lives. Pause, focus, low memory
 * and scene loads are delivered within the call, while a quit, injected input and log lines from
 * other threads wait for a step. Behaviours and subscribers write to one global list, which a test
 * must clear before comparing it whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace {

using engine::Application;
using engine::GameObject;
using engine::RuntimePlatform;
using engine::World;

TEST(ApplicationFolders, StreamingAssetsPathPerPlatform) {
  struct Case {
    const char* name;
    RuntimePlatform platform;
    bool jar;
  };
  for (Case c :
       {Case{"Android", RuntimePlatform::Android, true}, Case{"iOS", RuntimePlatform::IPhonePlayer, false},
        Case{"webgl", RuntimePlatform::WebGLPlayer, false},
        Case{"WindowsEditor", RuntimePlatform::WindowsEditor, false}}) {
    RuntimePlatform parsed{};
    ASSERT_TRUE(engine::ParsePlatform(c.name, parsed)) << c.name;
    EXPECT_EQ(parsed, c.platform);
    engine::WorldOptions options;
    options.application.platform = parsed;
    // The platform goes in through the options, so it has to be chosen before the world is made; a
    // new world per row gives each platform its own folders.
    World world(options);
    const std::string data = Application::dataPath();
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_TRUE(std::filesystem::is_directory(Application::persistentDataPath()));
    EXPECT_TRUE(std::filesystem::is_directory(Application::temporaryCachePath()));
    if (c.jar) {
      // On Android the assets sit inside the package archive, so the path is a jar URL rather than
      // a directory.
      EXPECT_EQ(Application::streamingAssetsPath(), "jar:file://" + data + "/base.apk!/assets");
    } else {
      EXPECT_EQ(Application::streamingAssetsPath(), data + "/StreamingAssets");
    }
  }
  RuntimePlatform unused;
  EXPECT_FALSE(engine::ParsePlatform("Linux", unused));
}

TEST(ApplicationFolders, DefaultedFoldersGoWithTheWorld) {
  // Lives outside the inner block, so the folder's path can still be checked after the world that
  // made it is gone.
  std::string root;
  {
    World world;
    root = std::filesystem::path(Application::dataPath()).parent_path().string();
    EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
  }
  EXPECT_FALSE(std::filesystem::exists(root));
}

// Shared by Listener and Subscriber, so that the order between the two kinds of receiver shows up
// in one sequence.
std::vector<std::string> gEvents;

class Listener : public engine::MonoBehaviour {
 protected:
  void OnApplicationFocus(bool focus) override {
    gEvents.push_back(std::string("focus ") + (focus ? "1" : "0"));
  }
  void OnApplicationPause(bool paused) override {
    gEvents.push_back(std::string("pause ") + (paused ? "1" : "0"));
  }
  void OnApplicationQuit() override { gEvents.push_back("quit"); }
  void OnDestroy() override { gEvents.push_back("destroy"); }
};

class Subscriber {
 public:
  void OnPause(bool paused) { gEvents.push_back(std::string("sub pause ") + (paused ? "1" : "0")); }
  void OnLowMemory() { gEvents.push_back("sub low memory"); }
};

TEST(ApplicationEvents, ReachBehavioursThenSubscribers) {
  gEvents.clear();
  World world;
  GameObject::Create("a")->AddComponent<Listener>();
  GameObject* inactive = GameObject::Create("b");
  inactive->AddComponent<Listener>();
  // An inactive object's behaviours are not told, which is why each event appears once and not
  // twice in the list below.
  inactive->SetActive(false);
  Subscriber sub;
  Application::pauseChanged() += engine::Callback<void(bool)>::Bind(&sub, &Subscriber::OnPause);
  Application::lowMemory() += engine::Callback<void()>::Bind(&sub, &Subscriber::OnLowMemory);

  Application::RaisePause(true);
  Application::RaisePause(true);  // no change, nothing delivered
  Application::RaiseFocus(false);
  Application::RaiseLowMemory();
  // A callback bound anew to the same object and method equals the first, so nobody has to keep
  // the original to unsubscribe. The next pause therefore gives "pause 0" with no "sub pause 0"
  // after it.
  Application::pauseChanged() -= engine::Callback<void(bool)>::Bind(&sub, &Subscriber::OnPause);
  Application::RaisePause(false);
  EXPECT_EQ(gEvents,
            (std::vector<std::string>{"pause 1", "sub pause 1", "focus 0", "sub low memory", "pause 0"}));
}

TEST(ApplicationEvents, QuitIsDeliveredOnceAtTheEndOfTheFrame) {
  gEvents.clear();
  World world;
  GameObject::Create("a")->AddComponent<Listener>();
  int quitting = 0;
  // A lambda has no object and method to compare, so its key is made from an address and a number.
  Application::quitting() +=
      engine::Callback<void()>(engine::CallbackKey::Token(&quitting, 1), [&] { ++quitting; });
  // Only notes the request and the exit code. The behaviours and subscribers hear of it during the
  // first step, and the second step shows that they are not told again.
  Application::Quit(3);
  EXPECT_TRUE(gEvents.empty());
  world.Step(0.1);
  world.Step(0.1);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"quit"}));
  EXPECT_EQ(quitting, 1);
  EXPECT_EQ(Application::exitCode(), 3);
  EXPECT_EQ(world.Run({}), 0);  // the player loop does not start after a quit
}

TEST(KeyedEvents, RemoveTakesTheLastEqualSubscription) {
  Subscriber a, b;
  engine::Event<bool> event;
  auto ha = engine::Callback<void(bool)>::Bind(&a, &Subscriber::OnPause);
  auto hb = engine::Callback<void(bool)>::Bind(&b, &Subscriber::OnPause);
  event += ha;
  event += hb;
  event += ha;
  EXPECT_TRUE(ha == engine::Callback<void(bool)>::Bind(&a, &Subscriber::OnPause));
  EXPECT_FALSE(ha == hb);
  // Of the three subscriptions a holds two. Each Remove takes just one of them, so the third
  // attempt finds nothing and b is left.
  EXPECT_TRUE(event.Remove(ha));
  EXPECT_EQ(event.size(), 2u);
  EXPECT_TRUE(event.Remove(ha));
  EXPECT_FALSE(event.Remove(ha));
  EXPECT_TRUE(event.Contains(hb.key()));
}

struct Counter : engine::MonoBehaviour {
  int calls = 0;
  void Count(int) { ++calls; }
};

TEST(KeyedEvents, AWeaklyBoundSubscriberIsSkippedOnceDestroyedOrFreed) {
  World world;
  using Handler = engine::Callback<void(int)>;
  auto* held = GameObject::Create("held")->AddComponent<Counter>();
  auto* freed = GameObject::Create("freed")->AddComponent<Counter>();
  // Keeps held's memory after its destruction, so its count can still be read. Nothing here does
  // so for freed, which covers the other case: a subscriber whose memory may be gone.
  const std::shared_ptr<engine::Object> keep = held->shared_from_this();
  GameObject* heldObject = held->gameObject();
  GameObject* freedObject = freed->gameObject();
  bool destroy = false;
  engine::Event<int> event;
  // ahead of both: destroys them within the call, while they are still in its snapshot
  event += Handler(engine::CallbackKey::Token(nullptr, 1), [&](int) {
    // The first Invoke passes through and both counters reach 1; the second destroys them before
    // their turn comes.
    if (!destroy) return;
    engine::DestroyImmediate(heldObject);
    engine::DestroyImmediate(freedObject);
  });
  event += Handler::BindWeak(held, &Counter::Count);
  event += Handler::BindWeak(freed, &Counter::Count);
  event.Invoke(1);
  EXPECT_EQ(held->calls, 1);
  EXPECT_EQ(freed->calls, 1);
  destroy = true;
  event.Invoke(2);
  // The count of freed is not read here, since its pointer may no longer be valid.
  EXPECT_EQ(held->calls, 1);  // destroyed, still held here
  EXPECT_TRUE(event.Remove(Handler::Bind(held, &Counter::Count)));  // one key for both forms
}

TEST(ApplicationEvents, SubscriberExceptionIsContained) {
  World world;
  engine::LogCapture log;
  int after = 0;
  // The throwing handler is subscribed first, so the other one runs only if the exception does not
  // end the delivery. The different numbers keep their keys apart.
  Application::lowMemory() += engine::Callback<void()>(engine::CallbackKey::Token(nullptr, 1),
                                                       [] { throw std::runtime_error("handler broke"); });
  Application::lowMemory() +=
      engine::Callback<void()>(engine::CallbackKey::Token(nullptr, 2), [&] { ++after; });
  Application::RaiseLowMemory();
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(log.Contains(engine::LogType::Exception, "handler broke"));
}

TEST(Scenes, KeptObjectsSurviveASingleLoad) {
  gEvents.clear();
  engine::WorldOptions options;
  // LoadScene below finds this entry by its file name alone, without folder or extension.
  options.buildScenes = {"Assets/Scenes/Map.unity"};
  World world(options);
  GameObject* kept = GameObject::Create("Zelmora");
  engine::DontDestroyOnLoad(kept);
  GameObject* child = GameObject::Create("child");
  // The child was not marked itself; it survives the load because its root did.
  child->transform()->SetParent(kept->transform());
  GameObject::Create("level object")->AddComponent<Listener>();
  std::vector<std::string> seen;
  engine::SceneManager::sceneUnloaded() += engine::Callback<void(engine::Scene)>(
      engine::CallbackKey::Token(&seen, 1), [&](engine::Scene s) { seen.push_back("unloaded " + s.name()); });
  engine::SceneManager::sceneLoaded() += engine::Callback<void(engine::Scene, engine::LoadSceneMode)>(
      engine::CallbackKey::Token(&seen, 2),
      [&](engine::Scene s, engine::LoadSceneMode) { seen.push_back("loaded " + s.name()); });

  engine::Scene first = engine::SceneManager::GetActiveScene();
  EXPECT_EQ(first.name(), "Main");
  // Only the level object counts: the kept object has left this scene and the child is not a root.
  EXPECT_EQ(first.rootCount(), 1);
  // The load is complete when the call returns, so the checks that follow need no step. The old
  // scene is reported unloaded before the new one is reported loaded.
  engine::Scene next = engine::SceneManager::LoadScene("Map");
  EXPECT_EQ(engine::SceneManager::GetActiveScene(), next);
  EXPECT_FALSE(first.isLoaded());
  EXPECT_EQ(seen, (std::vector<std::string>{"unloaded Main", "loaded Map"}));
  // Comes from the level object's Listener, the one object here that belonged to the old scene.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"destroy"}));
  EXPECT_EQ(GameObject::Find("Zelmora/child"), child);
  EXPECT_EQ(kept->scene().name(), "DontDestroyOnLoad");
  // The scene that holds the kept objects is not counted, only Map.
  EXPECT_EQ(engine::SceneManager::sceneCount(), 1);
}

TEST(InputAndScreen, InjectedKeysAndTouchesBelongToTheNextFrame) {
  World world;
  engine::Input::InjectKeyDown(engine::KeyCode::Escape);
  EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
  world.Step(0.1);
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
  engine::Touch touch;
  touch.position = {10, 20};
  engine::Input::InjectTouch(touch);
  engine::Input::InjectAxis("Mouse ScrollWheel", 0.5f);
  world.Step(0.1);
  EXPECT_EQ(engine::Input::GetAxis("Mouse ScrollWheel"), 0.5f);
  // GetKeyDown is true for one frame, while GetKey stays true because no release was injected.
  EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
  EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::Escape));
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(10, 20));
  // With nothing new injected, the touch and the axis value are gone after one frame, unlike the
  // held key.
  world.Step(0.1);
  EXPECT_EQ(engine::Input::touchCount(), 0);
  EXPECT_EQ(engine::Input::GetAxis("Mouse ScrollWheel"), 0.0f);

  engine::Screen::SetSize(1280, 720);
  EXPECT_EQ(engine::Screen::width(), 1280);
  engine::Screen::SetResolution(0, 100, false);  // refused
  // A width of 0 refuses the whole call, so the height of 100 is not taken either and 720 stays.
  EXPECT_EQ(engine::Screen::height(), 720);
}

}  // namespace

namespace {

TEST(ApplicationLog, LinesReachTheMainThreadInOrder) {
  engine::World world;
  std::vector<std::string> seen;
  engine::Application::logMessageReceived() +=
      engine::Callback<void(const std::string&, const std::string&, engine::LogType)>(
          engine::CallbackKey::Token(&seen, 1),
          [&](const std::string& message, const std::string&, engine::LogType) {
            seen.push_back(message);
            // The condition on "main" keeps the handler from answering its own line and so logging
            // without end.
            if (message == "main") engine::Debug::Log("from the handler");  // queued, not recursive
          });
  std::thread worker([] { engine::Debug::LogWarning("worker"); });
  // Joining first makes sure the warning is queued before "main" is logged. It still arrives
  // later, since a line from another thread waits for the step while the main thread's own is
  // delivered at once.
  worker.join();
  engine::Debug::Log("main");
  EXPECT_EQ(seen, (std::vector<std::string>{"main"}));
  world.Step(0.1);
  // The queue is emptied in the order it was filled: the worker's line went in before the
  // handler's.
  EXPECT_EQ(seen, (std::vector<std::string>{"main", "worker", "from the handler"}));
}

}  // namespace

#pragma once
// A tiny world with a started web manager, and short time-outs so that no fault test waits long.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "HttpServers.h"
#include "HttpSettings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "net/XWebManager.h"

namespace httptest {

struct WebWorld : ::testing::Test {
  HttpSettingsScope settings;  // destroyed last: the defaults come back after everything else
  engine::World world;
  engine::LogCapture log;
  engine::GameObject* root = engine::GameObject::Create("Zelmora");
  XWebManager* manager = root->AddComponent<XWebManager>();

  void SetUp() override {
    ASSERT_TRUE(manager->InitStart());
    XHttpBase::DownTimeoutMin = 1;
    for (auto loader : {XWebManager::WebLoader(), XWebManager::UpdateLoader()}) {
      loader->HttpRequestTimeout = 1;
      loader->HttpDownFileTimeout = 1;
      loader->HttpUploadFileTimeout = 2;
    }
  }

  void Frames(int n) { world.StepFrames(n, 1.0 / 30); }
  // Frames with real time between them (the transfers run in real time), until done or 10 s.
  bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      Frames(1);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  }
  int Count(engine::LogType type, std::string_view fragment) const {
    int n = 0;
    for (const auto& t : log.Texts(type)) n += t.find(fragment) != std::string::npos;
    return n;
  }
};

// What a callback received.
struct Got {
  int calls = 0;
  std::string url;
  int32_t webRet = 99;
  std::string result;
  std::optional<std::string> fourth;
  std::optional<XBytes> bytes;
  int frame = -1;

  XHttpDelegate::OnHttpGetUrl Text() {
    return [this](const std::string& u, int32_t r, const std::string& t) { Set(u, r, t); };
  }
  XHttpDelegate::OnHttpDownFile Data() {
    return [this](const std::string& u, int32_t r, const std::string& t, const std::optional<XBytes>& b) {
      Set(u, r, t);
      bytes = b;
    };
  }
  XHttpDelegate::OnHttpUploadFile Upload() {
    return
        [this](const std::string& u, int32_t r, const std::string& t, const std::optional<std::string>& f) {
          Set(u, r, t);
          fourth = f;
        };
  }
  void Set(const std::string& u, int32_t r, const std::string& t) {
    ++calls;
    url = u;
    webRet = r;
    result = t;
    frame = engine::Time::frameCount();
  }
};

}  // namespace httptest

// The Java bridge stand-in and the message pump the platform layers answer through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/World.h"
#include "platform/DeviceInfo.h"
#include "platform/JavaBridge.h"
#include "platform/PlatformMessages.h"

namespace {

using zplatform::JavaBridgeStandIn;
using zplatform::JavaValue;

// Records what arrives as "method:text" in order of arrival, so one comparison checks both parts.
// It needs both bases: one makes it a component that AddComponent accepts, the other gives it the
// message callback.
struct Receiver : engine::MonoBehaviour, zplatform::PlatformMessageReceiver {
  std::vector<std::string> got;
  bool OnPlatformMessage(std::string_view method, const std::string& text) override {
    got.push_back(std::string(method) + ":" + text);
    return true;
  }
};

TEST(JavaStandIn, MissingClassesAndHelperMethodsFailAtTheCallerChannelsTakeAnyCall) {
  JavaBridgeStandIn java;
  EXPECT_TRUE(java.FindClass(JavaBridgeStandIn::kAndroidWrap));
  EXPECT_FALSE(java.FindClass("vantrel.platform.x.android.xAndroidActivity"));
  EXPECT_THROW(java.CallStatic("vantrel.platform.x.android.xAndroidActivity", "Pay", {}),
               zplatform::JavaException);
  EXPECT_THROW(java.CallStatic(JavaBridgeStandIn::kAndroidWrap, "NoSuchMethod", {}),
               zplatform::JavaException);

  java.AddClass("ch");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(java.CallStatic("ch", "Anything", {std::string("a")})));
  java.SetAnswer("ch", "Echo", [](const std::vector<JavaValue>& a) { return a.at(0); });
  EXPECT_EQ(zplatform::JavaText(java.CallStatic("ch", "Echo", {std::string("x")})), "x");
  EXPECT_EQ(java.CallCount("ch", "Anything"), 1);
  // NoSuchMethod, Anything and Echo make the three. A call on a known class is recorded even when
  // it throws, which is why the failed helper call comes first.
  ASSERT_EQ(java.Calls().size(), 3u);  // a call on a missing class reaches nothing and is not recorded
  EXPECT_EQ(java.Calls()[0].method, "NoSuchMethod");
}

TEST(JavaStandIn, HelperFiguresComeFromThisMachine) {
  engine::World world;
  JavaBridgeStandIn java;
  EXPECT_EQ(zplatform::JavaText(java.CallStatic(JavaBridgeStandIn::kAndroidWrap, "GetUUID", {})),
            zplatform::DeviceInfo::MachineId());
  std::string free = zplatform::JavaText(
      java.CallStatic(JavaBridgeStandIn::kAndroidWrap, "GetDiskSpaceFreeSize", {std::string("/")}));
  // stoll throws on text that does not begin with a number, so this also checks the form of the
  // answer.
  EXPECT_GT(std::stoll(free), 0);
  EXPECT_EQ(zplatform::JavaInt(java.CallStatic(JavaBridgeStandIn::kAndroidWrap, "GetDeviceWidth", {})), 0);
  // Exit becomes a quit request here and does not end the process, so the flag can still be
  // checked.
  java.CallStatic(JavaBridgeStandIn::kAndroidWrap, "Exit", {});
  EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST(PlatformMessagePump, MessagesReachEveryReceiverOfTheNamedObjectInTheNextFrame) {
  engine::World world;
  auto* go = engine::GameObject::Create("Target");
  auto* a = go->AddComponent<Receiver>();
  auto* b = go->AddComponent<Receiver>();
  zplatform::PlatformMessages::Send("Target", "OnSdkMessage", "1");
  // No object has this name, yet the message is queued and counted: two sends and one post make
  // the 3 pending below, and the step clears this one too.
  zplatform::PlatformMessages::Send("Missing", "OnSdkMessage", "2");
  int ran = 0;
  // The closure holds ran by reference, so it has to run before the test returns; the step below
  // does that.
  zplatform::PlatformMessages::Post([&] { ++ran; });
  EXPECT_TRUE(a->got.empty());
  EXPECT_EQ(zplatform::PlatformMessages::Pending(), 3u);
  world.Step(1.0 / 30);
  EXPECT_EQ(a->got, std::vector<std::string>{"OnSdkMessage:1"});
  EXPECT_EQ(b->got, std::vector<std::string>{"OnSdkMessage:1"});
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(zplatform::PlatformMessages::Pending(), 0u);
}

}  // namespace

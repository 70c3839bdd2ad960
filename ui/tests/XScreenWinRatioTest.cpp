// The desktop window interface on a phone profile (nothing happens) and a desktop one (the
// recorded window state applied to the screen's resizes and reported).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/World.h"
#include "ui/XScreenWinRatio.h"

namespace {

using I = XScreenWinAspectInterface;
using Report = std::tuple<int, int, bool>;

engine::WorldOptions On(engine::RuntimePlatform p) {
  engine::WorldOptions o;
  o.application.platform = p;
  return o;
}

struct WinAspect : ::testing::Test {
  std::vector<Report> reports;
  ~WinAspect() override { XScreenWinAspect::ResetState(); }
  script::Callback<XScreenWinAspectDef::OnResolutionChanged> Listener() {
    return XScreenWinAspectDef::OnResolutionChanged::Native(
        [this](int32_t w, int32_t h, bool full) { reports.emplace_back(w, h, full); });
  }
  void Everything() {
    I::SetWindowsTitle("Zelmora 2");
    I::SetOnWinResolution(Listener());
    I::SetPixelMinSize(800, 600);
    I::SetPixelMaxSize(1920, 1080);
    I::SetAspectRadio(16, 9);
    I::EnableScreenWinAspect(true);
  }
};

TEST_F(WinAspect, OnAPhoneNothingHappens) {
  engine::World world(On(engine::RuntimePlatform::Android));
  Everything();
  I::ApplyAspectRatio(4, 3, true);
  I::SetFullScreen(false);
  engine::Screen::SetSize(500, 500);
  world.Step(0.1);
  EXPECT_FALSE(XScreenWinAspect::state().enabled);
  EXPECT_EQ(XScreenWinAspect::state().title, "");
  EXPECT_EQ(XScreenWinAspect::onResolutionChanged, nullptr);
  EXPECT_EQ(engine::GameObject::Find("XScreenWinAspect"), nullptr);
  EXPECT_EQ(engine::Screen::width(), 500);
  EXPECT_TRUE(engine::Screen::fullScreen());
  EXPECT_TRUE(reports.empty());
}

TEST_F(WinAspect, OnADesktopTheWindowStateShapesEveryResizeAndReportsIt) {
  engine::World world(On(engine::RuntimePlatform::WindowsPlayer));
  engine::Screen::SetResolution(1280, 720, false);
  Everything();
  EXPECT_EQ(XScreenWinAspect::state().title, "Zelmora 2");
  world.Step(0.1);
  EXPECT_TRUE(reports.empty());  // nothing changed yet

  // The width moved more: it stays and the aspect sets the height (563), which the minimum
  // raises to 600, the width following it.
  engine::Screen::SetSize(1000, 700);
  world.Step(0.1);
  EXPECT_EQ(engine::Screen::width(), 1067);
  EXPECT_EQ(engine::Screen::height(), 600);
  engine::Screen::SetSize(500, 281);  // under the minimum: the smallest window of the aspect again
  world.Step(0.1);
  EXPECT_EQ(engine::Screen::width(), 1067);
  EXPECT_EQ(engine::Screen::height(), 600);
  engine::Screen::SetSize(2600, 1400);  // over the maximum
  world.Step(0.1);
  EXPECT_EQ(engine::Screen::width(), 1920);
  EXPECT_EQ(engine::Screen::height(), 1080);
  I::SetFullScreen(true);
  I::ApplyAspectRatio(4, 3, true);
  EXPECT_EQ(engine::Screen::height(), 1080);
  EXPECT_EQ(engine::Screen::width(), 1440);
  EXPECT_EQ(reports, (std::vector<Report>{{1067, 600, false}, {1920, 1080, false}, {1920, 1080, true},
                                          {1440, 1080, true}}));

  I::EnableScreenWinAspect(false);
  engine::Screen::SetSize(640, 480);
  world.Step(0.1);
  EXPECT_EQ(engine::Screen::width(), 640);
  EXPECT_EQ(reports.size(), 4u);
}

}  // namespace

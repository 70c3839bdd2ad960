// Gallery access over the plug-in stand-in: permissions told to "OnPermissionResult", picks
// and saves answered on a later frame, loads and their failures.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/XLuaManager.h"
#include "engine/Texture2D.h"
#include "net/XNativeGallery.h"
#include "net/tests/PlatformBridgeFixture.h"
#include "platform/GalleryPlugin.h"

namespace {

namespace fs = std::filesystem;
using zplatform::GalleryPermission;
using zplatform::GalleryPermissionKind;

struct Gallery : PlatformBridge {
  // A fresh plug-in per test: no pick or permission of an earlier test is left in it.
  static zplatform::GalleryPluginStandIn& FreshPlugin() {
    // Install must come before Current, because the reference returned has to be to the instance
    // just made. This function keeps no ownership of it, so the reference is good only while that
    // plug-in stays installed.
    zplatform::GalleryPlugin::Install(std::make_shared<zplatform::GalleryPluginStandIn>());
    return *zplatform::GalleryPluginStandIn::Current();
  }
  zplatform::GalleryPluginStandIn& plugin = FreshPlugin();
  std::vector<int64_t> reports;
  std::string dir = engine::Application::persistentDataPath();

  Gallery() {
    // The handler captures this, so it must not outlive the fixture. A wrong method name makes
    // ASSERT_EQ leave only the lambda: the test goes on, but nothing is added to `reports`.
    XLuaManager::SetGameTableCaller([this](std::string_view method, std::span<const XLuaArg> args) {
      ASSERT_EQ(method, "OnPermissionResult");
      reports.push_back(std::get<int64_t>(args[0]));
    });
    fs::create_directories(dir);
  }
  // Puts an empty caller back so that no later script call runs the lambda on a destroyed fixture.
  ~Gallery() override { XLuaManager::SetGameTableCaller({}); }

  // Writes a real PNG of the given size, so a test can recognise the loaded texture by its width
  // or height. The temporary stream closes at the end of its statement, so the file is complete
  // before the path is returned.
  std::string WritePng(const std::string& name, int w, int h) {
    engine::Texture2D tex(w, h);
    auto png = tex.EncodeToPNG();
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    return path;
  }
  // Content and extension are independent here, which lets a test make a .png that cannot be
  // decoded.
  std::string WriteText(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(Gallery, APickAsksForPermissionTellsTheScriptsAndAnswersOnALaterFrame) {
  plugin.SetPermission(GalleryPermissionKind::Read, GalleryPermission::ShouldAsk);
  plugin.SetRequestAnswer(GalleryPermissionKind::Read, GalleryPermission::Granted);
  plugin.QueuePick(WritePng("a.png", 3, 2));
  std::vector<std::optional<std::string>> picked;
  XNativeGallery::Photo_PickTexPath([&](std::optional<std::string> p) { picked.push_back(p); });
  // Checked before Frame(): the permission is reported at once, while the pick is still
  // outstanding.
  EXPECT_EQ(reports, std::vector<int64_t>{1});
  EXPECT_EQ(plugin.LastPickerFilter(), (std::pair<std::string, std::string>{"", "image/*"}));
  EXPECT_TRUE(picked.empty());
  Frame();
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], dir + "/a.png");

  // A cancelled pick (nothing queued) gives null; an empty path too.
  plugin.QueuePick(std::string());
  // This call takes the queued empty path and the next one finds the queue empty. Both must still
  // call back, filling picked[1] and picked[2].
  XNativeGallery::Photo_PickTexPath([&](std::optional<std::string> p) { picked.push_back(p); });
  XNativeGallery::Photo_PickTexPath([&](std::optional<std::string> p) { picked.push_back(p); });
  Frame();
  EXPECT_EQ(picked.size(), 3u);
  EXPECT_FALSE(picked[1].has_value());
  EXPECT_FALSE(picked[2].has_value());
  // Each pick reports the permission again, also when it has already been granted.
  EXPECT_EQ(reports, (std::vector<int64_t>{1, 1, 1}));
}

TEST_F(Gallery, ADeniedOrUndecidedPermissionIsReportedAndThePluginSendsNoPick) {
  plugin.SetPermission(GalleryPermissionKind::Read, GalleryPermission::ShouldAsk);
  plugin.SetRequestAnswer(GalleryPermissionKind::Read, GalleryPermission::ShouldAsk);
  int calls = 0;
  XNativeGallery::Photo_PickTex2D([&](std::shared_ptr<engine::Texture2D>) { ++calls; });
  // The first pick was left undecided and reported 2; this one is refused outright and reports 0.
  // Neither runs its callback, not even with a null texture.
  plugin.SetPermission(GalleryPermissionKind::Read, GalleryPermission::Denied);
  XNativeGallery::Photo_PickTex2D([&](std::shared_ptr<engine::Texture2D>) { ++calls; });
  Frame();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(reports, (std::vector<int64_t>{2, 0}));
  EXPECT_FALSE(XNativeGallery::IsPermission_GalleryRead(true));

  // A null callback opens nothing and reports nothing.
  int opened = plugin.PickersOpened();
  XNativeGallery::Photos_PickTexPath({});
  EXPECT_EQ(plugin.PickersOpened(), opened);
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(Gallery, SeveralPicksLoadInOrderWithNullEntriesForEmptyAndBrokenFiles) {
  // Four entries go in and four must come out, since a failed load keeps its place as null. The
  // last name has a space in it to show that such paths load too.
  plugin.QueuePicks(std::vector<std::string>{WritePng("one.png", 4, 4), WriteText("two.png", "not a png"), "",
                                             WritePng("my pic.png", 2, 5)});
  std::optional<std::vector<std::shared_ptr<engine::Texture2D>>> got;
  XNativeGallery::Photos_PickTex2D([&](auto t) { got = std::move(t); });
  Frame();
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->size(), 4u);
  ASSERT_TRUE((*got)[0]);
  EXPECT_EQ((*got)[0]->width(), 4);
  // The texture takes the file name without its extension.
  EXPECT_EQ((*got)[0]->name(), "one");
  EXPECT_FALSE((*got)[1]);
  EXPECT_FALSE((*got)[2]);
  ASSERT_TRUE((*got)[3]);
  EXPECT_EQ((*got)[3]->height(), 5);
  auto errors = log.Texts(engine::LogType::Error);
  // Two entries are null but only the undecodable file is logged; the empty path is skipped
  // silently.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Photos PickTex2D failed | ", 0), 0u);
  EXPECT_NE(errors[0].find(dir + "/two.png"), std::string::npos);

  plugin.QueuePicks(std::vector<std::string>{});
  // Without this flag the expectation inside the callback would pass unnoticed if the callback
  // never ran.
  bool called = false;
  XNativeGallery::Photos_PickTex2D([&](auto t) {
    called = true;
    EXPECT_FALSE(t.has_value());
  });
  Frame();
  EXPECT_TRUE(called);
}

TEST_F(Gallery, SavesLandInTheProductAlbumAndReportCompletionLater) {
  plugin.SetAlbumRoot(dir + "/albums");
  std::vector<bool> results;
  auto record = [&](bool ok) { results.push_back(ok); };
  // No name is given, so the saved file gets a name of digits ending in .jpg, although the source
  // is a PNG.
  XNativeGallery::Photo_SaveGallery(std::optional<std::string>(WritePng("src.png", 2, 2)), std::nullopt,
                                    record);
  XNativeGallery::Photo_SaveGallery(
      std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3}),
      std::optional<std::string>("raw.jpg"), record);
  EXPECT_TRUE(results.empty());
  Frame();
  EXPECT_EQ(results, (std::vector<bool>{true, true}));
  EXPECT_EQ(reports, (std::vector<int64_t>{1, 1}));
  const fs::path album = fs::path(dir) / "albums" / engine::Application::productName();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(album)) names.push_back(e.path().filename().string());
  // Directory order is unspecified. Digits sort before letters, so the generated name comes first
  // and raw.jpg second.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], "raw.jpg");
  const std::string& stamped = names[0];
  // Guards the subtraction below from wrapping and ensures at least one character stands before
  // the extension.
  ASSERT_GT(stamped.size(), 4u);
  EXPECT_EQ(stamped.substr(stamped.size() - 4), ".jpg");
  EXPECT_TRUE(std::all_of(stamped.begin(), stamped.end() - 4, [](char c) { return c >= '0' && c <= '9'; }));
}

TEST_F(Gallery, MissingSourcesFailAtOnceAndNamesCannotLeaveTheAlbum) {
  plugin.SetAlbumRoot(dir + "/albums");
  std::vector<bool> results;
  auto record = [&](bool ok) { results.push_back(ok); };
  XNativeGallery::Video_SaveGallery(std::optional<std::string>(WriteText("v.mp4", "video")), std::string(),
                                    record);
  XNativeGallery::Photo_SaveGallery(std::shared_ptr<engine::Texture2D>(), std::nullopt, record);
  XNativeGallery::Photo_SaveGallery(std::optional<std::string>(), std::nullopt, record);
  // No frame has run yet: an empty video name, a null texture and an absent path are each refused
  // inside the call, before any permission is asked for.
  EXPECT_EQ(results, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(reports.empty());  // nothing was asked of the plug-in

  XNativeGallery::Photo_SaveGallery(std::optional<std::string>(dir + "/absent.png"), std::nullopt, record);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Photo SaveGallery exception | "));
  EXPECT_EQ(results.size(), 4u);

  log.Clear();
  // Relative to the product's album this name would land in albums/escaped.mp4, the very path
  // checked below.
  XNativeGallery::Video_SaveGallery(std::optional<std::string>(dir + "/v.mp4"), std::string("../escaped.mp4"),
                                    record);
  Frame();
  EXPECT_EQ(results.back(), false);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Video SaveGallery failed | "));
  EXPECT_FALSE(fs::exists(fs::path(dir) / "albums" / "escaped.mp4"));

  plugin.SetPermission(GalleryPermissionKind::Write, GalleryPermission::Denied);
  XNativeGallery::Video_SaveGallery(std::optional<std::string>(dir + "/v.mp4"), std::string("ok.mp4"),
                                    record);
  Frame();
  // Three immediate refusals, one missing file and one rejected name make five; the denied save
  // adds none.
  EXPECT_EQ(results.size(), 5u);  // the plug-in refuses without calling back
  EXPECT_EQ(reports.back(), 0);
}

}  // namespace

#pragma once
// The fixture of the block-downloader tests: a package of one bundle and a remote pak with ten
// new boot blocks (b00..b09, part 0) and six new silent ones (s0..s5, part 2), checked and planned.

#include "pak/tests/UpdateTestUtil.h"

namespace updtest {

class Download : public UpdateFixture {
 protected:
  // Package: a.jet only. Remote 1.2.6: a.jet unchanged, b00..b09 new in part 0 (boot),
  // s0..s5 new in part 2 (silent).
  void SetUp() override {
    UpdateFixture::SetUp();
    PakSpec app;
    app.major = 1, app.build = 2, app.revision = 5;
    app.parts[0] = {B("a.jet", 3000, 1)};
    BuildApp(app);
    rem.major = 1, rem.build = 2, rem.revision = 6;
    rem.parts[0] = {B("a.jet", 3000, 1)};
    for (int i = 0; i < 10; ++i)
      rem.parts[0].push_back(B("b0" + std::to_string(i) + ".jet", 6000 + 100 * i, 10 + i));
    rem.parts[1] = {};
    for (int i = 0; i < 6; ++i)
      rem.parts[2].push_back(B("s" + std::to_string(i) + ".jet", 5000 + 10 * i, 40 + i));
    BuildRemote(rem);
    Know(rem);
    StartAndCheck();
  }

  // A run of the client up to its planned lists.
  void StartAndCheck() {
    ASSERT_TRUE(manager->InitStart());
    ASSERT_EQ(RunVersionCheck().ret, 0);
    ASSERT_EQ(RunIndexCheck().ret, 0);
  }
  void Restart() {
    engine::DestroyImmediate(manager);
    manager = root->AddComponent<XUpdateManager>();
    StartAndCheck();
  }

  std::shared_ptr<XPakIndex> Record(const std::string& name) {
    return XUpdateManager::RemotePakFile->GetIndexHashTable().FindHashName(name);
  }
  // The downloaded block equals the served range.
  void ExpectBlockFile(const std::string& name) {
    auto r = Record(name);
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(ReadFile(updPak + name), RangeOf(remote, *r)) << name;
  }
  int LocalCount() {
    XPakLocalIndexFile index(upd + "pakdex.smf");
    EXPECT_TRUE(index.ReadPakLocalIndexFile());
    return index.GetLocalIndexHashTable().Count();
  }
  std::string PakVer() {
    XPakVersion v;
    EXPECT_TRUE(v.ReadPakVersion(upd + "pakver.json"));
    return v.FormatVersion();
  }
  // 2 with the total first, then progress with a rate that never falls, then one final event.
  void ExpectSequence(int64_t total, int32_t finalRet) {
    auto ev = Events();
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev.front().ret, 2);
    EXPECT_EQ(ev.front().result, std::to_string(total));
    float last = 0;
    for (size_t i = 1; i + 1 < ev.size(); ++i) {
      EXPECT_EQ(ev[i].ret, 3) << i;
      EXPECT_GE(ev[i].rate, 0.0002f);
      EXPECT_GE(ev[i].rate, last);
      last = ev[i].rate;
    }
    EXPECT_EQ(ev.back().ret, finalRet);
    EXPECT_EQ(Finals(), 1);
  }
  std::vector<std::string> Written() {
    std::vector<std::string> out;
    for (const Event& e : Events())
      if (e.ret == 3 && !e.target.empty()) out.push_back(e.target);
    return out;
  }

  PakSpec rem;
};

}  // namespace updtest

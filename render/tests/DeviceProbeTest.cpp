/*
 * Runs the device probes in a stepped test world and checks what each reports, when it reports and
 * what it leaves behind. A probe is started through its static setter, which puts a component on a
 * host object. The test then steps frames of a chosen length, and the probe answers through a
 * native callback and switches itself off. Passing a null callback to a setter removes the
 * component, which is gone after the next step. Much of the state involved is static, such as the
 * motor object, memory figures, layer names and device profile, so fixtures and tests save it
 * first and put it back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "core/ZelmoraLauncher.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/LayerMask.h"
#include "engine/RenderLog.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "foundation/XEngineConst.h"
#include "foundation/XMath.h"
#include "net/ZelmoraWrap.h"
#include "platform/DeviceInfo.h"
#include "render/XDeviceFps.h"
#include "render/XDeviceGpuInstancing.h"
#include "render/XDeviceMemory.h"
#include "render/XDeviceRenderScore.h"
#include "render/XDeviceShake.h"
#include "render/tests/RenderTestKit.h"

namespace {

using engine::GameObject;

// The probes that live on the "XMotor" object; it is put back afterwards.
class MotorProbes : public ::testing::Test {
 protected:
  // The old object is saved in the initialiser list, before the body overwrites the static with
  // the new one. The setters called without a host find their object through that static.
  MotorProbes() : mSaved(ZelmoraLauncher::Zelmora_XMotor) {
    motor = GameObject::Create("XMotor");
    ZelmoraLauncher::Zelmora_XMotor = engine::Ref<GameObject>(motor);
  }
  ~MotorProbes() override { ZelmoraLauncher::Zelmora_XMotor = mSaved; }

  engine::World world;
  engine::LogCapture log;
  GameObject* motor;

 private:
  engine::Ref<GameObject> mSaved;
};

// The average covers a third of the samples, taken from the middle of their ascending order, and
// drops the fraction. The second case has five leading samples, 10, 20, 30, 40 and 50.9 in order;
// a third is one sample, starting at index 1, so the answer is 20. A zero slot ends the samples,
// so the 100 in the last case is not counted. Two samples have no whole third and average 0.
TEST(FpsAverage, MiddleThirdOfTheLeadingSamples) {
  struct Case {
    std::vector<float> slots;
    int average, count;
  };
  for (const Case& c : {Case{{60, 30, 58, 61, 59, 62}, 59, 6}, Case{{10, 50.9f, 30, 40, 20, 0, 0, 0}, 20, 5},
                        Case{{70, 80}, 0, 2}, Case{{70, 80, 90, 0, 100}, 80, 3}}) {
    int count = -1;
    EXPECT_EQ(XDeviceFps::AverageOfSamples(c.slots, count), c.average);
    EXPECT_EQ(count, c.count);
  }
}

TEST_F(MotorProbes, FrameRateSamplingReportsOnceAndSwitchesOff) {
  std::vector<std::tuple<int, int, int>> reports;
  auto cb = XDeviceFps::OnDeviceFpsSampling::Native([&](int a, int n, int t) { reports.emplace_back(a, n, t); });
  // 1/64 s frames: each quarter-second interval closes on its 17th frame at exactly 64.
  XDeviceFps::SetFpsSampling(cb, 3, 0.25f);
  auto* fps = motor->GetComponent<XDeviceFps>();
  ASSERT_TRUE(fps);
  EXPECT_TRUE(fps->enabled());
  // Three intervals of 17 frames need 51 frames. Fifty leave the last interval open, and the
  // single step after them closes it.
  world.StepFrames(3 * 17 - 1, 1.0 / 64);
  EXPECT_TRUE(reports.empty());
  world.Step(1.0 / 64);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::tuple(64, 3, 0));
  EXPECT_EQ(fps->fpsAverageLast, 64);
  EXPECT_FALSE(fps->enabled());
  world.StepFrames(100, 1.0 / 64);
  EXPECT_EQ(reports.size(), 1u);

  // Ended early after two intervals; paused frames count for nothing.
  fps->DoFpsSamplingBegin(cb, 8, 0.25f);
  // With a time scale of 0 the five frames must neither add samples nor lengthen an interval, or
  // the count after the next 34 frames would not be exactly two.
  engine::Time::set_timeScale(0);
  world.StepFrames(5, 1.0 / 64);
  engine::Time::set_timeScale(1);
  world.StepFrames(2 * 17, 1.0 / 64);
  // A null callback passed to the component ends the run and reports to the callback already held.
  // The average is 0 because two samples have no middle third, while the count still says 2.
  fps->DoFpsSamplingBegin(nullptr);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(std::get<0>(reports[1]), 0);
  EXPECT_EQ(std::get<1>(reports[1]), 2);

  // A sample count of 0 takes one sample.
  fps->DoFpsSamplingBegin(cb, 0, 0.25f);
  world.StepFrames(17, 1.0 / 64);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(std::get<1>(reports[2]), 1);

  // Unlike a null passed to DoFpsSamplingBegin, a null passed to the static setter takes the
  // component away.
  XDeviceFps::SetFpsSampling(nullptr, 8, 0.3f);
  world.Step(0.01);
  EXPECT_FALSE(motor->GetComponent<XDeviceFps>());
}

TEST_F(MotorProbes, MemoryFiguresRefreshEachPeriod) {
  const auto savedText = ZelmoraWrap::GameMemoryString;
  const int savedTotal = ZelmoraWrap::sysMemTotal, savedSecond = XDeviceMemory::checkSecond;
  // The first number of the text is the total that the probe copies to sysMemTotal. Starting from
  // 0 makes the first refresh visible.
  ZelmoraWrap::GameMemoryString = "100,50,10,5";
  ZelmoraWrap::sysMemTotal = 0;
  XDeviceMemory::DoMemoryCheck(true, 2);
  auto* memory = motor->GetComponent<XDeviceMemory>();
  ASSERT_TRUE(memory && memory->enabled());
  world.StepFrames(4, 0.5);  // exactly two seconds: not yet past the period
  EXPECT_EQ(ZelmoraWrap::sysMemTotal, 0);
  world.Step(0.5);
  EXPECT_EQ(ZelmoraWrap::sysMemTotal, 100);

  ZelmoraWrap::GameMemoryString = "200,50,10,5";
  // Switching off ignores the period given with it, so checkSecond stays 2 rather than becoming 9.
  memory->SetMemoryCheck(false, 9);
  EXPECT_EQ(XDeviceMemory::checkSecond, 2);
  EXPECT_FALSE(memory->enabled());
  // A period of 0 refreshes nothing: ten seconds pass and the total is still 100, although the
  // text now says 200.
  memory->SetMemoryCheck(true, 0);
  world.StepFrames(10, 1.0);
  EXPECT_EQ(ZelmoraWrap::sysMemTotal, 100);

  XDeviceMemory::DoMemoryCheck(false);
  world.Step(0.01);
  EXPECT_FALSE(motor->GetComponent<XDeviceMemory>());
  ZelmoraWrap::GameMemoryString = savedText;
  ZelmoraWrap::sysMemTotal = savedTotal;
  XDeviceMemory::checkSecond = savedSecond;
}

TEST_F(MotorProbes, ShakeCountsOnlyIncreasesAndTimesOut) {
  std::vector<int> results;
  auto cb = XDeviceShake::OnShakeShake::Native([&](int r) { results.push_back(r); });
  const int vibrations = zplatform::DeviceInfo::VibrateCount();
  // The numbers are the time limit in seconds and the rise in acceleration that counts as a shake.
  // Without a host the probe goes on the motor object.
  XDeviceShake::SetShakeShake(nullptr, cb, 1.0f, 1.7f);
  auto* shake = motor->GetComponent<XDeviceShake>();
  ASSERT_TRUE(shake && shake->enabled());
  engine::Input::InjectAcceleration({0, 1, 0});
  world.Step(0.1);
  engine::Input::InjectAcceleration({0, -2, 0});  // a 3 g fall
  world.StepFrames(5, 0.1);
  EXPECT_TRUE(results.empty());
  // Six frames have passed since the start, so six more bring the run to 1.2 s, past its limit of
  // 1 s. A timeout answers -2 and does not vibrate.
  world.StepFrames(6, 0.1);
  EXPECT_EQ(results, std::vector<int>{-2});
  EXPECT_FALSE(shake->enabled());
  EXPECT_EQ(zplatform::DeviceInfo::VibrateCount(), vibrations);

  // The previous reading carries over: -2 g to 0 g is no shake, 0 to 1.8 is.
  XDeviceShake::SetShakeShake(nullptr, cb, 10, 1.7f);
  engine::Input::InjectAcceleration({0, 0, 0});
  world.Step(0.1);
  EXPECT_EQ(results.size(), 2u);  // +2 g from the last run's -2 g
  XDeviceShake::SetShakeShake(nullptr, cb, 10, 1.7f);
  // The rise is on the z axis this time, from 0 to 1.8, which is just above the threshold of 1.7.
  engine::Input::InjectAcceleration({0, 0, 1.8f});
  world.Step(0.1);
  EXPECT_EQ(results, (std::vector<int>{-2, 0, 0}));
  // Each answer of 0, a detected shake, comes with one vibration, so the two shakes add two.
  EXPECT_EQ(zplatform::DeviceInfo::VibrateCount(), vibrations + 2);

  // A new start replaces the callback uncalled; a destroyed probe calls nothing.
  std::vector<int> other;
  XDeviceShake::SetShakeShake(nullptr, cb, 10, 1.7f);
  XDeviceShake::SetShakeShake(nullptr, XDeviceShake::OnShakeShake::Native([&](int r) { other.push_back(r); }), 10, 1.7f);
  engine::Input::InjectAcceleration({5, 0, 0});
  world.Step(0.1);
  EXPECT_EQ(results.size(), 3u);
  EXPECT_EQ(other, std::vector<int>{0});
  // The probe is destroyed before its limit of 0.5 s, and the full second stepped afterwards would
  // have brought a timeout answer had it lived.
  XDeviceShake::SetShakeShake(nullptr, cb, 0.5f, 1.7f);
  engine::Destroy(motor->GetComponent<XDeviceShake>());
  world.StepFrames(10, 0.1);
  EXPECT_EQ(results.size(), 3u);

  XDeviceShake::SetShakeShake(nullptr, cb, 10, 1.7f);
  XDeviceShake::SetShakeShake(nullptr, nullptr, 10, 1.7f);
  world.Step(0.01);
  EXPECT_FALSE(motor->GetComponent<XDeviceShake>());
}

class RenderScore : public rendertest::RenderFixture {};

TEST_F(RenderScore, MeasuresAfterTheHostCameraAndAnswersOnce) {
  InstallShaderBundle(rendertest::ShaderBundle({{"QV/UI/Default", "ui_default.shader", {}, 1}}));
  GameObject* host = GameObject::Create("host");
  host->AddComponent<engine::Camera>();
  std::vector<int> scores;
  auto cb = XDeviceRenderScore::OnDeviceRenderScore::Native([&](int s) { scores.push_back(s); });

  // Zero frames means there is nothing to measure: the answer 0 comes inside the call and the
  // component stays, switched off.
  XDeviceRenderScore::SetDeviceRenderScore(host->transform(), cb, 0);
  EXPECT_EQ(scores, std::vector<int>{0});
  auto* probe = host->GetComponent<XDeviceRenderScore>();
  ASSERT_TRUE(probe);
  EXPECT_FALSE(probe->enabled());
  EXPECT_FALSE(probe->isRendering);

  const long long mark = engine::RenderLog::appended();
  XDeviceRenderScore::SetDeviceRenderScore(host->transform(), cb, 20, 50);
  // Twenty frames are not enough for an answer. The run ends on the frame after the requested
  // number, hence the count of 21 below.
  world.StepFrames(20, 0.02);
  EXPECT_EQ(scores.size(), 1u);
  EXPECT_EQ(probe->renderFrameCount, 20);
  world.Step(0.02);
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(probe->renderFrameCount, 21);
  EXPECT_FALSE(probe->isRendering);
  EXPECT_FALSE(probe->enabled());
  // Draws are issued in batches of 50, the last argument of the setter, so the total is a multiple
  // of it.
  EXPECT_EQ(probe->renderDrawCount % 50, 0);
  // Every counted draw is a recorded draw of the benchmark quad.
  EXPECT_EQ(engine::RenderLog::appended() - mark - 21, probe->renderDrawCount);  // and one clear a frame
  const engine::RenderRecord* last = engine::RenderLog::last();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->kind, engine::RenderPassKind::MeshNow);
  EXPECT_EQ(last->source, "XDeviceRenderMesh");
  EXPECT_EQ(last->shader, "QV/UI/Default");
  // Each frame's total passed 16 ms.
  EXPECT_GT(probe->renderMs, 21 * 16);
  // The callback gets the score as a whole number scaled by 10000, so a score value of 0.5 arrives
  // as 5000.
  EXPECT_EQ(scores[1], static_cast<int>(XMath::Double45dot(probe->renderScoreVal, 4) * 10000));
  EXPECT_GT(scores[1], 0);

  XDeviceRenderScore::SetDeviceRenderScore(host->transform(), nullptr);
  world.Step(0.02);
  EXPECT_FALSE(host->GetComponent<XDeviceRenderScore>());
}

// The instancing check on a host object, with the work layer named as the player names it.
class GpuInstancing : public rendertest::RenderFixture {
 protected:
  // The layer's name is read before the body replaces it, so that the destructor can put it back.
  // The shader bundle must be in place before a probe starts, since a probe without its shader
  // answers 1.
  GpuInstancing() : mSavedName(engine::LayerMask::LayerToName(31)) {
    engine::LayerMask::SetLayerName(31, XEngineConst::Layer_TMP);
    InstallShaderBundle(rendertest::ShaderBundle({{XDeviceGpuInstancing::kShaderName, "gpu_instancing.shader", {}, 1}}));
    host = GameObject::Create("host");
  }
  ~GpuInstancing() override {
    engine::LayerMask::SetLayerName(31, mSavedName);
    engine::SystemInfo::SetDeviceProfile({});
  }
  // The callback holds a reference to the vector, which must outlive any probe that can still
  // answer.
  XDeviceGpuInstancing::Func Recorder(std::vector<int>& into) {
    return XDeviceGpuInstancing::OnDeviceGpuInstancing::Native([&into](int ret) { into.push_back(ret); });
  }
  XDeviceGpuInstancing* Probe() const { return host->GetComponent<XDeviceGpuInstancing>(); }

  GameObject* host;

 private:
  std::string mSavedName;
};

TEST_F(GpuInstancing, AnswersOnceFromTheRenderedPixelAndFreesItsWorkObjects) {
  // The answers are 0 for a correct pixel, -1 for a pixel that came out blank, -11 for a device
  // without instancing and 1 for a missing shader. Only -11 is given inside the starting call; the
  // others need a frame.
  struct Case {
    const char* device;
    bool shader;
    int answer;
    bool atOnce;
  };
  for (const Case& c : {Case{"", true, 0, false}, Case{"blank-instancing", true, -1, false},
                        Case{"no-instancing", true, -11, true}, Case{"", false, 1, false}}) {
    SCOPED_TRACE(std::string(c.device) + (c.shader ? "" : " without the shader"));
    std::string error;
    engine::SystemInfo::SetDeviceProfile(*engine::DeviceProfile::Parse(c.device, error));
    // This row has to stay last, because nothing in the loop installs the shader bundle again.
    if (!c.shader) InstallShaderBundle({});
    std::vector<int> answers;
    const long long mark = engine::RenderLog::appended();
    XDeviceGpuInstancing::SetDeviceGpuInstancing(host->transform(), Recorder(answers));
    XDeviceGpuInstancing* probe = Probe();
    ASSERT_TRUE(probe);
    EXPECT_EQ(answers.size(), c.atOnce ? 1u : 0u);
    EXPECT_EQ(probe->enabled(), !c.atOnce);
    world.Step(0.02);
    ASSERT_EQ(answers, std::vector<int>{c.answer});
    EXPECT_EQ(probe->supportsInstancingRet, c.answer);
    EXPECT_FALSE(probe->enabled());
    EXPECT_FALSE(probe->workTex || probe->workRT || probe->workMesh || probe->workMat);
    EXPECT_EQ(host->transform()->childCount(), 0);
    bool drawn = false;
    for (const engine::RenderRecord* r : engine::RenderLog::Since(mark))
      drawn |= r->kind == engine::RenderPassKind::MeshInstanced && r->source == "XDeviceGpuInstancing" &&
               r->shader == XDeviceGpuInstancing::kShaderName && r->destination == "XDeviceGpuInstancing";
    // Only the outcomes judged from a pixel leave an instanced draw in the log; the other two end
    // before drawing.
    EXPECT_EQ(drawn, c.answer == 0 || c.answer == -1);
    EXPECT_EQ(log.Contains("XDeviceGpuInstancing | no material for shader QV/GpuInstancing/Support"), c.answer == 1);
    world.StepFrames(3, 0.02);
    EXPECT_EQ(answers.size(), 1u);
  }
}

TEST_F(GpuInstancing, TestModeRepeatsWithoutReportsAndKeepsItsWorkObjects) {
  std::vector<int> first, second;
  XDeviceGpuInstancing::SetDeviceGpuInstancing(host->transform(), Recorder(first));
  XDeviceGpuInstancing* probe = Probe();
  EXPECT_EQ(probe->theWorkLayer(), 31);
  probe->testMode = true;
  // A new start replaces the callback without calling the old one.
  probe->DoDeviceGpuInstancing(Recorder(second));
  world.Step(0.02);
  // Holding the target keeps it alive, so the later comparison proves that the probe reused it
  // rather than made another.
  const std::shared_ptr<engine::RenderTexture> target = probe->workRT;
  ASSERT_TRUE(target);
  const long long mark = engine::RenderLog::appended();
  world.StepFrames(3, 0.02);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, std::vector<int>{0});
  EXPECT_TRUE(probe->enabled());
  EXPECT_EQ(probe->workRT, target);
  EXPECT_EQ(host->transform()->childCount(), 2);
  int checks = 0;
  for (const engine::RenderRecord* r : engine::RenderLog::Since(mark))
    checks += r->kind == engine::RenderPassKind::MeshInstanced && r->destination == "XDeviceGpuInstancing";
  EXPECT_EQ(checks, 3);

  // Leaving test mode lets the next check finish normally: it switches the probe off and frees its
  // objects, but the callback was already answered and is not called again.
  probe->testMode = false;
  world.Step(0.02);
  EXPECT_FALSE(probe->enabled());
  EXPECT_FALSE(probe->workRT);
  EXPECT_EQ(second.size(), 1u);

  // A destroyed probe answers nothing; no callback removes the probe.
  probe->DoDeviceGpuInstancing(Recorder(second));
  engine::DestroyImmediate(probe);
  world.StepFrames(2, 0.02);
  EXPECT_EQ(second.size(), 1u);
  XDeviceGpuInstancing::SetDeviceGpuInstancing(host->transform(), Recorder(second));
  XDeviceGpuInstancing::SetDeviceGpuInstancing(host->transform(), nullptr);
  world.Step(0.02);
  EXPECT_FALSE(Probe());
  EXPECT_EQ(second.size(), 1u);
}

}  // namespace

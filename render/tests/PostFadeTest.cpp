// Fades of the post effects: values tweened by the tweening library from 0 (the radial blur
// in two halves) while the effect is on, read by the passes each frame on the manual clock.
#include <cmath>
#include <string>
#include <vector>

#include "engine/Ease.h"
#include "engine/Tween.h"
#include "render/XPostEffectColor.h"
#include "render/tests/PostChainKit.h"

namespace {

// Advances the manual clock in tenths of a second and compares what each fade has reached with an
// easing curve worked out beside it. A test fills in a record's duration and target, switches the
// effect on, then steps; it checks the value the shader received in that step or the record's own
// field. The order counts, because switching on with a duration set starts the fade again from
// zero.
constexpr float kStep = 0.1f;

struct PostFades : posttest::PostFixture {
  void Step() { world.Step(kStep); }
  // The float of `property` in the pass through `shader` of the last frame.
  float Last(long long mark, const char* shader, const char* property) {
    const auto p = Passes(mark, shader);
    // A step in which the shader drew nothing gives -1, a value no fade here passes through, so a
    // missing pass fails the comparison.
    return p.empty() ? -1.0f : p.back().properties->GetFloat(property);
  }
  static float Eased(float target, float t, float duration) {
    // Progress stops at 1 once the duration is over: 2.5 s into a 2 s fade to 0.8 still expects
    // 0.8.
    return target * engine::EaseValue(engine::Ease::Unset, std::min(t / duration, 1.0f));
  }
};

TEST_F(PostFades, GrayFadesItsSaturationInOverItsDurationThenHolds) {
  post->postRenderOrders = {XPostType::Gray};
  post->grayParam->duration = 2;
  post->grayParam->targetVal = 0.8f;
  // Not 0, so that the reset done by switching on shows.
  post->grayParam->curVal = 0.5f;
  post->set_gray(true);
  EXPECT_EQ(post->grayParam->curVal, 0.0f);
  float previous = 0;
  // Twenty steps cover the 2 s; the last ten check that the value stays.
  for (int i = 1; i <= 30; ++i) {
    const long long mark = engine::RenderLog::appended();
    Step();
    const float v = Last(mark, "QV/PostProcess/Gray", "_Saturation");
    EXPECT_NEAR(v, Eased(0.8f, kStep * static_cast<float>(i), 2), 1e-4f) << i;
    EXPECT_GE(v, previous) << i;
    previous = v;
  }
  EXPECT_FLOAT_EQ(post->grayParam->curVal, 0.8f);
  EXPECT_EQ(engine::Tweens::PlayingCount(), 0);
}

TEST_F(PostFades, RadialBlurHoldsItsBlurForHalfTheDurationThenClearsIt) {
  post->postRenderOrders = {XPostType::RadialBlur};
  post->radialBlurParam->duration = 1;
  post->radialBlurParam->targetVal = 30;
  post->set_radialBlur(true);
  // Steps 1 to 5 are the first half, 6 to 10 the second, and the last two lie past the end.
  for (int i = 1; i <= 12; ++i) {
    const long long mark = engine::RenderLog::appended();
    Step();
    const float t = kStep * static_cast<float>(i);
    const float blur = Last(mark, "QV/PostProcess/RadialBlur", "_Blur");
    // The slack keeps the fifth step in the first half even if float rounding puts it just over
    // 0.5.
    if (t <= 0.5f + 1e-4f) {
      EXPECT_EQ(blur, 1.0f) << t;
      EXPECT_NEAR(post->radialBlurParam->blurCount, 1 + Eased(29, t, 0.5f), 1e-3f) << t;
    } else {
      EXPECT_NEAR(blur, 1 - Eased(1, t - 0.5f, 0.5f), 1e-4f) << t;
      EXPECT_FLOAT_EQ(post->radialBlurParam->blurCount, 30) << t;
    }
  }
  EXPECT_EQ(post->radialBlurParam->blur, 0.0f);
}

TEST_F(PostFades, SwitchingOnAgainMidFadeRestartsFromZeroAndOffStopsIt) {
  post->postRenderOrders = {XPostType::Saturation, XPostType::RadialDark};
  post->saturationParam->duration = 1;
  post->radialDarkParam->duration = 1;
  post->set_saturation(true);
  post->set_radialDark(true);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_GT(post->saturationParam->curVal, 0.5f);
  post->set_saturation(true);
  post->set_radialDark(true);
  EXPECT_EQ(post->saturationParam->curVal, 0.0f);
  EXPECT_EQ(post->radialDarkParam->vignetteIntensity, 0.0f);
  Step();
  // One step after the restart is progress 0.1; the first fade, had it gone on, would stand at
  // 0.6. The targets 0.9 and 2 are those of the untouched records.
  EXPECT_NEAR(post->saturationParam->curVal, Eased(0.9f, kStep, 1), 1e-4f);
  EXPECT_NEAR(post->radialDarkParam->vignetteIntensity, Eased(2, kStep, 1), 1e-4f);
  post->set_saturation(false);
  post->set_radialDark(false);
  const float held = post->saturationParam->curVal;
  Step();
  EXPECT_EQ(post->saturationParam->curVal, held);
  EXPECT_EQ(engine::Tweens::PlayingCount(), 0);

  // A record replaced by a script while its fade runs: the old one is no longer written.
  post->set_saturation(true);
  auto old = post->saturationParam;
  post->saturationParam = std::make_shared<XPostSaturationParam>();
  Step();
  // The running fade does not move over to the new record.
  EXPECT_EQ(post->saturationParam->curVal, 0.0f);
  EXPECT_GT(old.use_count(), 0);
}

TEST_F(PostFades, DarkWithoutADurationKeepsWhatTheRecordHolds) {
  post->darkParam->curVal = 0.3f;
  post->set_dark(true);
  Step();
  EXPECT_EQ(post->darkParam->curVal, 0.3f);
  post->darkParam->duration = 0.5f;
  post->set_dark(true);
  // Six steps make 0.6 s, just past the end of the fade.
  for (int i = 0; i < 6; ++i) Step();
  EXPECT_FLOAT_EQ(post->darkParam->curVal, 0.8f);
}

}  // namespace

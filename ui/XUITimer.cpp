/*
 * Counts frame time down to a tick and then runs the step of the current mode. Update picks the
 * step, and each step asks Tick whether the period has passed before it touches anything. The two
 * setters load a countdown, take the current text as the template and run one step directly, so
 * the display is filled without waiting for a frame. The progress and percentage steps clear the
 * active flag when nothing is left.
 */
#include "ui/XUITimer.h"

#include <cmath>
#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Time.h"

namespace {

// The search resumes after the inserted text, so a replacement is not scanned again. The searched
// text must not be empty, or the loop would keep matching.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Pads 7 to "07" and leaves 123 as it is; meant for values from 0 up, which Progress ensures by
// clamping.
std::string TwoDigits(long long v) { return (v <= 9 ? "0" : "") + std::to_string(v); }

}  // namespace

std::string XUITimer::FormatTime(const std::string& pattern, long long seconds) {
  std::string out = pattern;
  // For 3725 seconds the three fields are 3725 / 3600 = 01, 125 / 60 = 02 and 3725 % 60 = 05.
  ReplaceAll(out, "{HH}", TwoDigits(seconds / 3600));
  ReplaceAll(out, "{MM}", TwoDigits(seconds % 3600 / 60));
  ReplaceAll(out, "{SS}", TwoDigits(seconds % 60));
  return out;
}

bool XUITimer::Tick() {
  curTime -= engine::Time::deltaTime();
  if (curTime > 0) return false;
  // The period restarts in full and the overshoot is dropped, so one call yields at most one tick
  // however long the frame was.
  curTime = timerDuration;
  return true;
}

void XUITimer::Update() {
  if (!active) return;
  switch (timerMode) {
    case XUITimerMode::timerSecond:
      Second();
      break;
    case XUITimerMode::timerProgress:
      Progress();
      break;
    case XUITimerMode::timerPercent:
      Percent();
      break;
  }
}

void XUITimer::Second() {
  // Tick comes first so that the period keeps running while there is no callback or the object is
  // inactive.
  if (!Tick() || !onTimerSecond || !gameObject()->activeInHierarchy()) return;
  try {
    (*onTimerSecond)();
  } catch (const std::exception& e) {
    engine::Debug::LogException(e.what());
  }
}

void XUITimer::Progress() {
  if (!Tick()) return;
  tpPastTime += timerDuration;
  // With a total of 10, 4 left and a period of 1, the first step gives 3 left and a fraction of
  // 0.3, so the image fills to 0.7.
  tpFloat = tpLeftTime - tpPastTime;
  // A countdown without a total shows as run out.
  const float f = tpTotalTime > 0 ? engine::Mathf::Clamp01(tpFloat / tpTotalTime) : 0.0f;
  if (engine::Image* image = tpImage.Get(); image && image->type() == engine::Image::Type::Filled)
    image->set_fillAmount(1 - f);
  if (tpText || sceneText) {
    sbText = FormatTime(tpOriginText, static_cast<long long>(engine::Mathf::Max(0.0f, tpFloat)));
    if (XUIText* text = tpText.Get()) text->set_text(sbText);
    if (XSceneText* text = sceneText.Get()) text->set_text(sbText);
  }
  if (engine::SpriteRenderer* sp = sceneSp.Get()) {
    // The bar grows with the elapsed share of the width saved by SetTimerProgress: 200 wide at a
    // fraction of 0.3 becomes 140. The height is kept.
    sceneSpSize = engine::Vector2((1 - f) * sceneSpWidth, sp->size().y);
    sp->set_size(sceneSpSize);
  }
  if (tpFloat <= 0) active = false;
}

void XUITimer::Percent() {
  // The total is tested first, so without one the period does not run and the division below is
  // never reached.
  if (percentTotal <= 0 || !Tick()) return;
  tpPastTime += timerDuration;
  percentLeft -= engine::Mathf::Max(0.0f, timerDuration * percentSecCount);
  if (XSceneText* text = sceneText.Get()) {
    int p = 0;
    // Rounding down keeps 100 for a full quantity: 190 left of 300 shows 63, and 299.5 shows 99.
    if (percentLeft >= percentTotal)
      p = 100;
    else if (percentLeft > 0)
      p = static_cast<int>(std::floor(static_cast<double>(percentLeft) / percentTotal * 100.0));
    sbText = tpOriginText;
    ReplaceAll(sbText, "{LEFTCOUNT}", std::to_string(static_cast<long long>(std::ceil(percentLeft))));
    ReplaceAll(sbText, "{PERCENT}", std::to_string(p));
    text->set_text(sbText);
  }
  if (percentLeft <= 0) active = false;
}

void XUITimer::SetTimerProgress(float totalTime, float leftTime) {
  active = false;
  tpTotalTime = totalTime;
  tpLeftTime = leftTime;
  tpOriginText.clear();
  if (XUIText* text = tpText.Get()) tpOriginText = text->text();
  // Read second, so the scene text's template wins when both texts are set.
  if (XSceneText* text = sceneText.Get()) tpOriginText = text->text();
  if (engine::SpriteRenderer* sp = sceneSp.Get()) sceneSpWidth = sp->size().x;
  tpPastTime = 0;
  // A value below zero makes the Tick inside the step below fire at once.
  curTime = -1;
  timerMode = XUITimerMode::timerProgress;
  Progress();
  active = true;
}

void XUITimer::SetTimerPercent(float total, float left, float secCnt, float duration) {
  active = false;
  percentTotal = total > 0 ? total : 1;
  percentLeft = left;
  percentSecCount = secCnt > 0 ? secCnt : 1;
  timerDuration = duration > 0 ? duration : 1;
  if (XSceneText* text = sceneText.Get()) tpOriginText = text->text();
  tpPastTime = 0;
  curTime = -1;
  timerMode = XUITimerMode::timerPercent;
  Percent();
  active = true;
}

std::shared_ptr<engine::Component> XUITimer::Clone() const {
  auto c = std::make_shared<XUITimer>();
  c->onTimerSecond = onTimerSecond;
  c->active = active;
  c->timerMode = timerMode;
  c->timerDuration = timerDuration;
  c->curTime = timerDuration;
  c->tpTotalTime = tpTotalTime;
  c->tpLeftTime = tpLeftTime;
  c->tpText = tpText;
  c->tpImage = tpImage;
  c->sceneSp = sceneSp;
  c->sceneSpWidth = sceneSpWidth;
  c->sceneSpSize = sceneSpSize;
  c->percentTotal = percentTotal;
  c->percentLeft = percentLeft;
  c->percentSecCount = percentSecCount;
  c->sceneText = sceneText;
  return c;
}

void XUITimer::RemapReferences(const engine::ObjectRemap& map) {
  tpText = map.Remap(tpText);
  tpImage = map.Remap(tpImage);
  sceneSp = map.Remap(sceneSp);
  sceneText = map.Remap(sceneText);
}

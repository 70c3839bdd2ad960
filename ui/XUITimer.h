#pragma once
// XUITimer: ticks at a fixed period and, by its mode, calls the scripts each tick, counts a
// time down into a text, a fill image and a bar sprite's width, or counts a quantity down into
// a percentage text. Main thread only; it works in its per-frame step.

#include <memory>
#include <string>

#include "core/script/ScriptDelegate.h"
#include "engine/MonoBehaviour.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "ui/XSceneText.h"
#include "ui/XUIText.h"

class XUITimer : public engine::MonoBehaviour {
 public:
  enum class XUITimerMode { timerSecond = 0, timerProgress = 1, timerPercent = 2 };
  struct OnTimerSecondTag;
  using OnTimerSecond = script::Delegate<void(), OnTimerSecondTag>;

  script::Callback<OnTimerSecond> onTimerSecond;
  bool active = true;
  XUITimerMode timerMode = XUITimerMode::timerSecond;
  float timerDuration = 1;
  float tpTotalTime = 0;
  float tpLeftTime = 0;
  engine::Ref<XUIText> tpText;
  engine::Ref<engine::Image> tpImage;
  engine::Ref<engine::SpriteRenderer> sceneSp;
  float sceneSpWidth = 0;
  engine::Vector2 sceneSpSize;
  float percentTotal = 0;
  float percentLeft = 0;
  float percentSecCount = 0;
  engine::Ref<XSceneText> sceneText;

  void SetTimerProgress(float totalTime, float leftTime);
  void SetTimerPercent(float total, float left, float secCnt, float duration);
  // The template with {HH}, {MM} and {SS} of the whole seconds filled in (hours past 23 too).
  static std::string FormatTime(const std::string& pattern, long long seconds);

  std::shared_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::ObjectRemap& map) override;

 protected:
  void Awake() override { curTime = timerDuration; }
  void Update() override;

 private:
  bool Tick();
  void Second();
  void Progress();
  void Percent();

  float tpPastTime = 0;
  float tpFloat = 0;
  std::string tpOriginText;
  float curTime = 1;
  std::string sbText;
};

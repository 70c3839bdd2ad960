/*
 * Builds and plays the animation chosen by atuoStyle. Start and later enablings call StartTween,
 * which ends the previous sequence through CreateTween, fills a new one and plays it. Several
 * styles share a helper that appends one tween and sets delay and loops. autoSeq keeps the
 * sequence so that ClearTween can end it.
 */
#include "ui/XUIStyleAuto.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Tweeners.h"

using engine::Ease;
using engine::LoopType;
using engine::Tweeners;
using engine::Vector3;

XUIStyleAuto* XUIStyleAuto::Get(engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* style = go->GetComponent<XUIStyleAuto>()) return style;
  return go->AddComponent<XUIStyleAuto>();
}

void XUIStyleAuto::Start() {
  mStarted = true;
  StartTween();
}

void XUIStyleAuto::OnEnable() {
  // the first enabling comes before Start, which starts the animation itself
  if (mStarted) StartTween();
}

void XUIStyleAuto::ClearTween() {
  if (auto seq = std::move(autoSeq)) seq->Kill(true);
  autoSeq = nullptr;
}

std::shared_ptr<engine::Sequence> XUIStyleAuto::CreateTween() {
  ClearTween();
  autoSeq = engine::Sequence::Create();
  return autoSeq;
}

void XUIStyleAuto::StartTween() {
  // Returns before CreateTween, so with None a sequence already running is left as it is.
  if (atuoStyle == XAutoStyle::None) return;
  engine::Transform& t = *transform();
  // Most styles use just this difference: 0 and 1 give the same motion as 4 and 5. Scale alone
  // uses the two values themselves.
  const float d = maxVal - minVal;
  auto seq = CreateTween();
  auto delayed = [&](const std::shared_ptr<engine::Tween>& tween, Ease ease, int loops, LoopType loopType) {
    tween->SetEase(ease);
    seq->Append(tween);
    seq->SetDelay(waitTime);
    seq->SetLoops(loops, loopType);
  };
  switch (atuoStyle) {
    case XAutoStyle::RotationSwing:
      delayed(Tweeners::PunchRotation(t, Vector3(0, 0, d), interval, 2, 1), Ease::Unset, -1, LoopType::Restart);
      break;
    case XAutoStyle::RotationSwingRestart: {
      // This style has its own fixed timing and angles and ignores interval, waitTime and the
      // value range. The swings take 1.536 seconds and the pause 2, so one loop lasts 3.536. The
      // last step returns to angle 0, where the next loop begins.
      t.set_localRotation(engine::Quaternion::identity());
      const float steps[][2] = {{12, 0.166f}, {-12, 0.22f}, {12, 0.23f}, {-10, 0.23f},
                                {7, 0.23f},   {-5, 0.23f},  {0, 0.23f}};
      for (const auto& [angle, seconds] : steps) seq->Append(Tweeners::LocalRotate(t, Vector3(0, 0, angle), seconds));
      seq->AppendInterval(2);
      seq->SetLoops(-1, LoopType::Restart);
      break;
    }
    case XAutoStyle::ScaleInOut:
      delayed(Tweeners::ShakeScale(t, interval, Vector3(d, d, 0), 10, 90, true), Ease::OutElastic, -1, LoopType::Yoyo);
      break;
    case XAutoStyle::PostionShake:
      delayed(Tweeners::ShakePosition(t, interval, Vector3(d, d, 0), 10, 90, true), Ease::OutElastic, -1,
              LoopType::Yoyo);
      break;
    case XAutoStyle::PostionZ:
      delayed(Tweeners::LocalMoveZ(t, d, interval), Ease::Linear, -1, LoopType::Yoyo);
      break;
    case XAutoStyle::RotationZ: {
      Vector3 e = t.localEulerAngles();
      // Keeps the x and y angles and turns z alone. Incremental loops continue from where the last
      // one ended, so the object keeps turning instead of jumping back.
      delayed(Tweeners::LocalRotate(t, Vector3(e.x, e.y, d), interval), Ease::Linear, -1, LoopType::Incremental);
      break;
    }
    case XAutoStyle::RotationY: {
      Vector3 e = t.localEulerAngles();
      delayed(Tweeners::LocalRotate(t, Vector3(e.x, d, e.z), interval), Ease::Linear, -1, LoopType::Incremental);
      break;
    }
    case XAutoStyle::Scale:
      // The start scale must be set before the tween, which runs from the current scale to maxVal.
      // This style plays once.
      t.set_localScale(Vector3(minVal, minVal, 1));
      delayed(Tweeners::Scale(t, Vector3(maxVal, maxVal, 1), interval), Ease::Linear, 1, LoopType::Restart);
      break;
    case XAutoStyle::None:
      break;
  }
  seq->Play();
}

std::shared_ptr<engine::Component> XUIStyleAuto::Clone() const {
  auto c = std::make_shared<XUIStyleAuto>();
  c->atuoStyle = atuoStyle;
  c->interval = interval;
  c->waitTime = waitTime;
  c->minVal = minVal;
  c->maxVal = maxVal;
  return c;
}

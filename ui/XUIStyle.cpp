/*
 * Plays a scale animation on press and another on release. Both pointer handlers go through
 * ScaleTo, which gets a fresh sequence from CreateTween, so clickSeq holds at most one running
 * sequence.
 */
#include "ui/XUIStyle.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Tweeners.h"
#include "ui/XUIClickListener.h"

XUIStyle* XUIStyle::Get(engine::GameObject* go) {
  if (!go) return nullptr;
  if (auto* style = go->GetComponent<XUIStyle>()) return style;
  return go->AddComponent<XUIStyle>();
}

bool XUIStyle::CheckValid() {
  auto* listener = GetComponent<XUIClickListener>();
  return listener && listener->enabled();
}

void XUIStyle::ClearTween() {
  // The member is emptied before Kill, so a ClearTween reached while the sequence completes finds
  // nothing to end again.
  if (auto seq = std::move(clickSeq)) seq->Kill(true);
  clickSeq = nullptr;
}

std::shared_ptr<engine::Sequence> XUIStyle::CreateTween() {
  ClearTween();
  clickSeq = engine::Sequence::Create();
  return clickSeq;
}

void XUIStyle::ScaleTo(float scale, float seconds) {
  auto seq = CreateTween();
  auto tween = engine::Tweeners::Scale(*transform(), scale, seconds);
  tween->SetEase(engine::Ease::OutExpo);
  seq->Append(tween);
  seq->Play();
}

void XUIStyle::OnPointerDown(engine::PointerEventData&) {
  if (clickStyle == XClickStyle::ScaleInOut) ScaleTo(clickScaleVal, clickScaleTime);
}

void XUIStyle::OnPointerUp(engine::PointerEventData&) {
  // Release takes half the press time: 0.05 seconds with the default 0.1.
  if (clickStyle == XClickStyle::ScaleInOut) ScaleTo(clickBaseVal, clickScaleTime * 0.5f);
}

std::shared_ptr<engine::Component> XUIStyle::Clone() const {
  // Settings are copied but the running sequence is not, so two components do not share one.
  auto c = std::make_shared<XUIStyle>();
  c->clickStyle = clickStyle;
  c->clickScaleTime = clickScaleTime;
  c->clickScaleVal = clickScaleVal;
  c->clickBaseVal = clickBaseVal;
  c->clickAudioKey = clickAudioKey;
  c->clickAudioPos = clickAudioPos;
  return c;
}

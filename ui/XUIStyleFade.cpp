/*
 * Fades sprites and scene texts up and down in a loop. Start collects the targets, StartTween
 * builds the sequence, and its tweens write through SetAlpha, which ClearTween also uses to
 * restore the base alpha.
 */
#include "ui/XUIStyleFade.h"

#include "engine/GameObject.h"
#include "engine/Tweeners.h"

void XUIStyleFade::Start() {
  mStarted = true;
  // The targets must be collected before StartTween, whose clearing step already sets their alpha.
  // Inactive children are included.
  for (auto* sp : gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(true)) spRenderer.emplace_back(sp);
  for (auto* text : gameObject()->GetComponentsInChildren<XSceneText>(true)) txtScene.emplace_back(text);
  StartTween();
}

void XUIStyleFade::OnEnable() {
  // Before Start has run there are no targets yet, and Start begins the fade itself.
  if (mStarted) StartTween();
}

void XUIStyleFade::ClearTween() {
  if (auto seq = std::move(fadeSeq)) seq->Kill(true);
  fadeSeq = nullptr;
  // Comes after Kill, because completing the sequence may write an alpha of its own.
  SetAlpha(alphaBaseVal);
}

std::shared_ptr<engine::Sequence> XUIStyleFade::CreateTween() {
  ClearTween();
  fadeSeq = engine::Sequence::Create();
  return fadeSeq;
}

void XUIStyleFade::StartTween() {
  auto seq = CreateTween();
  // Holding a weak reference: the sequence must not keep a destroyed component alive.
  engine::Ref<XUIStyleFade> self(this);
  auto setAlpha = [self](float a) {
    if (XUIStyleFade* fade = self.Get()) fade->SetAlpha(a);
  };
  auto fade = [&](float from, float to) {
    // The getter returns a fixed start, so each fade begins at its own value whatever the current
    // alpha is.
    auto tween = engine::Tweeners::Float([from] { return from; }, setAlpha, to, fadeTime);
    tween->SetEase(engine::Ease::Linear);
    seq->Append(tween);
  };
  fade(alphaMin, alphaMax);
  seq->AppendInterval(alphaTime);
  fade(alphaMax, alphaMin);
  // Each loop ends at alphaMin, where the next begins, so no jump shows. With the defaults a loop
  // lasts 1.5 + 0 + 1.5 = 3 seconds.
  seq->SetLoops(-1, engine::LoopType::Restart);
  seq->Play();
}

void XUIStyleFade::SetAlpha(float a) {
  for (std::size_t k = 0; k < spRenderer.size(); ++k) {
    if (engine::SpriteRenderer* sp = spRenderer[k].Get()) {
      engine::Color c = sp->color();
      c.a = a;
      sp->set_color(c);
    }
    // A sprite without a matching text fades alone.
    if (k < txtScene.size()) {
      if (XSceneText* text = txtScene[k].Get()) text->set_alpha(a);
    }
  }
}

std::shared_ptr<engine::Component> XUIStyleFade::Clone() const {
  auto c = std::make_shared<XUIStyleFade>();
  c->alphaMin = alphaMin;
  c->alphaMax = alphaMax;
  c->alphaTime = alphaTime;
  c->alphaBaseVal = alphaBaseVal;
  c->fadeTime = fadeTime;
  return c;
}

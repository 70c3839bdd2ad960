#pragma once
// XUIStyleFade: makes the sprites and scene texts under the object breathe between two alphas,
// one endless sequence of the tweening library. The k-th scene text fades with the k-th sprite
// renderer. Ending the fade (disabling, destroying, or before a new sequence) puts them back
// at alphaBaseVal. Main thread only.

#include <memory>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Sequence.h"
#include "engine/SpriteRenderer.h"
#include "ui/XSceneText.h"

class XUIStyleFade : public engine::MonoBehaviour {
 public:
  float alphaMin = 0.4f;
  float alphaMax = 1;
  float alphaTime = 0;
  float alphaBaseVal = 1;
  float fadeTime = 1.5f;
  std::shared_ptr<engine::Sequence> fadeSeq;
  // Collected once, when the component starts.
  std::vector<engine::Ref<engine::SpriteRenderer>> spRenderer;
  std::vector<engine::Ref<XSceneText>> txtScene;

  void ClearTween();
  std::shared_ptr<engine::Sequence> CreateTween();
  void StartTween();
  // Sets sprite k's alpha (its colour kept) and scene text k's, where that text exists.
  void SetAlpha(float a);

  std::shared_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override { ClearTween(); }
  void OnDestroy() override { ClearTween(); }

 private:
  bool mStarted = false;
};

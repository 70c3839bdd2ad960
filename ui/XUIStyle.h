#pragma once
// XUIStyle: shrinks a button while it is pressed and brings it back on release, each change one
// sequence of the tweening library; a new sequence first completes and kills the running one,
// so a quick tap lands on the pressed scale before it springs back. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Sequence.h"
#include "engine/ui/EventHandlers.h"

class XUIStyle : public engine::MonoBehaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  enum class XClickStyle { None = 0, ScaleInOut = 1 };

  XClickStyle clickStyle = XClickStyle::ScaleInOut;
  float clickScaleTime = 0.1f;
  float clickScaleVal = 0.95f;
  float clickBaseVal = 1;
  // For the scripts' sounds; the component does not use them.
  std::optional<std::string> clickAudioKey;
  int clickAudioPos = 1;
  std::shared_ptr<engine::Sequence> clickSeq;

  // The style on the object, added when there is none.
  static XUIStyle* Get(engine::GameObject* go);
  // True when the object also carries a running XUIClickListener.
  bool CheckValid();
  void ClearTween();
  std::shared_ptr<engine::Sequence> CreateTween();
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

  std::shared_ptr<engine::Component> Clone() const override;

 protected:
  void OnDestroy() override { ClearTween(); }

 private:
  void ScaleTo(float scale, float seconds);
};

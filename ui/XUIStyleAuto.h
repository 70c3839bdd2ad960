#pragma once
// XUIStyleAuto: an endless idle animation of the object it sits on (swing, shake, pulse, spin,
// grow), one sequence of the tweening library started when the component starts and each time
// it is enabled again, and ended when it is disabled or destroyed. Main thread only.

#include <memory>

#include "engine/MonoBehaviour.h"
#include "engine/Sequence.h"

class XUIStyleAuto : public engine::MonoBehaviour {
 public:
  enum class XAutoStyle {
    None = 0,
    RotationSwing = 1,
    RotationSwingRestart = 2,
    ScaleInOut = 3,
    PostionShake = 4,
    PostionZ = 5,
    RotationZ = 6,
    RotationY = 7,
    Scale = 8,
  };

  XAutoStyle atuoStyle = XAutoStyle::ScaleInOut;
  float interval = 1;
  float waitTime = 1;
  float minVal = 0;
  float maxVal = 1;
  std::shared_ptr<engine::Sequence> autoSeq;

  static XUIStyleAuto* Get(engine::GameObject* go);
  void ClearTween();
  std::shared_ptr<engine::Sequence> CreateTween();
  void StartTween();

  std::shared_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override { ClearTween(); }
  void OnDestroy() override { ClearTween(); }

 private:
  bool mStarted = false;
};

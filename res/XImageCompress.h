#pragma once
// XImageCompress: reports its object's sprite renderer and sprite name to a script-set handler
// when the component is created, so the scripts can restore a compressed picture's size.

#include <string>

#include "core/script/ScriptDelegate.h"
#include "engine/MonoBehaviour.h"
#include "engine/SpriteRenderer.h"

class XImageCompress : public engine::MonoBehaviour {
 public:
  struct ImageCompressOnAwakeTag;
  using ImageCompressOnAwake =
      script::Delegate<void(const std::string& spriteName, engine::SpriteRenderer* spriteRender),
                       ImageCompressOnAwakeTag>;

  static inline script::Callback<ImageCompressOnAwake> imageCompressOnAwake;
  engine::Ref<engine::SpriteRenderer> spriteRender;

 protected:
  void Awake() override;
  std::shared_ptr<engine::Component> Clone() const override;
};

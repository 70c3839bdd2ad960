#pragma once
// XPostEffectBase: the base of every effect of the post-processing chain (a plain object that
// the chain owns, one per effect type). The virtual steps keep their slot order; each effect
// class adds its own non-virtual OnRenderPostEffect(rtSrc, rtDest), which the chain calls by
// type: true means the effect's output is in rtDest.

#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Shader.h"
#include "render/XPostTypes.h"

class XPostProcess;

class XPostEffectBase : public std::enable_shared_from_this<XPostEffectBase> {
 public:
  XPostEffectBase() = default;
  XPostEffectBase(XPostType type, std::string title) : effectType(type), effectTitle(std::move(title)) {}
  virtual ~XPostEffectBase() = default;

  XPostType effectType = XPostType::None;
  std::string effectTitle;
  bool effectEnable = false;

  virtual void OnPostEffectDestroy() {}
  // Editor drawing hook.
  virtual void OnDrawGizmosSelected() {}
  // isClearRes: the chain is clearing its resources.
  virtual void OnPostEffectDisable(bool isClearRes = false);
  // isOnValidate: the editor re-applies edited settings; the effect keeps its effectEnable.
  virtual bool OnPostEffectEnable(bool isOnValidate = false);
  virtual void InitPostEffect() {}
  virtual bool IsEffectReady() { return false; }

  void SetXPostProcess(XPostProcess* postProcess);
  void SetPostEffectEnable(bool b, bool isOnValidate = false);
  // The owning chain, or null (none set, or destroyed).
  XPostProcess* xPostProcess() const;

  // The cached id of a shader property: looked up once, when the slot still holds -1.
  static int32_t PropId(int32_t& slot, const char* name) {
    if (slot == -1) slot = engine::Shader::PropertyToID(name);
    return slot;
  }

 private:
  engine::Ref<XPostProcess> mPostProcess;
};

/*
 * Keeps an effect's on/off switch and its link to the owning chain; the two virtual hooks change
 * the switch, and a validating enable leaves it as it was.
 */
#include "render/XPostEffectBase.h"

#include "render/XPostProcess.h"

void XPostEffectBase::OnPostEffectDisable(bool) { effectEnable = false; }

bool XPostEffectBase::OnPostEffectEnable(bool isOnValidate) {
  if (!isOnValidate) effectEnable = true;
  return true;
}

void XPostEffectBase::SetXPostProcess(XPostProcess* postProcess) {
  mPostProcess = engine::Ref<XPostProcess>(postProcess);
}

XPostProcess* XPostEffectBase::xPostProcess() const { return mPostProcess.Get(); }

void XPostEffectBase::SetPostEffectEnable(bool b, bool isOnValidate) {
  if (b)
    OnPostEffectEnable(isOnValidate);
  else
    OnPostEffectDisable(false);
}

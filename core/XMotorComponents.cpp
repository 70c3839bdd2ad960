// The two components that the launcher keeps on its "XMotor" child.
#include "core/XFrameRate.h"
#include "core/XGarbageCollect.h"
#include "core/ZelmoraLauncher.h"

namespace {
template <class T>
void SetupOnMotor(bool b) {
  engine::GameObject* motor = ZelmoraLauncher::Zelmora_XMotor.Get();
  if (!motor) return;
  T* existing = motor->GetComponent<T>();
  if (b) {
    if (!existing) motor->AddComponent<T>();
  } else if (existing) {
    engine::Destroy(existing);
  }
}
}  // namespace

void XFrameRate::SetupFrameRate(bool b) { SetupOnMotor<XFrameRate>(b); }
void XGarbageCollect::SetGarbageCollect(bool b) { SetupOnMotor<XGarbageCollect>(b); }

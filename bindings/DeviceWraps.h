#pragma once
// Class wrappers of the device probes and the effect metadata (module Tovrin and Tovrin.XEffect).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XDeviceFps(script::Registrar& r);
void Wrap_XDeviceMemory(script::Registrar& r);
void Wrap_XDeviceShake(script::Registrar& r);
void Wrap_XDeviceRenderScore(script::Registrar& r);
void Wrap_XDeviceGpuInstancing(script::Registrar& r);
void Wrap_XEffectMeta(script::Registrar& r);
void Wrap_XEffectQuality(script::Registrar& r);
}  // namespace bindings

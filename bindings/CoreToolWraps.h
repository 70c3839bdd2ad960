#pragma once
// Class wrappers of the application core's tool classes (module Tovrin): frame rate and
// collection, process watching, stopwatches, the debug manager and the sound channels.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XMethodWatcher(script::Registrar& r);
void Wrap_XFrameRate(script::Registrar& r);
void Wrap_XGarbageCollect(script::Registrar& r);
void Wrap_XProcessManager(script::Registrar& r);
void Wrap_XProcessWatcher(script::Registrar& r);
void Wrap_XDebugManager(script::Registrar& r);
void Wrap_XAudioManager(script::Registrar& r);
void Wrap_XAudioMode(script::Registrar& r);
void Wrap_XAudioBase(script::Registrar& r);
void Wrap_XAudioUnit(script::Registrar& r);
}  // namespace bindings

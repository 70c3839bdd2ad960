#pragma once
// The scripts' waiting support. Inside a script coroutine:
//   coroutine.wait(seconds)   resumes once scaled game time has advanced that far
//   coroutine.waitrealtime(s) the same in real time
//   coroutine.step(frames)    resumes that many frames later (1 when omitted)
// coroutine.start(f, ...) creates a coroutine and runs it up to its first wait; coroutine.stop(co)
// drops a waiting one. The owner's per-frame task calls Tick once a frame, which resumes every
// coroutine that is due; an error in a resumed coroutine ends that coroutine and is logged with
// its traceback.

#include "core/script/ScriptState.h"

namespace XLuaWaits {
void Install(script::State& state);
// Resumes the due coroutines; the number resumed.
int Tick(script::State& state);
// Coroutines waiting now.
int Waiting(script::State& state);
}  // namespace XLuaWaits

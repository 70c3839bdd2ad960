#include "bindings/PlatformWraps.h"

#include "core/script/ScriptClass.h"
#include "net/ZelmoraWrap.h"

namespace bindings {

// Only the quit request so far; the facade's other members join this wrapper with their Part.
void Wrap_ZelmoraWrap(script::Registrar& r) {
  r.BeginClass<ZelmoraWrap>("ZelmoraWrap")
      .Func<&ZelmoraWrap::ExitApplication>("ExitApplication")
      .New<script::Ctor<>>()
      .End();
}

}  // namespace bindings

#include "render/XPostFade.h"

#include "engine/Tween.h"

void XPostFade::Start(Leg, bool) { Stop(); }

void XPostFade::StartTwo(Leg, Leg) { Stop(); }

void XPostFade::Stop() { mTween.reset(); }

bool XPostFade::running() const { return false; }

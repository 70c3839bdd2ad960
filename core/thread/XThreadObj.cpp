/*
 * Gives worker owners a default event handling: running the event's callbacks.
 */
#include "core/thread/XThreadObj.h"

#include "core/thread/XThreadEvent.h"

void XThreadObj::OnThreadEvent(XThreadEvent& threadEvent) { threadEvent.DoThreadEventCallback(); }

// Counts the calling thread's heap allocations (operator new) between Start and Stop. The test
// executable that includes AllocCounter.cpp replaces the global operator new and delete.
#pragma once

namespace alloccount {
void Start();
// The allocations since Start.
long Stop();
}  // namespace alloccount

#include "foundation/XGlobalization.h"

#include <clocale>
#include <locale>

void XGlobalization::FixFloatParseDot() {
  std::setlocale(LC_ALL, "C");
  std::locale::global(std::locale::classic());
}

void XGlobalization::FixThreadFloatParseDot() {
  // A per-thread locale: later changes of the global one do not reach this thread.
  static thread_local locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (classic) uselocale(classic);
}

// The version files "appver.json" and "pakver.json" from outside bytes: a read gives a version
// or a refusal, and what reads writes back to a text that reads again to the same values.

#include <cstdint>
#include <string>

#include "pak/XVersion.h"

namespace {

bool SameVersion(const XVersion& a, const XVersion& b) {
  return a.versionString == b.versionString && a.major == b.major && a.minor == b.minor &&
         a.build == b.build && a.revision == b.revision && a.code == b.code && a.buildtime == b.buildtime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  XAppVersion app;
  if (app.ReadAppVersionBytes(bytes)) {
    const std::string text = app.ToAppVersionJson();
    XAppVersion again;
    if (!again.ReadAppVersionBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) ||
        !SameVersion(app, again))
      __builtin_trap();
  }
  XPakVersion pak;
  if (pak.ReadPakVersionBytes(bytes)) {
    const std::string text = pak.ToPakVersionJson();
    XPakVersion again;
    if (!again.ReadPakVersionBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) ||
        !SameVersion(pak, again) || again.pakFileId != pak.pakFileId || again.pakFileCnt != pak.pakFileCnt ||
        again.pakBlockCnt != pak.pakBlockCnt || again.pakPartId != pak.pakPartId ||
        again.pakMd5 != pak.pakMd5)
      __builtin_trap();
  }
  return 0;
}

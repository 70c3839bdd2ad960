#pragma once
// Class wrappers of the zip archive helper, the head-image cache and the UI head-image component
// (module Tovrin).

#include <memory>

#include "core/script/ScriptDelegate.h"

struct zip;

namespace script {
class Registrar;
}

namespace bindings {

// The archive an in-place change has open, as scripts hold it: it reaches the archive only while
// the change's callback runs, and tests absent (adds nothing) once the change is committed.
struct ZipArchiveRef {
  struct zip* zip = nullptr;
};

// The in-place change's callback as a script callback (Tovrin.XZipLib.ZipFileOnUpdate).
struct ZipDelegate {
  struct ZipFileOnUpdateTag;
  using ZipFileOnUpdate = script::Delegate<void(std::shared_ptr<ZipArchiveRef> zipFile), ZipFileOnUpdateTag>;
};

void Wrap_ZipArchive(script::Registrar& r);
void Wrap_XZipLib(script::Registrar& r);
void Wrap_XLocalAssetManager(script::Registrar& r);
void Wrap_XLocalAssetConst(script::Registrar& r);
void Wrap_XUIImgHeadLocal(script::Registrar& r);
}  // namespace bindings

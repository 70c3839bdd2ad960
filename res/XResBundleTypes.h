#pragma once
// Makes the asset subsystem's types that bundles carry known to the engine layer: the
// configuration table, the shader bundle's shader list and the text renderer's settings, fonts and
// sprite assets as data assets, and the font metadata, object pool and image compression
// components of object templates, each filled from its stored fields. Run once at start-up (the
// boot's Install) and by tests; running it again changes nothing.

class XResBundleTypes {
 public:
  static void Register();
};

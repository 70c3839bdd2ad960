#pragma once
// Makes the asset subsystem's types that bundles carry known to the engine layer: the
// configuration table, the shader bundle's shader list, the text renderer's settings, fonts and
// sprite assets and texture metadata as data assets, and the font metadata, object pool, image
// compression, sprite show and setting, branch sprite and scene components of object templates
// and scenes, each filled from its stored fields. Run once at start-up (the boot's Install) and by
// tests; running it again changes nothing.

class XResBundleTypes {
 public:
  static void Register();
};

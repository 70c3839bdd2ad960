#pragma once
// XTexxMetaUtility (shell): the texture-metadata cache that the launcher's final step releases.
// There is no cache until the asset subsystem builds one.

class XTexxMetaUtility {
 public:
  static void DestroyTexxMeta() {}
};

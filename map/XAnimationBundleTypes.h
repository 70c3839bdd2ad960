#pragma once
// The animation steering components as scenes in bundles carry them: XAnimationControl's band,
// XAnimationSpeed's speed and XSpineMeta's two skeleton components.

class XAnimationBundleTypes {
 public:
  // Main thread, at start-up (from XMapBundleTypes::Register).
  static void Register();
};

#pragma once
// XReference and XDynamicRef: atomically counted references. The count starts at 1 and may go
// negative; a release that takes it to exactly 0 runs the object's destroy step once, inside the
// release. Bundle records and request records derive from XDynamicRef.
//
// The count is the system's own bookkeeping, not the C++ lifetime: owners hold the objects by
// shared ownership and the destroy step only unlinks and unloads.

#include <atomic>
#include <cstdint>
#include <string>

class XReference {
 public:
  virtual ~XReference() = default;
  XReference() = default;
  XReference(const XReference&) = delete;
  XReference& operator=(const XReference&) = delete;

  int32_t GetReferenceCount() const { return mReferenceCount.load(); }
  virtual int32_t XAddRef() { return mReferenceCount.fetch_add(1) + 1; }
  // The arguments are not used here; XDynamicRef passes them to its destroy step.
  virtual int32_t XRelease(int32_t ret = 0, bool unloadObj = true, const std::string& fromGroupTag = {},
                           const std::string& reason = {}) {
    (void)ret, (void)unloadObj, (void)fromGroupTag, (void)reason;
    return mReferenceCount.fetch_sub(1) - 1;
  }

 protected:
  std::atomic<int32_t> mReferenceCount{1};
};

class XDynamicRef : public XReference {
 public:
  // The decremented count; a step from 1 to 0 runs XOnDestroy first, any other step does not.
  int32_t XRelease(int32_t ret = 0, bool unloadObj = true, const std::string& fromGroupTag = {},
                   const std::string& reason = {}) override {
    const int32_t count = mReferenceCount.fetch_sub(1) - 1;
    if (count == 0) XOnDestroy(ret, unloadObj, fromGroupTag, reason);
    return count;
  }
  virtual void XOnDestroy(int32_t ret = 0, bool unloadObj = true, const std::string& fromGroupTag = {},
                          const std::string& reason = {}) {
    (void)ret, (void)unloadObj, (void)fromGroupTag, (void)reason;
  }
};

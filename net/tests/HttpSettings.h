#pragma once
// Keeps the process-wide HTTP settings of a test: every one of them, and the web manager's two
// loaders (which outlive the manager), is saved on construction and put back on destruction, so a
// test may shorten time-outs or change texts freely and the tests after it (in the same process)
// still see the defaults.

#include <cstdint>
#include <string>

#include "net/XHttpBase.h"
#include "net/XWebManager.h"

namespace httptest {

class HttpSettingsScope {
 public:
  HttpSettingsScope()
      : mSecurity(XHttpBase::SSL_SecurityProtocol.load()),
        mVersion(XHttpBase::SSL_ProtocolVersion.load()),
        mWwwTimeout(XHttpBase::WWWDownFileTimeout.load()),
        mTimestampField(XHttpBase::HttpFixTimestampField.Get()),
        mUseContinue(XHttpBase::HttpUseContinue.load()),
        mDownContinue(XHttpBase::DownHttpContinue.load()),
        mKBPerSec(XHttpBase::DownKBPerSec.load()),
        mTimeoutMin(XHttpBase::DownTimeoutMin.load()),
        mFrameMs(XHttpBase::DownThreadFrameMs.load()),
        mCaBundle(XHttpBase::HttpCaBundlePath.Get()),
        mConnectionLimit(XHttpBase::GetDefaultConnectionLimit()),
        mWebLoader(XWebManager::WebLoader()),
        mUpdateLoader(XWebManager::UpdateLoader()) {}
  ~HttpSettingsScope() {
    XHttpBase::SSL_SecurityProtocol = mSecurity;
    XHttpBase::SSL_ProtocolVersion = mVersion;
    XHttpBase::WWWDownFileTimeout = mWwwTimeout;
    XHttpBase::HttpFixTimestampField.Set(mTimestampField);
    XHttpBase::HttpUseContinue = mUseContinue;
    XHttpBase::DownHttpContinue = mDownContinue;
    XHttpBase::DownKBPerSec = mKBPerSec;
    XHttpBase::DownTimeoutMin = mTimeoutMin;
    XHttpBase::DownThreadFrameMs = mFrameMs;
    XHttpBase::HttpCaBundlePath.Set(mCaBundle);
    XHttpBase::SetDefaultConnectionLimit(mConnectionLimit);
    XWebManager::SetWebLoader(std::move(mWebLoader));
    XWebManager::SetUpdateLoader(std::move(mUpdateLoader));
  }
  HttpSettingsScope(const HttpSettingsScope&) = delete;
  HttpSettingsScope& operator=(const HttpSettingsScope&) = delete;

 private:
  int32_t mSecurity;
  XHttpVersion mVersion;
  int32_t mWwwTimeout;
  std::string mTimestampField;
  bool mUseContinue;
  bool mDownContinue;
  int32_t mKBPerSec;
  int32_t mTimeoutMin;
  int32_t mFrameMs;
  std::string mCaBundle;
  int32_t mConnectionLimit;
  std::shared_ptr<XHttpWWW> mWebLoader, mUpdateLoader;
};

}  // namespace httptest

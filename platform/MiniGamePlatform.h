#pragma once
// The mini-game platform's own interface (its system texts, frame rate, data CDN, loading page,
// touch and audio contexts). Only the web build runs on it; on Linux, as on a phone, it is
// absent and MiniGamePlatformAbsent answers as the absent platform: not valid, every text
// empty, every setting ignored, no audio context plays.

#include <memory>
#include <string>

namespace zplatform {

class MiniGamePlatform {
 public:
  virtual ~MiniGamePlatform() = default;
  virtual bool IsValid() const = 0;
  virtual std::string SystemText(const std::string& key) const = 0;  // "platform", "brand", "model", ...
  virtual std::string AppVersion() const = 0;
  virtual void SetTargetFrameRate(int frameRate) = 0;
  virtual void SetDataCdn(const std::string& url) = 0;
  virtual void HideLoadingPage() = 0;
  virtual void ReportGameStart() = 0;

  static MiniGamePlatform& Get();
  static void Install(std::shared_ptr<MiniGamePlatform> platform);
};

class MiniGamePlatformAbsent : public MiniGamePlatform {
 public:
  bool IsValid() const override { return false; }
  std::string SystemText(const std::string&) const override { return {}; }
  std::string AppVersion() const override { return {}; }
  void SetTargetFrameRate(int) override {}
  void SetDataCdn(const std::string&) override {}
  void HideLoadingPage() override {}
  void ReportGameStart() override {}
};

}  // namespace zplatform

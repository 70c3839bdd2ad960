#pragma once
// The link to the desktop build's off-screen browser host process (shared pixel memory, mouse,
// keyboard, JavaScript and dialog events). The host exists only on the Windows desktop build;
// on Linux BrowserHostAbsent answers as a build without it: not valid, never linked, every
// send dropped.

#include <memory>
#include <string>

namespace zplatform {

class BrowserHost {
 public:
  virtual ~BrowserHost() = default;
  virtual bool IsValid() const = 0;
  virtual bool StartHost(const std::string& argumentText) = 0;
  virtual bool IsLinked() const = 0;
  virtual void SendMouse(int type, int button, int x, int y, int delta) = 0;
  virtual void SendCloseBrowser(const std::string& tag) = 0;
  virtual void SendJsResponse(const std::string& tag, const std::string& response) = 0;
  virtual void SendJsDialogResponse(const std::string& tag, int type, bool success,
                                    const std::string& input) = 0;

  static BrowserHost& Get();
  static void Install(std::shared_ptr<BrowserHost> host);
};

class BrowserHostAbsent : public BrowserHost {
 public:
  bool IsValid() const override { return false; }
  bool StartHost(const std::string&) override { return false; }
  bool IsLinked() const override { return false; }
  void SendMouse(int, int, int, int, int) override {}
  void SendCloseBrowser(const std::string&) override {}
  void SendJsResponse(const std::string&, const std::string&) override {}
  void SendJsDialogResponse(const std::string&, int, bool, const std::string&) override {}
};

}  // namespace zplatform

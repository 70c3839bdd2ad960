#pragma once
// The WebSocket transport: server frames inside binary WebSocket messages. All of its work runs
// on the main thread; the client's events are taken in the per-frame update.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "net/XNetFrame.h"
#include "net/XNetSocket.h"
#include "net/XWebSocketClient.h"

class XWebSocket : public XNetSocket {
 public:
  explicit XWebSocket(int32_t socketKey) : XNetSocket(socketKey) {}
  ~XWebSocket() override;

  void XDestroy() override;
  void Disconnect(const std::string& sTips, int32_t ret) override;
  void ConnectTo(const std::string& sAddress, int32_t port, bool useSSL, int32_t timeout) override;
  void SocketWrite_PackV2(uint32_t msgid, std::span<const uint8_t> dataBytes);

  // The URL for an address: one that begins with "ws" (any case) is used as it is.
  static std::string BuildUrl(const std::string& address, int32_t port, bool useSSL);

  uint32_t GetSendEncryptKey() const { return mSendEncryptKey.load(); }

 protected:
  // Per frame: the current client's events in order, then the connect time-out. Events of a
  // client that is no longer current are never run.
  void PumpWebSocketEvents();

 private:
  void OnWebSocketConnect(XWebSocketClient::ReadyState raisedIn);
  void OnWebSocketClose();
  void OnWebSocketError(const std::string& text);
  void OnWebSocketMessage(bool binary, const std::vector<uint8_t>& data);

  std::shared_ptr<XWebSocketClient> mWebSocket;
  bool mWebSocketOpened = false;  // the current client's open event was seen
  std::unique_ptr<XNetFrameCutter> mCutter;
  std::atomic<uint32_t> mSendEncryptKey{0};
  int32_t iConnectRef = 0;
  bool mbSSL = false;
  std::string mAddress = "0.0.0.0";
  int32_t mPort = 0;
  int32_t mTimeout = 5000;
  // The connect time-out, on real time: a paused or slowed game must not hang a connect.
  std::optional<std::chrono::steady_clock::time_point> coWaitConnect;
};

class XWebClient : public XNetQueuedClient<XWebSocket> {
 public:
  explicit XWebClient(int32_t socketKey)
      : XNetQueuedClient(socketKey, "web client message empty on Dequeue") {}

  void OnNetworkUpdate() override;
  void SendTo(XNetStreamWriter& tcpWriter) override;
};

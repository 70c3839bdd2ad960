#pragma once
// Loopback servers (127.0.0.1 only) that speak the server frame and misbehave on demand, and
// the helpers the transport tests share.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/XNetSocket.h"

namespace nettest {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

Bytes Frame(uint32_t msgId, const Bytes& payload);
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes AcceptFrame(uint32_t key);

struct RawFrame {
  uint32_t length = 0;
  uint32_t msgId = 0;
  Bytes payload;  // as sent, enciphered or not
};

// Collects received bytes and cuts them into frames for the test to check byte by byte.
class FrameInbox {
 public:
  void Append(const uint8_t* data, size_t size);
  std::optional<RawFrame> Next(std::chrono::milliseconds wait = 3s);
  size_t BytesReceived();

 private:
  std::mutex mMutex;
  std::condition_variable mCv;
  Bytes mBuffer;
  size_t mTotal = 0;
};

// A TCP server on its own thread; one peer at a time.
class LoopbackTcpServer {
 public:
  LoopbackTcpServer();
  ~LoopbackTcpServer();
  uint16_t Port() const { return mPort; }
  bool WaitForPeer(std::chrono::milliseconds wait = 3s);
  int PeersAccepted();
  void Send(Bytes bytes);  // one write to the current peer
  void ClosePeer();        // abrupt close
  FrameInbox& Inbox() { return mInbox; }

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
  uint16_t mPort = 0;
  FrameInbox mInbox;
};

// A certificate and its private key, PEM.
struct TlsIdentity {
  std::string certPem;
  std::string keyPem;
};
// A fresh self-signed certificate for the DNS name (P-256 key, valid for a day).
TlsIdentity MakeSelfSigned(const std::string& dnsName);

// A WebSocket server (Beast) on its own thread; one peer at a time.
class LoopbackWsServer {
 public:
  // silent: accept TCP connections and never answer the upgrade.
  explicit LoopbackWsServer(bool silent = false);
  // wss: TLS with the given identity in front of the upgrade.
  explicit LoopbackWsServer(const TlsIdentity& tls);
  ~LoopbackWsServer();
  uint16_t Port() const { return mPort; }
  bool WaitForPeer(std::chrono::milliseconds wait = 3s);
  void SendBinary(Bytes bytes);  // one binary message
  void SendText(std::string text);
  void ClosePeer();  // WebSocket close handshake from the server side
  FrameInbox& Inbox() { return mInbox; }

  struct Impl;

 private:
  std::unique_ptr<Impl> mImpl;
  uint16_t mPort = 0;
  FrameInbox mInbox;
};

// A listener whose accept queue is full: connects to it get no answer, so they time out.
class StalledListener {
 public:
  StalledListener();
  ~StalledListener();
  uint16_t Port() const { return mPort; }

 private:
  int mListen = -1;
  std::vector<int> mFillers;
  uint16_t mPort = 0;
};

// A port on 127.0.0.1 where nothing listens.
uint16_t ClosedPort();

// Records what "XOnTcpNotify" receives; runs an optional hook on each call.
struct Recorder : XNetBinding {
  struct Call {
    int32_t code;
    Bytes payload;
    bool isRecord;
  };
  std::vector<Call> calls;
  std::function<void(const Call&)> hook;

  void OnTcpNotify(int32_t netRet, std::span<const uint8_t> payload) override;
  void OnTcpNotify(int32_t netRet, const std::shared_ptr<XNetStreamReader>& record) override;
  std::vector<int32_t> Codes() const;
};

// Steps frames (the connection's per-frame update) until the predicate holds or time runs out.
bool PumpUntil(XNetSocket& socket, const std::function<bool()>& done, std::chrono::milliseconds wait = 3s);
// Steps frames for a while so that anything pending arrives.
void PumpFor(XNetSocket& socket, std::chrono::milliseconds wait);

}  // namespace nettest

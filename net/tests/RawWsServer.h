#pragma once
// A WebSocket peer that shares no code with the client: plain POSIX sockets and the framing of
// RFC 6455 written out by hand, on 127.0.0.1, one peer at a time. The test writes raw bytes, so
// it decides where messages, fragments, close frames and TCP writes begin and end.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class RawWsServer {
 public:
  using Bytes = std::vector<uint8_t>;
  enum Opcode : uint8_t { Continuation = 0x0, Text = 0x1, Binary = 0x2, Close = 0x8 };

  // `afterHandshake`: bytes sent in the same write as the 101 answer.
  explicit RawWsServer(Bytes afterHandshake = {});
  ~RawWsServer();
  RawWsServer(const RawWsServer&) = delete;
  RawWsServer& operator=(const RawWsServer&) = delete;

  uint16_t Port() const { return mPort; }
  // Until the upgrade of a peer is answered.
  bool WaitForPeer(std::chrono::milliseconds wait = std::chrono::seconds(3));
  // One write of raw bytes to the peer.
  bool Send(const Bytes& bytes);

  // One server frame (never masked): FIN bit, opcode, length in the shortest form, payload.
  static Bytes WsFrame(uint8_t opcode, const Bytes& payload, bool fin = true);
  // A close frame with a status code and reason.
  static Bytes WsClose(uint16_t code, const std::string& reason);
  // The Sec-WebSocket-Accept value of a key.
  static std::string AcceptOf(const std::string& key);

 private:
  void Run();

  int mListen = -1;
  int mPeer = -1;
  uint16_t mPort = 0;
  Bytes mAfterHandshake;
  std::mutex mMutex;
  std::condition_variable mReady;
  bool mUpgraded = false;
  std::thread mThread;
};

}  // namespace nettest

#pragma once
// The TCP transport: server frames over a plain TCP connection. Resolution, connect, reads and
// writes run on the network thread; every state change reaches the scripts as a code through the
// client's queue.

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "net/XNetFrame.h"
#include "net/XNetSocket.h"

class XTcpSocket : public XNetSocket {
 public:
  explicit XTcpSocket(int32_t socketKey);
  ~XTcpSocket() override;

  void XDestroy() override;
  // Any thread. A negative code is reported; then the connection is torn down.
  void Disconnect(const std::string& sTips, int32_t ret) override;
  // Main thread. The game servers speak plain frames: useSSL is not honoured (a warning says so).
  void ConnectTo(const std::string& sAddress, int32_t port, bool useSSL, int32_t timeout) override;
  // Main thread. Builds one frame (enciphered under a non-zero send key) and writes it.
  void SocketWrite_PackV2(uint32_t msgid, std::span<const uint8_t> dataBytes);

  // The process-wide guard: one TCP connect is being started at a time.
  static bool LockConnect();
  static void UnLockConnect();

  uint32_t GetSendEncryptKey() const { return mSendEncryptKey.load(); }
  const std::string& GetAddress() const { return mAddress; }

  struct Conn;  // one connection attempt: socket, resolver, timer, read buffer, write queue

 private:
  void StartRead(const std::shared_ptr<Conn>& conn);
  void OnRead(const std::shared_ptr<Conn>& conn, size_t size);
  void StartWrite(const std::shared_ptr<Conn>& conn);
  bool IsCurrent(const std::shared_ptr<Conn>& conn);
  // Network-thread failures tear down only the connection they belong to.
  bool DisconnectIfCurrent(const std::shared_ptr<Conn>& conn, const std::string& sTips, int32_t ret);
  bool TearDown(const std::shared_ptr<Conn>* only, const std::string& sTips, int32_t ret);
  std::weak_ptr<XTcpSocket> WeakSelf();

  // Guards the current connection and the receive buffer: a disconnect on one thread and a read,
  // write or cut on another never use a closed object.
  std::mutex mClientLock;
  std::shared_ptr<Conn> mTcpClient;
  std::unique_ptr<XNetFrameCutter> mCutter;

  // Written by the receive path (accept frame), read and raised by the sending thread.
  std::atomic<uint32_t> mSendEncryptKey{0};
  std::string mAddress = "0.0.0.0";
  int32_t mPort = 0;
  int32_t mTimeout = 5000;

  static std::atomic<int32_t> iConnectRef;
};

class XTcpClient : public XNetQueuedClient<XTcpSocket> {
 public:
  explicit XTcpClient(int32_t socketKey)
      : XNetQueuedClient(socketKey, "tcp client message empty on Dequeue") {}

  void OnNetworkUpdate() override;
  void SendTo(XNetStreamWriter& tcpWriter) override;
};

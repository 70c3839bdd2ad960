#pragma once
// One server connection (the base of both transports), the script side it reports to, and the
// per-connection message queue that the network manager drains once per frame.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "core/XSocketMode.h"
#include "net/XNetStream.h"

namespace script {
class LuaTable;
}

// The script table bound to a connection with its function "XOnTcpNotify". The binding layer
// fills it in; each call runs table:XOnTcpNotify(code, ...) and throws when the script raises.
class XNetBinding {
 public:
  virtual ~XNetBinding() = default;
  // Code 501: the payload reaches the script as a byte buffer.
  virtual void OnTcpNotify(int32_t netRet, std::span<const uint8_t> payload) = 0;
  // Every other code: the record (with no payload) reaches the script.
  virtual void OnTcpNotify(int32_t netRet, const std::shared_ptr<XNetStreamReader>& record) = 0;
};

class XNetSocket : public std::enable_shared_from_this<XNetSocket> {
 public:
  explicit XNetSocket(int32_t socketKey) : mSocketKey(socketKey) {}
  virtual ~XNetSocket() = default;
  XNetSocket(const XNetSocket&) = delete;
  XNetSocket& operator=(const XNetSocket&) = delete;

  virtual void XDestroy() {}
  virtual void Disconnect(const std::string& sTips, int32_t ret) {
    (void)sTips;
    (void)ret;
  }
  virtual void ConnectTo(const std::string& sAddress, int32_t port, bool useSSL, int32_t timeout) {
    (void)sAddress, (void)port, (void)useSSL, (void)timeout;
  }
  virtual void OnNetworkUpdate() {}
  // Callable from any thread.
  virtual void OnNetNotify(int32_t netRet, std::shared_ptr<XNetStreamReader> tcpReader) {
    (void)tcpReader;
    if (netRet == 1) {
      mbConnected = true;
    } else if (netRet < 0) {
      mbConnected = false;
    }
  }
  virtual void SendTo(XNetStreamWriter& tcpWriter) { (void)tcpWriter; }
  virtual void BindNetVatra(std::shared_ptr<XNetBinding> table) { (void)table; }
  // Binds a script table: its "XOnTcpNotify" is taken once; a later bind replaces both.
  void BindNetVatra(std::shared_ptr<script::LuaTable> table);

  int32_t GetSocketKey() const { return mSocketKey; }
  bool IsConnected() const { return mbConnected; }

 protected:
  const int32_t mSocketKey;
  std::atomic<bool> mbConnected{false};
};

// The client part shared by the TCP and WebSocket clients: the FIFO of received records under
// its own lock and the bound script side.
class XNetClientQueue {
 public:
  explicit XNetClientQueue(const char* emptyRecordLog) : mEmptyRecordLog(emptyRecordLog) {}

  // Any thread. A missing record becomes one with no payload and the code.
  void Enqueue(int32_t netRet, std::shared_ptr<XNetStreamReader> record);
  // Main thread. Records are taken out under the lock and handed to the script without it, so a
  // script that disconnects or destroys its connection from the callback does not deadlock. On a
  // script error the records not yet handed over stay queued and the error travels on.
  void Deliver();
  void Bind(std::shared_ptr<XNetBinding> binding);
  // Drops every queued record and the binding.
  void Clear();
  size_t Count() const;

 private:
  const char* mEmptyRecordLog;
  mutable std::mutex mLock;
  std::deque<std::shared_ptr<XNetStreamReader>> mMessageList;
  std::atomic<size_t> mQueued{0};
  std::shared_ptr<XNetBinding> mBinding;
};

// A client over one socket kind: what arrives on the socket's threads is queued and handed to the
// bound script side on the main thread.
template <class Socket>
class XNetQueuedClient : public Socket {
 public:
  XNetQueuedClient(int32_t socketKey, const char* emptyRecordLog)
      : Socket(socketKey), mMessageList(emptyRecordLog) {}

  void XDestroy() override {
    Socket::XDestroy();
    try {
      this->OnNetworkUpdate();  // what is still queued reaches a bound table first
    } catch (...) {
      mMessageList.Clear();  // a script error must not keep the queue and the references alive
      throw;
    }
    mMessageList.Clear();
  }
  void OnNetNotify(int32_t netRet, std::shared_ptr<XNetStreamReader> record) override {
    XNetSocket::OnNetNotify(netRet, record);
    mMessageList.Enqueue(netRet, std::move(record));
  }
  using XNetSocket::BindNetVatra;
  void BindNetVatra(std::shared_ptr<XNetBinding> table) override { mMessageList.Bind(std::move(table)); }

  size_t QueuedCount() const { return mMessageList.Count(); }

 protected:
  XNetClientQueue mMessageList;
};

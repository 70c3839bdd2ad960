/*
 * Runs a framed TCP connection on the network thread and queues its results as notification codes
 * for the client. ConnectTo takes the process-wide connect guard, then posts a chain of timer,
 * name resolution and connect; success starts a read loop in which OnRead feeds the cutter and
 * asks for the next read. Sends are framed on the calling thread and written one at a time. Each
 * attempt has its own Conn, and handlers compare it with mTcpClient before acting, since it may
 * have been replaced meanwhile. mClientLock protects that pointer and the cutter, and it orders
 * the notifications.
 */
#include "net/XTcpSocket.h"

#include <utility>  // before Asio: Boost 1.74 under C++20 needs std::exchange declared
#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <deque>
#include <vector>

#include "foundation/XLog.h"
#include "net/XNetIo.h"

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

// 0 means free and 1 means that some client in the process is connecting.
std::atomic<int32_t> XTcpSocket::iConnectRef{0};

// Every member is used on the network thread only.
struct XTcpSocket::Conn {
  explicit Conn(asio::io_context& io) : socket(io), resolver(io), timer(io) {}

  tcp::socket socket;
  tcp::resolver resolver;
  asio::steady_timer timer;
  // It also tells late handlers whether the attempt still runs: once a timeout or a close clears
  // it, they return.
  bool holdsGuard = false;  // this attempt holds the process-wide connect guard
  // The buffer is reused by the next read, so OnRead must finish cutting before it calls
  // StartRead.
  std::array<uint8_t, 10240> readBuffer{};
  // Frames are written one after the other so that two sends never interleave their bytes.
  std::deque<std::vector<uint8_t>> writes;
  bool writing = false;

  // Ends the connect attempt: the guard is released exactly once, whichever path gets here first.
  void EndAttempt() {
    if (holdsGuard) {
      // Cleared before the guard is freed, so a second call cannot release a guard that another
      // client has taken since.
      holdsGuard = false;
      timer.cancel();
      XTcpSocket::UnLockConnect();
    }
  }
  void Close() {
    EndAttempt();
    error_code ec;
    resolver.cancel();
    socket.close(ec);
  }
};

namespace {

// Collects the frames of one read so they are reported after the receive lock is released.
struct CutEvents : XNetFrameCutter::Sink {
  explicit CutEvents(std::atomic<uint32_t>& key) : sendKey(key) {}
  std::atomic<uint32_t>& sendKey;
  std::vector<std::pair<int32_t, std::shared_ptr<XNetStreamReader>>> events;

  void OnAcceptKey(uint32_t key) override {
    // Stored before the Accepted event is queued, so a send made in answer to it already uses the
    // new key.
    sendKey.store(key);
    events.emplace_back(XNetRet::Accepted, nullptr);
  }
  void OnScriptMessage(std::span<const uint8_t> payload) override {
    auto record = std::make_shared<XNetStreamReader>(std::vector<uint8_t>(payload.begin(), payload.end()));
    record->SetNetRet(XNetRet::MsgProtobuf);
    record->SetProtobuf(true);
    record->SetMsgId(XNetConst::GNP_MSG_PROTOBUF);
    events.emplace_back(XNetRet::MsgProtobuf, std::move(record));
  }
};

bool IsUnresolvable(const error_code& ec) {
  return ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
         ec == asio::error::no_data;
}

}  // namespace

XTcpSocket::XTcpSocket(int32_t socketKey) : XNetSocket(socketKey) {}

XTcpSocket::~XTcpSocket() {
  std::shared_ptr<Conn> conn;
  {
    std::lock_guard lock(mClientLock);
    conn.swap(mTcpClient);
  }
  // No weak pointer to this object can be locked any more, so the task holds only the Conn.
  if (conn) asio::post(XNetIo::Context(), [conn] { conn->Close(); });
}

bool XTcpSocket::LockConnect() {
  int32_t expected = 0;
  return iConnectRef.compare_exchange_strong(expected, 1);
}

// Frees the guard without checking who holds it, so only the holder may call it.
void XTcpSocket::UnLockConnect() { iConnectRef.exchange(0); }

std::weak_ptr<XTcpSocket> XTcpSocket::WeakSelf() {
  return std::static_pointer_cast<XTcpSocket>(weak_from_this().lock());
}

// The answer can be out of date once the lock is released, so steps that queue a notification
// compare again under the lock.
bool XTcpSocket::IsCurrent(const std::shared_ptr<Conn>& conn) {
  std::lock_guard lock(mClientLock);
  return mTcpClient && mTcpClient == conn;
}

void XTcpSocket::XDestroy() { Disconnect("XDestroy", 0); }

void XTcpSocket::Disconnect(const std::string& sTips, int32_t ret) { TearDown(nullptr, sTips, ret); }

bool XTcpSocket::DisconnectIfCurrent(const std::shared_ptr<Conn>& conn, const std::string& sTips, int32_t ret) {
  return TearDown(&conn, sTips, ret);
}

// A null "only" means whichever connection is current; otherwise a connection that has been
// replaced is left alone and the result is false. Code 0 closes without a notification, and a
// negative code is queued even when there is no connection.
bool XTcpSocket::TearDown(const std::shared_ptr<Conn>* only, const std::string& sTips, int32_t ret) {
  (void)sTips;  // the reason stays inside the transport
  std::shared_ptr<Conn> conn;
  {
    // The code is queued under the lock, so nothing of this connection can be queued after it:
    // a negative code is always the last one.
    std::lock_guard lock(mClientLock);
    if (only && (!mTcpClient || mTcpClient != *only)) return false;
    if (ret < 0) OnNetNotify(ret, nullptr);
    conn.swap(mTcpClient);
    // A partial frame of the old connection must not run into the bytes of the next.
    mCutter.reset();
  }
  // The socket belongs to the network thread: it is closed there.
  if (conn) asio::post(XNetIo::Context(), [conn] { conn->Close(); });
  return true;
}

void XTcpSocket::ConnectTo(const std::string& sAddress, int32_t port, bool useSSL, int32_t timeout) {
  if (mbConnected) {
    XLog::Log("already connected");
    return;
  }
  if (useSSL) XLog::LogWarning("TCP connections are plain: TLS is not used for ", sAddress, ":", port);
  if (!LockConnect()) return;
  try {
    Disconnect("ConnectReset", 0);
    mAddress = sAddress;
    mPort = port;
    mTimeout = timeout > 0 ? timeout : XNetSettings::kDefaultConnectTimeoutMs;
    auto conn = std::make_shared<Conn>(XNetIo::Context());
    {
      std::lock_guard lock(mClientLock);
      mTcpClient = conn;
      // The length limit is read once here, so a changed setting applies from the next connection.
      mCutter = std::make_unique<XNetFrameCutter>(XNetSettings::MaxFrameLength.load());
    }
    conn->holdsGuard = true;  // from here on the attempt releases the guard
    asio::post(XNetIo::Context(), [weak = WeakSelf(), conn, address = mAddress, port, ms = mTimeout] {
      auto self = weak.lock();
      // Replaced or destroyed before the task ran: the guard must still go back, or no client
      // could connect again.
      if (!self || !self->IsCurrent(conn)) {
        conn->EndAttempt();
        return;
      }
      // Real time: a paused or slowed game must not stretch the connect.
      conn->timer.expires_after(std::chrono::milliseconds(ms));
      // One deadline covers resolving and connecting together: with ms at 5000, a lookup of 3
      // seconds leaves 2 for the connect.
      conn->timer.async_wait([weak, conn](const error_code& ec) {
        // Cancelling cannot recall a wait that has already completed, so the flag is tested
        // besides ec.
        if (ec || !conn->holdsGuard) return;
        conn->EndAttempt();
        auto self = weak.lock();
        if (self) self->DisconnectIfCurrent(conn, "ConnectTimeout", XNetRet::ConnectTimeout);
      });
      conn->resolver.async_resolve(
          address, std::to_string(port),
          [weak, conn](const error_code& ec, const tcp::resolver::results_type& results) {
            auto self = weak.lock();
            if (!conn->holdsGuard) return;  // timed out or closed meanwhile
            if (!self || !self->IsCurrent(conn) || ec == asio::error::operation_aborted) {
              conn->EndAttempt();
              return;
            }
            if (IsUnresolvable(ec) || (!ec && results.empty())) {
              conn->EndAttempt();
              self->DisconnectIfCurrent(conn, "host invalid", XNetRet::HostInvalid);
              return;
            }
            if (ec) {
              conn->EndAttempt();
              self->DisconnectIfCurrent(conn, ec.message(), XNetRet::ConnectException);
              return;
            }
            // Connect to what was resolved, trying each address in turn.
            asio::async_connect(conn->socket, results, [weak, conn](const error_code& ec, const tcp::endpoint&) {
              if (!conn->holdsGuard) return;  // timed out or closed meanwhile
              conn->EndAttempt();
              auto self = weak.lock();
              if (!self || !self->IsCurrent(conn)) return;
              if (ec) {
                self->DisconnectIfCurrent(conn, ec.message(), XNetRet::OnConnectException);
                return;
              }
              if (!conn->socket.is_open()) {
                self->DisconnectIfCurrent(conn, "ConnectFailed", XNetRet::ConnectFailed);
                return;
              }
              error_code ignored;
              // Sends small frames at once instead of letting the system gather them; the
              // connection also works if this fails.
              conn->socket.set_option(tcp::no_delay(true), ignored);
              {
                // Compared and queued under one lock, so Connected cannot come after the code that
                // ends this connection.
                std::lock_guard lock(self->mClientLock);
                if (self->mTcpClient != conn) return;
                self->OnNetNotify(XNetRet::Connected, nullptr);
              }
              self->StartRead(conn);
            });
          });
    });
  } catch (const std::exception& e) {
    UnLockConnect();
    Disconnect(e.what(), XNetRet::ConnectException);
  }
}

void XTcpSocket::StartRead(const std::shared_ptr<Conn>& conn) {
  conn->socket.async_read_some(asio::buffer(conn->readBuffer), [weak = WeakSelf(), conn](const error_code& ec, size_t size) {
    auto self = weak.lock();
    if (!self || !self->IsCurrent(conn)) return;  // belongs to a connection already torn down
    if (!conn->socket.is_open()) {
      self->DisconnectIfCurrent(conn, "read lost", XNetRet::ReadException);
    } else if (ec == asio::error::eof || (!ec && size == 0)) {
      self->DisconnectIfCurrent(conn, "ReadWrongSize", XNetRet::ReadWrongSize);
    } else if (ec) {
      self->DisconnectIfCurrent(conn, ec.message(), XNetRet::OnReadException);
    } else {
      self->OnRead(conn, size);
    }
  });
}

void XTcpSocket::OnRead(const std::shared_ptr<Conn>& conn, size_t size) {
  CutEvents cut(mSendEncryptKey);
  std::optional<std::string> failure;
  {
    std::lock_guard lock(mClientLock);
    if (mTcpClient != conn || !mCutter) return;
    failure = mCutter->Append(std::span<const uint8_t>(conn->readBuffer.data(), size), cut);
    // Frames cut before a failure are still queued, ahead of the error code.
    for (auto& [code, record] : cut.events) OnNetNotify(code, std::move(record));
  }
  // Outside the block above because TearDown takes mClientLock itself.
  if (failure) {
    DisconnectIfCurrent(conn, *failure, XNetRet::OnReadException);
    return;
  }
  StartRead(conn);
}

void XTcpSocket::SocketWrite_PackV2(uint32_t msgid, std::span<const uint8_t> dataBytes) {
  std::shared_ptr<Conn> conn;
  {
    std::lock_guard lock(mClientLock);
    conn = mTcpClient;
  }
  if (!conn) {
    Disconnect("send without a connection", XNetRet::WriteException);
    return;
  }
  std::vector<uint8_t> frame;
  try {
    frame = XNetFrame::Build(msgid, dataBytes, mSendEncryptKey);
  } catch (const std::exception& e) {
    Disconnect(e.what(), XNetRet::WriteException);
    return;
  }
  asio::post(XNetIo::Context(), [weak = WeakSelf(), conn, frame = std::move(frame)]() mutable {
    auto self = weak.lock();
    if (!self || !self->IsCurrent(conn)) return;
    conn->writes.push_back(std::move(frame));
    if (!conn->writing) self->StartWrite(conn);
  });
}

void XTcpSocket::StartWrite(const std::shared_ptr<Conn>& conn) {
  conn->writing = true;
  // The buffer refers to the front element, which must stay in the deque until the handler runs;
  // push_back does not move it. With A in flight, B and C wait, and A's handler removes A and
  // starts B.
  asio::async_write(conn->socket, asio::buffer(conn->writes.front()), [weak = WeakSelf(), conn](const error_code& ec, size_t) {
    conn->writes.pop_front();
    conn->writing = false;
    auto self = weak.lock();
    if (!self || !self->IsCurrent(conn)) return;
    if (ec) {
      self->DisconnectIfCurrent(conn, ec.message(), XNetRet::OnWriteException);
      return;
    }
    if (!conn->writes.empty()) self->StartWrite(conn);
  });
}

void XTcpClient::OnNetworkUpdate() {
  auto keepAlive = weak_from_this().lock();  // a script may destroy this client during its pass
  mMessageList.Deliver();
}

void XTcpClient::SendTo(XNetStreamWriter& tcpWriter) {
  try {
    tcpWriter.Flush();
    // The bytes are copied into a frame before this call returns, so the writer need not outlive
    // the send.
    SocketWrite_PackV2(tcpWriter.GetMsgId(), tcpWriter.Bytes());
  } catch (const std::exception& e) {  // a disposed writer
    Disconnect(e.what(), XNetRet::WriteException);
  }
}

/*
 * Builds length-prefixed test frames, runs a one-thread TCP server that accepts clients and
 * collects their bytes, and pumps the socket under test. Test threads never touch the accepted
 * socket directly: sending and closing are posted to the server's io thread, and the current peer
 * and accept count are shared under a mutex. Received bytes go from the read loop into the inbox,
 * which wakes a test waiting for a complete frame. The client side moves only while a test pumps
 * it, and its notifications are copied into a recorder for later checks.
 */
#include "LoopbackServer.h"

#include <utility>  // before Asio: Boost 1.74 under C++20 needs std::exchange declared
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <array>
#include <future>
#include <stdexcept>
#include <thread>

#include "net/XNetFrame.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace nettest {

// The length field counts the message id and the payload but not itself: a 3-byte payload gives
// length 7 and 11 bytes in all.
Bytes Frame(uint32_t msgId, const Bytes& payload) {
  Bytes out(8);
  XNetFrame::WriteBE32(out.data(), uint32_t(payload.size() + 4));
  XNetFrame::WriteBE32(out.data() + 4, msgId);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The key travels big-endian as the whole payload of message id 1, so the frame has length 8 and
// takes 12 bytes.
Bytes AcceptFrame(uint32_t key) {
  Bytes k(4);
  XNetFrame::WriteBE32(k.data(), key);
  return Frame(1, k);
}

void FrameInbox::Append(const uint8_t* data, size_t size) {
  {
    std::lock_guard lock(mMutex);
    mBuffer.insert(mBuffer.end(), data, data + size);
    mTotal += size;
  }
  mCv.notify_all();
}

size_t FrameInbox::BytesReceived() {
  std::lock_guard lock(mMutex);
  return mTotal;
}

// Waits until one whole frame is buffered. On time-out it returns nullopt and leaves a partial
// frame in place, so a later call can still complete it.
std::optional<RawFrame> FrameInbox::Next(std::chrono::milliseconds wait) {
  std::unique_lock lock(mMutex);
  // The first four bytes give the length, so a length of 7 needs 11 buffered bytes. Widening to
  // size_t before adding 4 keeps a huge length from wrapping to a small one.
  auto complete = [&] {
    return mBuffer.size() >= 4 && mBuffer.size() >= size_t{XNetFrame::ReadBE32(mBuffer.data())} + 4;
  };
  if (!mCv.wait_for(lock, wait, complete)) return std::nullopt;
  RawFrame f;
  f.length = XNetFrame::ReadBE32(mBuffer.data());
  // A length below 4 has no room for the message id, and the payload range below would end before
  // it starts.
  if (f.length < 4) throw std::runtime_error("client sent a frame length below 4");
  f.msgId = XNetFrame::ReadBE32(mBuffer.data() + 4);
  f.payload.assign(mBuffer.begin() + 8, mBuffer.begin() + 4 + f.length);
  // Only this frame is removed; bytes of the next one, which may have come in the same read, stay
  // for the next call.
  mBuffer.erase(mBuffer.begin(), mBuffer.begin() + 4 + f.length);
  return f;
}

struct LoopbackTcpServer::Impl {
  // Declared first so that it is destroyed last: the acceptor and the peer socket both depend on
  // it.
  asio::io_context io;
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::shared_ptr<tcp::socket> peer;
  std::array<uint8_t, 4096> buffer{};
  std::mutex mutex;
  std::condition_variable cv;
  int accepted = 0;
  FrameInbox* inbox = nullptr;
  std::thread thread;

  // Each accept starts the next one, so a client can reconnect. The newest connection becomes the
  // peer, and an accept error ends the chain.
  void Accept() {
    acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      if (ec) return;
      auto s = std::make_shared<tcp::socket>(std::move(socket));
      {
        std::lock_guard lock(mutex);
        peer = s;
        ++accepted;
      }
      cv.notify_all();
      Read(s);
      Accept();
    });
  }
  // The handler holds the socket, which keeps it alive while a read is pending even after it stops
  // being the current peer. An error, including a close, ends the loop without clearing the peer.
  void Read(std::shared_ptr<tcp::socket> s) {
    s->async_read_some(asio::buffer(buffer), [this, s](boost::system::error_code ec, size_t n) {
      if (ec) return;
      inbox->Append(buffer.data(), n);
      Read(s);
    });
  }
};

LoopbackTcpServer::LoopbackTcpServer() : mImpl(std::make_unique<Impl>()) {
  // The inbox pointer and the first accept must be in place before the thread starts: the read
  // handler uses the pointer, and run() returns at once when it has no work.
  mImpl->inbox = &mInbox;
  mPort = mImpl->acceptor.local_endpoint().port();
  mImpl->Accept();
  mImpl->thread = std::thread([this] { mImpl->io.run(); });
}

LoopbackTcpServer::~LoopbackTcpServer() {
  // The thread must be joined before the members go, since its handlers use both the Impl and the
  // inbox.
  mImpl->io.stop();
  mImpl->thread.join();
}

bool LoopbackTcpServer::WaitForPeer(std::chrono::milliseconds wait) {
  std::unique_lock lock(mImpl->mutex);
  // A client that disconnects by itself still counts as the peer; after ClosePeer this waits for a
  // new connection.
  return mImpl->cv.wait_for(lock, wait, [&] { return mImpl->peer != nullptr; });
}

int LoopbackTcpServer::PeersAccepted() {
  std::lock_guard lock(mImpl->mutex);
  return mImpl->accepted;
}

// Returns before anything is written. The peer is looked up when the posted handler runs, and
// without one the bytes are dropped. The shared pointer keeps them alive until the write
// completes, because an Asio buffer does not own its memory.
void LoopbackTcpServer::Send(Bytes bytes) {
  asio::post(mImpl->io, [this, bytes = std::make_shared<Bytes>(std::move(bytes))] {
    std::shared_ptr<tcp::socket> s;
    {
      std::lock_guard lock(mImpl->mutex);
      s = mImpl->peer;
    }
    if (s) asio::async_write(*s, asio::buffer(*bytes), [bytes, s](boost::system::error_code, size_t) {});
  });
}

// Blocks until the io thread has closed the socket, which also makes the captured reference to the
// promise valid. Calling it from the io thread would deadlock.
void LoopbackTcpServer::ClosePeer() {
  std::promise<void> done;
  asio::post(mImpl->io, [this, &done] {
    std::shared_ptr<tcp::socket> s;
    {
      std::lock_guard lock(mImpl->mutex);
      // Taking the peer out here makes later sends do nothing until another client connects.
      s.swap(mImpl->peer);
    }
    if (s) {
      boost::system::error_code ec;
      s->close(ec);
    }
    done.set_value();
  });
  done.get_future().wait();
}

StalledListener::StalledListener() {
  mListen = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(mListen, 0) != 0)
    throw std::runtime_error("stalled listener");
  // The bind used port 0, so the port the kernel chose is read back; the filler connects below use
  // the same address.
  socklen_t len = sizeof addr;
  ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
  mPort = ntohs(addr.sin_port);
  // Fill the accept queue; later connects get no answer to their SYN.
  for (int i = 0; i < 3; ++i) {
    // Non-blocking, so a connect that gets no answer cannot hang the constructor.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // The fillers stay open until destruction, which keeps their places in the queue taken.
    mFillers.push_back(fd);
  }
  std::this_thread::sleep_for(20ms);
}

StalledListener::~StalledListener() {
  for (int fd : mFillers) ::close(fd);
  ::close(mListen);
}

uint16_t ClosedPort() {
  asio::io_context io;
  tcp::acceptor a(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();  // closed when `a` goes
}

void Recorder::OnTcpNotify(int32_t netRet, std::span<const uint8_t> payload) {
  // The span is copied so that the recorded call does not depend on the caller's memory.
  calls.push_back({netRet, Bytes(payload.begin(), payload.end()), false});
  // The hook sees the call already recorded; its reference holds only until another call is added.
  if (hook) hook(calls.back());
}

void Recorder::OnTcpNotify(int32_t netRet, const std::shared_ptr<XNetStreamReader>& record) {
  auto rest = record->Unread();
  calls.push_back({netRet, Bytes(rest.begin(), rest.end()), true});
  if (hook) hook(calls.back());
}

std::vector<int32_t> Recorder::Codes() const {
  std::vector<int32_t> out;
  for (const auto& c : calls) out.push_back(c.code);
  return out;
}

bool PumpUntil(XNetSocket& socket, const std::function<bool()>& done, std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    socket.OnNetworkUpdate();
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  // One last update and check after the deadline, so even a zero wait pumps the socket once.
  socket.OnNetworkUpdate();
  return done();
}

void PumpFor(XNetSocket& socket, std::chrono::milliseconds wait) {
  // The predicate never holds, so the whole wait is used and the false result is ignored.
  PumpUntil(socket, [] { return false; }, wait);
}

}  // namespace nettest

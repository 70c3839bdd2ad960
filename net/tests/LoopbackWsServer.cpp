// The Beast WebSocket side of the loopback fixtures (slow to compile: kept apart).
#include <utility>  // before Asio: Boost 1.74 under C++20 needs std::exchange declared
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <future>
#include <thread>

#include "LoopbackServer.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

namespace nettest {

struct LoopbackWsServer::Impl {
  using Ws = websocket::stream<tcp::socket>;
  asio::io_context io;
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  bool silent = false;
  std::vector<std::shared_ptr<tcp::socket>> silentPeers;
  std::shared_ptr<Ws> peer;
  beast::flat_buffer buffer;
  struct Out {
    bool binary;
    Bytes bytes;
  };
  std::deque<Out> writes;
  bool writing = false;
  std::mutex mutex;
  std::condition_variable cv;
  bool peerOpen = false;
  FrameInbox* inbox = nullptr;
  std::thread thread;

  void Accept() {
    acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      if (ec) return;
      if (silent) {
        silentPeers.push_back(std::make_shared<tcp::socket>(std::move(socket)));
      } else {
        auto ws = std::make_shared<Ws>(std::move(socket));
        ws->async_accept([this, ws](boost::system::error_code ec) {
          if (ec) return;
          ws->binary(true);
          peer = ws;
          writes.clear();
          writing = false;
          {
            std::lock_guard lock(mutex);
            peerOpen = true;
          }
          cv.notify_all();
          Read(ws);
        });
      }
      Accept();
    });
  }
  void Read(std::shared_ptr<Ws> ws) {
    ws->async_read(buffer, [this, ws](boost::system::error_code ec, size_t) {
      if (ec) return;
      auto data = buffer.data();
      if (ws->got_binary()) inbox->Append(static_cast<const uint8_t*>(data.data()), data.size());
      buffer.consume(buffer.size());
      Read(ws);
    });
  }
  void WriteNext() {
    if (!peer || writes.empty()) return;
    writing = true;
    peer->binary(writes.front().binary);
    peer->async_write(asio::buffer(writes.front().bytes), [this, ws = peer](boost::system::error_code, size_t) {
      writes.pop_front();
      writing = false;
      WriteNext();
    });
  }
  void Queue(bool binary, Bytes bytes) {
    asio::post(io, [this, binary, b = std::move(bytes)]() mutable {
      writes.push_back({binary, std::move(b)});
      if (!writing) WriteNext();
    });
  }
};

LoopbackWsServer::LoopbackWsServer(bool silent) : mImpl(std::make_unique<Impl>()) {
  mImpl->silent = silent;
  mImpl->inbox = &mInbox;
  mPort = mImpl->acceptor.local_endpoint().port();
  mImpl->Accept();
  mImpl->thread = std::thread([this] { mImpl->io.run(); });
}

LoopbackWsServer::~LoopbackWsServer() {
  mImpl->io.stop();
  mImpl->thread.join();
}

bool LoopbackWsServer::WaitForPeer(std::chrono::milliseconds wait) {
  std::unique_lock lock(mImpl->mutex);
  return mImpl->cv.wait_for(lock, wait, [&] { return mImpl->peerOpen; });
}

void LoopbackWsServer::SendBinary(Bytes bytes) { mImpl->Queue(true, std::move(bytes)); }

void LoopbackWsServer::SendText(std::string text) { mImpl->Queue(false, Bytes(text.begin(), text.end())); }

void LoopbackWsServer::ClosePeer() {
  std::promise<void> done;
  asio::post(mImpl->io, [this, &done] {
    if (auto ws = mImpl->peer) {
      ws->async_close(websocket::close_code::normal, [ws](boost::system::error_code) {});
    }
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace nettest

// The Beast WebSocket side of the loopback fixtures, plain and TLS (slow to compile: kept apart).
#include <utility>  // before Asio: Boost 1.74 under C++20 needs std::exchange declared
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <future>
#include <thread>

#include "LoopbackServer.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

namespace nettest {

// Hides the stream type, so the server class drives plain and TLS peers through the same calls.
// The io_context, which the sockets need, outlives the derived class's members because base
// members are destroyed after them.
struct LoopbackWsServer::Impl {
  virtual ~Impl() = default;
  virtual void Start() = 0;
  virtual void Queue(bool binary, Bytes bytes) = 0;
  virtual void Close() = 0;

  asio::io_context io;
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::mutex mutex;
  std::condition_variable cv;
  // Set by the first completed upgrade and not reset afterwards, so waiting for a peer succeeds at
  // once from then on, even after a close.
  bool peerOpen = false;
  FrameInbox* inbox = nullptr;
  std::thread thread;

  void MarkOpen() {
    {
      std::lock_guard lock(mutex);
      peerOpen = true;
    }
    cv.notify_all();
  }
};

namespace {

// One WebSocket peer at a time over the given stream type; `silent` never answers the upgrade.
template <class Ws>
struct Core final : LoopbackWsServer::Impl {
  // In a plain stream the layer under the WebSocket is the TCP socket itself; anything else here
  // is the TLS stream.
  static constexpr bool kTls = !std::is_same_v<typename Ws::next_layer_type, tcp::socket>;
  bool silent = false;
  std::unique_ptr<asio::ssl::context> tls;
  // Holds the unanswered connections open: destroying a socket would close it, and the client
  // would see a disconnect instead of silence.
  std::vector<std::shared_ptr<tcp::socket>> silentPeers;
  std::shared_ptr<Ws> peer;
  beast::flat_buffer buffer;
  struct Out {
    bool binary;
    Bytes bytes;
  };
  std::deque<Out> writes;
  bool writing = false;

  void Start() override { Accept(); }

  std::shared_ptr<Ws> MakeWs(tcp::socket socket) {
    // The two stream types take different constructor arguments, so the branch that does not fit
    // must be discarded at compile time.
    if constexpr (kTls) return std::make_shared<Ws>(std::move(socket), *tls);
    else return std::make_shared<Ws>(std::move(socket));
  }

  void Accept() {
    acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      if (ec) return;
      if (silent) {
        silentPeers.push_back(std::make_shared<tcp::socket>(std::move(socket)));
      } else {
        auto ws = MakeWs(std::move(socket));
        if constexpr (kTls) {
          // TLS has to be established before the WebSocket upgrade can be read. If the handshake
          // fails, the last reference to the stream goes with the handler and the connection
          // closes.
          ws->next_layer().async_handshake(asio::ssl::stream_base::server, [this, ws](boost::system::error_code ec) {
            if (!ec) Upgrade(ws);
          });
        } else {
          Upgrade(ws);
        }
      }
      // The next accept does not wait for the handshake or upgrade of this connection.
      Accept();
    });
  }
  void Upgrade(std::shared_ptr<Ws> ws) {
    ws->async_accept([this, ws](boost::system::error_code ec) {
      if (ec) return;
      ws->binary(true);
      peer = ws;
      // Messages queued while there was no peer are discarded here, so a test has to wait for the
      // peer before it sends.
      writes.clear();
      writing = false;
      // Comes after the peer is stored, so a send made once the wait returns finds it.
      MarkOpen();
      Read(ws);
    });
  }
  void Read(std::shared_ptr<Ws> ws) {
    ws->async_read(buffer, [this, ws](boost::system::error_code ec, size_t) {
      if (ec) return;
      auto data = buffer.data();
      // Only binary messages reach the inbox; text messages are read and dropped.
      if (ws->got_binary()) inbox->Append(static_cast<const uint8_t*>(data.data()), data.size());
      // Beast appends each message to the buffer, so without this the next read would deliver the
      // old bytes again.
      buffer.consume(buffer.size());
      Read(ws);
    });
  }
  // Sends one message at a time, since Beast allows a single pending write per stream. The front
  // entry stays in the queue until its write completes because the buffer points into it; adding
  // to the back of a deque does not move it.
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
  // The queue is touched only on the io thread, so it needs no lock, and messages leave in the
  // order they were posted. While a write is pending, its completion handler picks up the new
  // entry.
  void Queue(bool binary, Bytes bytes) override {
    asio::post(io, [this, binary, b = std::move(bytes)]() mutable {
      writes.push_back({binary, std::move(b)});
      if (!writing) WriteNext();
    });
  }
  // Returns once the close handshake has been started, not when the client has answered it. Must
  // not be called from the io thread, which would then wait for itself.
  void Close() override {
    std::promise<void> done;
    asio::post(io, [this, &done] {
      if (auto ws = peer) ws->async_close(websocket::close_code::normal, [ws](boost::system::error_code) {});
      done.set_value();
    });
    done.get_future().wait();
  }
};

using PlainCore = Core<websocket::stream<tcp::socket>>;
using TlsCore = Core<websocket::stream<asio::ssl::stream<tcp::socket>>>;

}  // namespace

LoopbackWsServer::LoopbackWsServer(bool silent) {
  // The concrete type is kept until its own fields are set; after the move only the base interface
  // can be reached. In silent mode no upgrade completes, so waiting for a peer times out.
  auto core = std::make_unique<PlainCore>();
  core->silent = silent;
  mImpl = std::move(core);
  mImpl->inbox = &mInbox;
  mPort = mImpl->acceptor.local_endpoint().port();
  mImpl->Start();
  mImpl->thread = std::thread([this] { mImpl->io.run(); });
}

LoopbackWsServer::LoopbackWsServer(const TlsIdentity& identity) {
  auto core = std::make_unique<TlsCore>();
  // The context must be filled before Start, as each accepted connection builds its stream from
  // it. A PEM that cannot be loaded throws here, before the thread exists.
  core->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
  core->tls->use_certificate_chain(asio::buffer(identity.certPem));
  core->tls->use_private_key(asio::buffer(identity.keyPem), asio::ssl::context::pem);
  mImpl = std::move(core);
  mImpl->inbox = &mInbox;
  mPort = mImpl->acceptor.local_endpoint().port();
  mImpl->Start();
  mImpl->thread = std::thread([this] { mImpl->io.run(); });
}

LoopbackWsServer::~LoopbackWsServer() {
  // Pending handlers are abandoned, not completed; the join then ensures that none is still using
  // the core or the inbox when they are destroyed.
  mImpl->io.stop();
  mImpl->thread.join();
}

bool LoopbackWsServer::WaitForPeer(std::chrono::milliseconds wait) {
  std::unique_lock lock(mImpl->mutex);
  return mImpl->cv.wait_for(lock, wait, [&] { return mImpl->peerOpen; });
}

void LoopbackWsServer::SendBinary(Bytes bytes) { mImpl->Queue(true, std::move(bytes)); }

void LoopbackWsServer::SendText(std::string text) { mImpl->Queue(false, Bytes(text.begin(), text.end())); }

void LoopbackWsServer::ClosePeer() { mImpl->Close(); }

}  // namespace nettest

// Beast WebSocket client. This translation unit is slow to compile: keep all Beast code here.
#include "net/XWebSocketClient.h"

#include <utility>  // before Asio: Boost 1.74 under C++20 needs std::exchange declared
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <charconv>
#include <stdexcept>

#include "net/XNetIo.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using boost::system::error_code;

// Swaps the whole queue out under the lock, so the caller can run the events without holding it
// and the network side can keep adding new ones.
std::deque<XWebSocketClient::Event> XWebSocketClient::TakeEvents() {
  std::deque<Event> out;
  std::lock_guard lock(mEventLock);
  out.swap(mEvents);
  return out;
}

void XWebSocketClient::Raise(Event event) {
  // Records the state at the moment of raising. By the time the event is taken, the client may
  // have moved on, for example from Open to Closed.
  event.state = StateNow();
  std::lock_guard lock(mEventLock);
  mEvents.push_back(std::move(event));
}

// Splits a URL into scheme, host, port and target, and throws invalid_argument for anything it
// does not accept. For example, the scheme "WSS" followed by "host:8443/a?b" gives secure, host
// "host", port "8443" and target "/a?b".
XWebSocketUrl XWebSocketUrl::Parse(const std::string& url) {
  auto fail = [&] { return std::invalid_argument("invalid WebSocket url: " + url); };
  auto sep = url.find("://");
  if (sep == std::string::npos) throw fail();
  std::string scheme = url.substr(0, sep);
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  XWebSocketUrl out;
  if (scheme == "wss") {
    out.secure = true;
  } else if (scheme != "ws") {
    throw fail();
  }
  std::string rest = url.substr(sep + 3);
  auto slash = rest.find_first_of("/?");
  out.target = slash == std::string::npos ? "/" : rest.substr(slash);
  // A query directly after the host still needs a path: "?x=1" becomes "/?x=1".
  if (!out.target.empty() && out.target[0] == '?') out.target = "/" + out.target;
  std::string authority = rest.substr(0, slash);
  // User information before the host is refused. The test covers only the authority, so an "@" in
  // the path is accepted.
  if (authority.find('@') != std::string::npos) throw fail();
  std::string port;
  if (!authority.empty() && authority[0] == '[') {  // [IPv6]:port
    auto close = authority.find(']');
    if (close == std::string::npos) throw fail();
    out.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') throw fail();
      port = authority.substr(close + 2);
    }
  } else {
    // The last colon separates the port. A trailing colon with nothing after it leaves the port
    // empty, and the default is used.
    auto colon = authority.rfind(':');
    out.host = authority.substr(0, colon);
    if (colon != std::string::npos) port = authority.substr(colon + 1);
  }
  // Host and target go into the upgrade request: nothing that could end a header line or
  // smuggle a second field may pass.
  if (out.host.empty()) throw fail();
  for (char c : out.host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == ':' || c == '%';
    if (!ok) throw fail();
  }
  // An IPv6 address needs brackets. Without them the split at the last colon is ambiguous:
  // "::1:80" could be an address with a port or an address alone.
  if (out.host.find(':') != std::string::npos && authority[0] != '[') throw fail();
  for (char c : out.target) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and would
    // be refused as control characters.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) throw fail();
  }
  if (port.empty()) {
    out.port = out.secure ? "443" : "80";
  } else {
    int value = 0;
    auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The whole text must be a number from 1 to 65535. "80x" stops before the end and "70000" is
    // out of range, so both are refused.
    if (ec != std::errc() || p != port.data() + port.size() || value <= 0 || value > 65535) throw fail();
    out.port = port;
  }
  return out;
}

namespace {

// Peer and host-name verification always on, TLS 1.2 or later, the system's trusted roots.
std::unique_ptr<asio::ssl::context> NewTlsContext() {
  auto c = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
  c->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                 asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
  c->set_default_verify_paths();
  c->set_verify_mode(asio::ssl::verify_peer);
  return c;
}

// One connection, written once for plain and TLS streams. Its steps run as handlers on the shared
// network context: resolve, connect, TLS handshake if needed, upgrade, then a continuous read.
// Each handler holds a reference to the session, so it lives until its last operation ends. The
// write queue and the flags have no lock, so they are touched only inside those handlers, which
// must not run two at a time.
template <class WsStream>
class Session final : public XWebSocketClient, public std::enable_shared_from_this<Session<WsStream>> {
  static constexpr bool kTls = !std::is_same_v<typename WsStream::next_layer_type, beast::tcp_stream>;

 public:
  Session(XWebSocketUrl url, uint64_t readMessageMax) requires(!kTls)
      : mUrl(std::move(url)), mReadMessageMax(readMessageMax), mResolver(XNetIo::Context()), mWs(XNetIo::Context()) {}
  Session(XWebSocketUrl url, uint64_t readMessageMax, std::unique_ptr<asio::ssl::context> tls) requires(kTls)
      : mUrl(std::move(url)),
        mReadMessageMax(readMessageMax),
        mTls(std::move(tls)),
        mResolver(XNetIo::Context()),
        mWs(XNetIo::Context(), *mTls) {}

  // Separate from construction because shared_from_this works only once a shared_ptr owns the
  // session.
  void ConnectAsync() override {
    asio::post(XNetIo::Context(), [self = this->shared_from_this()] { self->Resolve(); });
  }
  void SendAsync(std::vector<uint8_t> message) override {
    asio::post(XNetIo::Context(), [self = this->shared_from_this(), m = std::move(message)]() mutable {
      // Checked in the handler, since the state may have changed after the caller's own check. A
      // message arriving after a close request is dropped without an event.
      if (self->mState != ReadyState::Open || self->mCloseRequested) return;
      self->mWrites.push_back(std::move(m));
      if (!self->mWriting) self->WriteNext();
    });
  }
  void CloseAsync() override {
    asio::post(XNetIo::Context(), [self = this->shared_from_this()] { self->Close(); });
  }
  ReadyState GetState() const override { return mState; }

 protected:
  ReadyState StateNow() const override { return mState; }

 private:
  // The common end for failures and for closes after the open. It raises an Error event if there
  // is text, then one Close event, and closes the socket. The check on Closed makes later calls do
  // nothing, so Close is raised at most once.
  void Fail(const std::string& text, bool overLimit = false) {
    if (mState == ReadyState::Closed) return;
    if (!text.empty()) {
      Event error{Event::Kind::Error, false, {}, text};
      error.overLimit = overLimit;
      Raise(std::move(error));
    }
    // Set before raising, so that the Close event carries the state Closed.
    mState = ReadyState::Closed;
    Raise({Event::Kind::Close, false, {}, {}});
    error_code ignored;
    beast::get_lowest_layer(mWs).socket().close(ignored);
  }

  void Resolve() {
    if (mCloseRequested) return;
    mResolver.async_resolve(mUrl.host, mUrl.port,
                            [self = this->shared_from_this()](const error_code& ec, tcp::resolver::results_type results) {
                              if (ec) return self->Fail(ec.message());
                              self->Connect(results);
                            });
  }

  void Connect(const tcp::resolver::results_type& results) {
    // Cancelling the resolver can come too late if its handler is already queued, so the request
    // is checked again before a socket is opened.
    if (mCloseRequested) return;
    beast::get_lowest_layer(mWs).async_connect(
        results, [self = this->shared_from_this()](const error_code& ec, const tcp::endpoint&) {
          if (ec) return self->Fail(ec.message());
          if (self->mCloseRequested) return self->Fail({});
          self->SecureThenUpgrade();
        });
  }

  void SecureThenUpgrade() {
    if constexpr (!kTls) {
      Upgrade();
    } else {
      auto& tls = mWs.next_layer();
      // Sends the host name in the TLS handshake so that a server with several certificates can
      // choose the right one. This and the verification callback must be set before the handshake
      // starts.
      if (!SSL_set_tlsext_host_name(tls.native_handle(), mUrl.host.c_str())) return Fail("TLS server name not set");
      tls.set_verify_callback(asio::ssl::host_name_verification(mUrl.host));
      tls.async_handshake(asio::ssl::stream_base::client, [self = this->shared_from_this()](const error_code& ec) {
        if (ec) return self->Fail(ec.message());
        if (self->mCloseRequested) return self->Fail({});
        self->Upgrade();
      });
    }
  }

  void Upgrade() {
    mWs.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    mWs.read_message_max(mReadMessageMax);
    // The Host header names the port only when it is not the scheme's default. Host "::1" with
    // port 8080 gives "[::1]:8080", and a plain host on port 80 without TLS is sent bare.
    const bool defaultPort = mUrl.port == (mUrl.secure ? "443" : "80");
    std::string host = mUrl.host.find(':') != std::string::npos ? "[" + mUrl.host + "]" : mUrl.host;
    if (!defaultPort) host += ":" + mUrl.port;
    mWs.async_handshake(host, mUrl.target, [self = this->shared_from_this()](const error_code& ec) {
      if (ec) return self->Fail(ec.message());
      if (self->mCloseRequested) return self->Fail({});
      self->mWs.binary(true);
      // The state must be Open before the event is raised, because the event records it and the
      // receiver treats any other value as a failed connect.
      self->mState = ReadyState::Open;
      self->Raise({Event::Kind::Open, false, {}, {}});
      self->Read();
    });
  }

  void Read() {
    mWs.async_read(mReadBuffer, [self = this->shared_from_this()](const error_code& ec, size_t) {
      if (ec) {
        // A message past the read limit is no quiet close: it is told as such.
        if (ec == websocket::error::message_too_big)
          return self->Fail("message longer than " + std::to_string(self->mReadMessageMax) + " bytes", true);
        // Expected endings pass an empty text, so that only a Close event is raised and nothing is
        // logged as an error.
        const bool quiet = ec == websocket::error::closed || ec == asio::error::operation_aborted || self->mCloseRequested;
        return self->Fail(quiet ? std::string() : ec.message());
      }
      auto data = self->mReadBuffer.data();
      const auto* p = static_cast<const uint8_t*>(data.data());
      // The bytes are copied out before the buffer is consumed, and the next read starts only
      // after that, so one buffer serves all messages.
      Event e{Event::Kind::Message, self->mWs.got_binary(), std::vector<uint8_t>(p, p + data.size()), {}};
      self->mReadBuffer.consume(self->mReadBuffer.size());
      self->Raise(std::move(e));
      self->Read();
    });
  }

  // Beast allows one write at a time on a stream, so the rest wait in the queue and each
  // completion starts the next. A close requested meanwhile waits until the queue is empty.
  void WriteNext() {
    mWriting = true;
    mWs.async_write(asio::buffer(mWrites.front()), [self = this->shared_from_this()](const error_code& ec, size_t) {
      self->mWrites.pop_front();
      self->mWriting = false;
      if (ec) return self->Fail(ec.message());
      if (!self->mWrites.empty()) return self->WriteNext();
      if (self->mCloseRequested) self->Close();
    });
  }

  // A close handshake when open (after any write in flight), else the socket is closed at once.
  void Close() {
    mCloseRequested = true;
    if (mState == ReadyState::Open) {
      if (mWriting) return;  // resumed by the write completion
      // The pending read then ends with an error, and Fail moves the state to Closed and raises
      // the Close event.
      mState = ReadyState::Closing;
      mWs.async_close(websocket::close_code::normal, [self = this->shared_from_this()](const error_code&) {
        error_code ignored;
        beast::get_lowest_layer(self->mWs).socket().close(ignored);
      });
    } else if (mState == ReadyState::Connecting) {
      // No event is raised on this path. Handlers still pending find the state Closed, so their
      // calls to Fail do nothing.
      mState = ReadyState::Closed;
      mResolver.cancel();
      error_code ignored;
      beast::get_lowest_layer(mWs).socket().close(ignored);
    }
  }

  XWebSocketUrl mUrl;
  uint64_t mReadMessageMax;
  std::unique_ptr<asio::ssl::context> mTls;  // outlives the stream that uses it
  tcp::resolver mResolver;
  WsStream mWs;
  beast::flat_buffer mReadBuffer;
  // The front message is the buffer of the write in flight, so it is removed only on completion.
  // Adding to the back of a deque leaves references to its elements valid.
  std::deque<std::vector<uint8_t>> mWrites;
  bool mWriting = false;
  bool mCloseRequested = false;
  // Atomic because GetState may be called from another thread while the handlers change it.
  std::atomic<ReadyState> mState{ReadyState::Connecting};
};

using PlainWs = websocket::stream<beast::tcp_stream>;
using TlsWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

// Throws if the URL is not accepted. No network work starts until ConnectAsync is called on the
// result.
std::shared_ptr<XWebSocketClient> XWebSocketClient::Create(const std::string& url, uint64_t readMessageMax) {
  XWebSocketUrl parsed = XWebSocketUrl::Parse(url);
  if (parsed.secure) return std::make_shared<Session<TlsWs>>(std::move(parsed), readMessageMax, NewTlsContext());
  return std::make_shared<Session<PlainWs>>(std::move(parsed), readMessageMax);
}

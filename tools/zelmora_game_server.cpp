// zelmora-game-server: a local game server for the demo and the tests. It speaks the server
// frame over TCP on 127.0.0.1: each new client gets an accept frame carrying the send key, and
// every script message it sends is deciphered under that key (raised by one per frame, as the
// client raises it) and answered with a script message "echo:" followed by the plain payload.
#include <utility>  // before Asio: Boost 1.74 under C++20 needs std::exchange declared
#include <array>
#include <boost/asio.hpp>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/XCrypt.h"
#include "net/XNetFrame.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Runs everything on one thread inside io.run(), so no state needs a lock. main accepts a socket
// and starts a Peer, which sends the accept frame and then keeps reading. Received bytes go
// through the frame cutter, which calls back into the Peer, and the replies pass through a write
// queue. No list of peers is kept: each one lives as long as an unfinished read or write holds a
// reference to it.
constexpr const char* kUsage =
    "usage: zelmora-game-server [--port N] [--key K] [--once]\n"
    "\n"
    "Listens on 127.0.0.1 (port 0: any free port) and prints \"listening on 127.0.0.1:PORT\".\n"
    "  --key K   send key of the accept frame (default 305419896; 0 keeps payloads plain)\n"
    "  --once    exit when the first client has gone\n";

std::vector<uint8_t> Frame(uint32_t msgId, std::span<const uint8_t> payload) {
  std::vector<uint8_t> out(XNetConst::XNET_HEAD_SIZE + payload.size());
  // Both head fields are big-endian. The length counts the payload plus XNET_LENGTH_SIZE, not the
  // whole frame.
  XNetFrame::WriteBE32(out.data(), static_cast<uint32_t>(payload.size() + XNetConst::XNET_LENGTH_SIZE));
  XNetFrame::WriteBE32(out.data() + XNetConst::XNET_LENGTH_SIZE, msgId);
  std::copy(payload.begin(), payload.end(), out.begin() + XNetConst::XNET_HEAD_SIZE);
  return out;
}

// Sink is a private base, so only Peer's own code can pass itself to the cutter.
class Peer : public std::enable_shared_from_this<Peer>, XNetFrameCutter::Sink {
 public:
  Peer(tcp::socket socket, uint32_t key, std::function<void()> gone)
      : mSocket(std::move(socket)), mKey(key), mGone(std::move(gone)) {}
  // Runs when the last pending handler lets go of the peer, which makes it the one place where a
  // client's departure is reported.
  ~Peer() override {
    if (mGone) mGone();
  }

  // Cannot be part of the constructor: Send and Read call shared_from_this, which needs a
  // shared_ptr that already owns the object. The accept frame is queued before the first read, so
  // it goes out ahead of any reply.
  void Start() {
    std::array<uint8_t, 4> key{};
    XNetFrame::WriteBE32(key.data(), mKey);
    Send(Frame(XNetConst::GNP_MSG_ACCEPT, key));
    Read();
  }

 private:
  void OnAcceptKey(uint32_t) override {}  // clients send none
  void OnScriptMessage(std::span<const uint8_t> payload) override {
    // The payload is read-only and deciphering works in place, hence the copy.
    std::vector<uint8_t> plain(payload.begin(), payload.end());
    // With key 7 the first message is deciphered under 7 and the next under 8. A key of 0 means
    // plain payloads and is not raised, or the second message would be deciphered.
    if (mKey != 0) {
      XCrypt::XDecrypt(mKey, plain);
      ++mKey;
    }
    std::printf("message: %.*s\n", static_cast<int>(plain.size()), reinterpret_cast<const char*>(plain.data()));
    std::fflush(stdout);
    std::vector<uint8_t> reply{'e', 'c', 'h', 'o', ':'};
    reply.insert(reply.end(), plain.begin(), plain.end());
    // Only collected here, since this runs inside the cutter's Append. Read sends the replies once
    // Append has returned.
    mPending.push_back(Frame(XNetConst::GNP_MSG_PROTOBUF, reply));
  }

  void Read() {
    // The captured self keeps the peer and its buffer alive until the read finishes. Returning
    // without another Read drops that reference, which is how a closed connection ends the peer.
    mSocket.async_read_some(asio::buffer(mBuffer), [self = shared_from_this()](boost::system::error_code ec, size_t n) {
      if (ec) return;
      if (auto failure = self->mCutter.Append(std::span<const uint8_t>(self->mBuffer.data(), n), *self)) {
        std::printf("bad frame: %s\n", failure->c_str());
        return;  // the connection goes with the last reference
      }
      for (auto& frame : self->mPending) self->Send(std::move(frame));
      self->mPending.clear();
      self->Read();
    });
  }
  void Send(std::vector<uint8_t> frame) {
    mWrites.push_back(std::move(frame));
    // A size of 1 means that nothing was being written. Otherwise the running write picks this
    // frame up when it is done, because Asio does not allow two async_write calls on one socket to
    // overlap.
    if (mWrites.size() == 1) WriteNext();
  }
  void WriteNext() {
    asio::async_write(mSocket, asio::buffer(mWrites.front()), [self = shared_from_this()](boost::system::error_code ec, size_t) {
      // The frame stays in the queue until its write is over, since Asio does not copy the buffer.
      // Adding to the end of a deque leaves its front element in place.
      self->mWrites.pop_front();
      if (!ec && !self->mWrites.empty()) self->WriteNext();
    });
  }

  tcp::socket mSocket;
  uint32_t mKey;
  std::function<void()> mGone;
  XNetFrameCutter mCutter{1u << 20};
  std::array<uint8_t, 10240> mBuffer{};
  std::vector<std::vector<uint8_t>> mPending;
  std::deque<std::vector<uint8_t>> mWrites;
};

// The whole text must be decimal digits that fit 32 bits: "80x", "-1" and an empty text all fail.
bool ParseNumber(std::string_view text, uint32_t& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t port = 0;
  // The usage text gives this default in decimal, so the two have to change together.
  uint32_t key = 0x12345678;
  bool once = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--once") {
      once = true;
    } else if ((a == "--port" || a == "--key") && i + 1 < argc) {
      uint32_t& target = a == "--port" ? port : key;
      // The port is held in 32 bits so that 70000 is refused here and not cut down to 4464 by the
      // later cast.
      if (!ParseNumber(argv[++i], target) || (a == "--port" && port > 65535)) {
        std::fprintf(stderr, "bad value for %s\n%s", argv[i - 1], kUsage);
        return 2;
      }
    } else {
      std::fprintf(stderr, "unknown option %s\n%s", argv[i], kUsage);
      return 2;
    }
  }
  try {
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)));
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](boost::system::error_code, int) { io.stop(); });
    // Asks the acceptor for the port, because with port 0 the system chose it. The flush lets a
    // program that reads this line through a pipe see it at once.
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(acceptor.local_endpoint().port()));
    std::fflush(stdout);
    // A std::function, so that the handler can call it again for the next client. The handlers
    // refer to it, so it must outlive io.run().
    std::function<void()> accept = [&] {
      acceptor.async_accept([&](boost::system::error_code ec, tcp::socket socket) {
        if (ec) return;
        // Small frames go out at once and do not wait to be joined with later data.
        socket.set_option(tcp::no_delay(true));
        auto gone = [&io, once] {
          std::printf("client gone\n");
          std::fflush(stdout);
          // The pending signal wait would keep io.run() going after the last client, so it has to
          // be stopped explicitly.
          if (once) io.stop();
        };
        // The temporary pointer ends with this statement. From then on the handlers begun by Start
        // own the peer.
        std::make_shared<Peer>(std::move(socket), key, gone)->Start();
        if (!once) accept();
      });
    };
    accept();
    io.run();
  } catch (const std::exception& e) {
    // Reached, for example, when the port is already in use.
    std::fprintf(stderr, "zelmora-game-server: %s\n", e.what());
    return 1;
  }
  return 0;
}

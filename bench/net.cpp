// Server connections over loopback: round trips per second and payload throughput for one TCP
// connection, and the cost of cutting frames out of a large buffer (against a plain copy of the
// same bytes as the floor).
#include <utility>  // before Asio: Boost 1.74 under C++20 needs std::exchange declared
#include <benchmark/benchmark.h>

#include <array>
#include <boost/asio.hpp>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "net/XNetFrame.h"
#include "net/XTcpSocket.h"

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Sends every received byte straight back: each frame the client sends returns as a message.
class EchoServer {
 public:
  EchoServer() {
    Accept();
    mThread = std::thread([this] { mIo.run(); });
  }
  ~EchoServer() {
    mIo.stop();
    mThread.join();
  }
  uint16_t Port() const { return mAcceptor.local_endpoint().port(); }

 private:
  struct Peer : std::enable_shared_from_this<Peer> {
    explicit Peer(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    std::array<uint8_t, 65536> buffer{};
    void Read() {
      socket.async_read_some(asio::buffer(buffer), [self = shared_from_this()](boost::system::error_code ec, size_t n) {
        if (ec) return;
        asio::async_write(self->socket, asio::buffer(self->buffer.data(), n),
                          [self](boost::system::error_code ec, size_t) {
                            if (!ec) self->Read();
                          });
      });
    }
  };
  void Accept() {
    mAcceptor.async_accept([this](boost::system::error_code ec, tcp::socket s) {
      if (ec) return;
      s.set_option(tcp::no_delay(true));
      std::make_shared<Peer>(std::move(s))->Read();
      Accept();
    });
  }
  asio::io_context mIo;
  tcp::acceptor mAcceptor{mIo, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::thread mThread;
};

struct Counter : XNetBinding {
  size_t messages = 0;
  size_t bytes = 0;
  int lastCode = 0;
  void OnTcpNotify(int32_t netRet, std::span<const uint8_t> payload) override {
    lastCode = netRet;
    ++messages;
    bytes += payload.size();
  }
  void OnTcpNotify(int32_t netRet, const std::shared_ptr<XNetStreamReader>&) override { lastCode = netRet; }
};

// Steps frames until the client has seen `count` messages; false on a lost connection.
bool PumpTo(XTcpClient& client, Counter& counter, size_t count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (counter.messages < count) {
    client.OnNetworkUpdate();
    if (counter.lastCode < 0 || std::chrono::steady_clock::now() > end) return false;
  }
  return true;
}

void BM_TcpRoundTrip(benchmark::State& state) {
  const size_t payloadSize = static_cast<size_t>(state.range(0));
  EchoServer server;
  auto client = std::make_shared<XTcpClient>(1);
  auto counter = std::make_shared<Counter>();
  client->BindNetVatra(counter);
  client->ConnectTo("127.0.0.1", server.Port(), false, 2000);
  while (counter->lastCode == 0) client->OnNetworkUpdate();
  if (counter->lastCode != 1) {
    state.SkipWithError("connect failed");
    return;
  }
  XNetStreamWriter writer;
  std::vector<uint8_t> payload(payloadSize, 0x5A);
  writer.WriteBytes(payload);
  size_t expected = 0;
  for (auto _ : state) {
    client->SendTo(writer);
    if (!PumpTo(*client, *counter, ++expected)) {
      state.SkipWithError("round trip lost");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payloadSize * 2));  // out and back
  client->XDestroy();
}
BENCHMARK(BM_TcpRoundTrip)->Arg(16)->Arg(1024)->Arg(64 * 1024)->UseRealTime();

struct CountSink : XNetFrameCutter::Sink {
  size_t frames = 0;
  void OnAcceptKey(uint32_t) override {}
  void OnScriptMessage(std::span<const uint8_t> payload) override {
    frames += 1;
    benchmark::DoNotOptimize(payload.data());
  }
};

std::vector<uint8_t> ManyFrames(size_t total, size_t payloadSize) {
  std::vector<uint8_t> out;
  out.reserve(total + payloadSize + 8);
  while (out.size() < total) {
    uint8_t head[8];
    XNetFrame::WriteBE32(head, static_cast<uint32_t>(payloadSize + 4));
    XNetFrame::WriteBE32(head + 4, 0);
    out.insert(out.end(), head, head + 8);
    out.insert(out.end(), payloadSize, 0x33);
  }
  return out;
}

// 16 MiB of frames fed in reads of 10240 bytes, as the TCP transport does.
void BM_CutFrames(benchmark::State& state) {
  const auto buffer = ManyFrames(16u << 20, static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    XNetFrameCutter cutter;
    CountSink sink;
    for (size_t pos = 0; pos < buffer.size(); pos += 10240) {
      const size_t n = std::min<size_t>(10240, buffer.size() - pos);
      if (cutter.Append(std::span<const uint8_t>(buffer.data() + pos, n), sink)) state.SkipWithError("cut failed");
    }
    benchmark::DoNotOptimize(sink.frames);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_CutFrames)->Arg(64)->Arg(1024)->Arg(16 * 1024);

// The floor: copying the same bytes in the same reads.
void BM_CopyReference(benchmark::State& state) {
  const auto buffer = ManyFrames(16u << 20, 1024);
  std::vector<uint8_t> target(10240);
  for (auto _ : state) {
    for (size_t pos = 0; pos < buffer.size(); pos += 10240) {
      const size_t n = std::min<size_t>(10240, buffer.size() - pos);
      std::memcpy(target.data(), buffer.data() + pos, n);
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_CopyReference);

}  // namespace

BENCHMARK_MAIN();

// The misbehaving HTTP server of the loader tests: one thread per connection, answers by path.
#include <utility>  // before Asio: Boost 1.74 under C++20 needs std::exchange declared

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <fstream>

#include "HttpServers.h"

namespace httptest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

// The accept thread adds one thread per connection, and each runs Serve, which records a request
// and has Answer reply. The mutex guards the stop flag, threads, sockets, requests, folder and
// fault rule; bigSent is atomic because senders add to it without the lock. Sockets stay listed
// after their connection ends, so the destructor can reach them.
struct FaultServer::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::thread acceptThread;
  std::mutex mutex;
  std::condition_variable stopped;
  bool stop = false;
  std::vector<std::thread> threads;
  std::vector<std::shared_ptr<tcp::socket>> sockets;
  std::vector<Request> requests;
  std::atomic<uint64_t> bigSent{0};
  std::string folder;
  FileFault fileFault;

  void Serve(std::shared_ptr<tcp::socket> socket);
  // False tells Serve to end the connection, either with no answer or in the middle of a body.
  bool Answer(tcp::socket& socket, const Request& r);
};

namespace {

// The total in Content-Range and the expected texts of the range test depend on this value.
constexpr uint64_t kFileSize = 1000;
constexpr int kBigSendBuffer = 65536;

// The length is taken as given and not compared with the body, which lets /drop promise more than
// it sends. Extra header lines must bring their own line end; the blank line that closes the
// header is added here.
std::string Head(int status, const char* reason, uint64_t contentLength, const std::string& extra = {}) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Length: " + std::to_string(contentLength) + "\r\n" + extra + "\r\n";
}

// "bytes=a-b" of the request, clamped to a file of `size` bytes.
bool ParseRange(const std::string& header, uint64_t& first, uint64_t& last, uint64_t size = kFileSize) {
  if (header.rfind("bytes=", 0) != 0) return false;
  const char* p = header.data() + 6;
  const char* end = header.data() + header.size();
  auto r = std::from_chars(p, end, first);
  // Both ends must be given: bytes=5- and bytes=-5 are refused, and the caller then treats the
  // request as having no range.
  if (r.ec != std::errc{} || r.ptr == end || *r.ptr != '-') return false;
  r = std::from_chars(r.ptr + 1, end, last);
  // An empty file fails here whatever the range, so size - 1 below cannot wrap around.
  if (r.ec != std::errc{} || last < first || first >= size) return false;
  // For 1000 bytes, 900-1099 becomes 900-999.
  last = std::min(last, size - 1);
  return true;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Bytes(uint64_t offset, uint64_t length) {
  auto v = Pattern(offset, length);
  return std::string(v.begin(), v.end());
}

}  // namespace

bool FaultServer::Impl::Answer(tcp::socket& socket, const Request& r) {
  auto starts = [&](const char* p) { return r.target.rfind(p, 0) == 0; };
  // A failed write throws; Serve catches it and ends this connection.
  auto send = [&](const std::string& s) { asio::write(socket, asio::buffer(s)); };
  auto range = r.headers.count("range") ? r.headers.at("range") : std::string();
  uint64_t first = 0, last = 0;
  // Measured against the built-in 1000 bytes; /files/ parses the header again with the size of its
  // real file. The range paths further down answer 404 when this is false.
  const bool ranged = ParseRange(range, first, last);
  const auto contentRange = [&](uint64_t a, uint64_t b) {
    return "Content-Range: bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" +
           std::to_string(kFileSize) + "\r\n";
  };
  if (starts("/slow")) {
    std::unique_lock lock(mutex);
    // Waiting releases the mutex, so other connections go on. The destructor sets stop and
    // notifies, which ends the wait long before the 30 seconds are over.
    stopped.wait_for(lock, std::chrono::seconds(30), [&] { return stop; });
    return false;
  }
  if (starts("/big/")) {
    uint64_t n = 0;
    // The number follows the five characters of /big/ and ends at the first character that is no
    // digit, so a file name or query may come after it.
    std::from_chars(r.target.data() + 5, r.target.data() + r.target.size(), n);
    // A small send buffer: what leaves the server is close to what the client took in.
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDBUF, &kBigSendBuffer, sizeof(kBigSendBuffer));
    send(Head(200, "OK", n));
    if (r.method == "HEAD") return true;
    const std::string piece(16384, 'p');
    for (uint64_t sent = 0; sent < n;) {
      beast::error_code ec;
      const size_t k = asio::write(socket, asio::buffer(piece.data(), std::min<uint64_t>(piece.size(), n - sent)), ec);
      // Added before the error check, so the part of a piece that went out before a failure still
      // counts.
      bigSent += k;
      sent += k;
      if (ec) return false;
    }
    return true;
  }
  if (starts("/files/")) {
    std::string folderPath, fault;
    FileFault rule;
    {
      // Folder and rule are copied, and the lock is released before the file is read and the rule
      // is called. A rule may therefore call Count or Requests, which take the same mutex.
      std::lock_guard lock(mutex);
      folderPath = folder;
      rule = fileFault;
    }
    std::string name = r.target.substr(7);
    name = name.substr(0, name.find('?'));
    if (folderPath.empty() || name.find("..") != std::string::npos) {
      send(Head(404, "Not Found", 0));
      return true;
    }
    const std::string file = ReadWhole(folderPath + "/" + name);
    uint64_t a = 0, b = 0;
    // Without a usable range the whole file is sent and the fault rule is not asked.
    if (!ParseRange(range, a, b, file.size())) {
      send(Head(200, "OK", file.size()) + file);
      return true;
    }
    if (rule) fault = rule(r);
    const auto fileRange = [&](uint64_t x, uint64_t y) {
      return "Content-Range: bytes " + std::to_string(x) + "-" + std::to_string(y) + "/" +
             std::to_string(file.size()) + "\r\n";
    };
    if (fault == "short") {
      // The header still claims the full range: for 100-299 it announces those 200 bytes but
      // carries 100, with a Content-Length that agrees with the body.
      const uint64_t n = (b - a + 1) / 2;
      send(Head(206, "Partial Content", n, fileRange(a, b)) + file.substr(a, n));
    } else if (fault == "badrange") {
      // Header and body agree with each other but start one byte late: 100-299 is answered with
      // the 199 bytes 101-299.
      send(Head(206, "Partial Content", b - a, fileRange(a + 1, b)) + file.substr(a + 1, b - a));
    } else {
      send(Head(206, "Partial Content", b - a + 1, fileRange(a, b)) + file.substr(a, b - a + 1));
    }
    return true;
  }
  if (starts("/500")) {
    send(Head(500, "Internal Server Error", 4) + "boom");
  } else if (starts("/echo")) {
    const auto type = r.headers.count("content-type") ? r.headers.at("content-type") : std::string();
    send(Head(200, "OK", r.body.size(), "X-Content-Type: " + type + "\r\n") + r.body);
  } else if (starts("/drop")) {
    // Returning false closes the connection 9900 bytes early, which the client sees as a broken
    // transfer.
    send(Head(200, "OK", 10000) + Bytes(0, 100));
    return false;
  } else if (starts("/norange")) {
    send(Head(200, "OK", kFileSize) + Bytes(0, kFileSize));
  } else if (starts("/short") && ranged) {
    const uint64_t n = (last - first + 1) / 2;
    send(Head(206, "Partial Content", n, contentRange(first, last)) + Bytes(first, n));
  } else if (starts("/badrange") && ranged) {
    send(Head(206, "Partial Content", last - first, contentRange(first + 1, last)) +
         Bytes(first + 1, last - first));
  } else if (starts("/long") && ranged) {
    // For 100-299 this is 250 bytes, announced as 100-349.
    const uint64_t n = last - first + 1 + 50;
    send(Head(206, "Partial Content", n, contentRange(first, last + 50)) + Bytes(first, n));
  } else if (starts("/range") && ranged) {
    send(Head(206, "Partial Content", last - first + 1, contentRange(first, last)) +
         Bytes(first, last - first + 1));
  } else if (starts("/ok")) {
    send(Head(200, "OK", 5) + "hello");
  } else {
    send(Head(404, "Not Found", 0));
  }
  return true;
}

void FaultServer::Impl::Serve(std::shared_ptr<tcp::socket> socket) {
  // Kept across requests, since reading one may already take in the start of the next on the same
  // connection.
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(64 << 20);
    beast::error_code ec;
    // The header is read on its own because a client that sent Expect: 100-continue may hold its
    // body back until the interim answer arrives.
    http::read_header(*socket, buffer, parser, ec);
    if (ec) break;
    if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
      asio::write(*socket, asio::buffer(std::string_view("HTTP/1.1 100 Continue\r\n\r\n")), ec);
      if (ec) break;
    }
    if (!parser.is_done()) http::read(*socket, buffer, parser, ec);
    if (ec) break;
    auto& req = parser.get();
    Request r;
    r.method = std::string(req.method_string());
    r.target = std::string(req.target());
    r.body = req.body();
    for (const auto& field : req) {
      std::string name(field.name_string());
      // Lower-cased names let Answer and the tests look up headers whatever case the client used.
      // The cast matters, as tolower is undefined for negative values.
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      r.headers[name] = std::string(field.value());
    }
    {
      // Recorded before the answer goes out, so a client that has its answer finds the request
      // counted. The lock must end with this block, because Answer takes the same mutex for some
      // paths.
      std::lock_guard lock(mutex);
      requests.push_back(r);
    }
    try {
      if (!Answer(*socket, r)) break;
    } catch (const std::exception&) {
      break;
    }
    if (!req.keep_alive()) break;
  }
  beast::error_code ec;
  // The socket is shut down but not closed, so its handle remains valid for the destructor, which
  // still has it in its list.
  socket->shutdown(tcp::socket::shutdown_both, ec);
}

FaultServer::FaultServer() : mImpl(std::make_unique<Impl>()) {
  // Port 0 lets the system choose a free one, which can be read back once bind is done. Listening
  // starts before the thread, so a client may connect as soon as the constructor returns.
  tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
  mImpl->acceptor.open(ep.protocol());
  mImpl->acceptor.set_option(tcp::acceptor::reuse_address(true));
  mImpl->acceptor.bind(ep);
  mImpl->acceptor.listen();
  mPort = mImpl->acceptor.local_endpoint().port();
  mImpl->acceptThread = std::thread([impl = mImpl.get()] {
    for (;;) {
      auto socket = std::make_shared<tcp::socket>(impl->io);
      beast::error_code ec;
      impl->acceptor.accept(*socket, ec);
      // The lock covers both the stop check and the listing. A new socket is either listed before
      // the destructor goes through the list or dropped here, so no connection thread is left
      // blocked on a read.
      std::lock_guard lock(impl->mutex);
      if (ec || impl->stop) break;
      impl->sockets.push_back(socket);
      impl->threads.emplace_back([impl, socket] { impl->Serve(socket); });
    }
  });
}

FaultServer::~FaultServer() {
  {
    std::lock_guard lock(mImpl->mutex);
    // Set under the mutex so that a /slow wait cannot miss it between checking the flag and going
    // to sleep.
    mImpl->stop = true;
    // Wake every blocked read and accept: native shutdown is safe from another thread.
    for (auto& s : mImpl->sockets) ::shutdown(s->native_handle(), SHUT_RDWR);
    ::shutdown(mImpl->acceptor.native_handle(), SHUT_RDWR);
  }
  mImpl->stopped.notify_all();
  // The accept thread is joined first because it alone adds connection threads; after this the
  // list no longer grows.
  mImpl->acceptThread.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mImpl->mutex);
    // The threads are moved out so they can be joined without the lock, which they may still need
    // to finish a request.
    threads.swap(mImpl->threads);
  }
  for (auto& t : threads) t.join();
}

int FaultServer::Count(const std::string& prefix) const {
  std::lock_guard lock(mImpl->mutex);
  int n = 0;
  // Matches the start of the target, so /500/h also counts /500/h?ots=5.
  for (const auto& r : mImpl->requests) n += r.target.rfind(prefix, 0) == 0;
  return n;
}

uint64_t FaultServer::BigBytesSent() const { return mImpl->bigSent.load(); }

void FaultServer::ServeFolder(const std::string& folder) {
  std::lock_guard lock(mImpl->mutex);
  mImpl->folder = folder;
}

void FaultServer::SetFileFault(FileFault fault) {
  std::lock_guard lock(mImpl->mutex);
  mImpl->fileFault = std::move(fault);
}

std::vector<FaultServer::Request> FaultServer::Requests() const {
  std::lock_guard lock(mImpl->mutex);
  // The caller gets a copy, which later requests do not change.
  return mImpl->requests;
}

}  // namespace httptest

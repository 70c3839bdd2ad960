#pragma once
// HTTP servers for the loader tests and the benchmark, on 127.0.0.1 only:
//   NginxServer  a real nginx from a temporary prefix folder (static files with ranges, a PUT
//                location, and optionally https with a certificate of a test CA made here, whose
//                /to-plain/<f> answers 302 to <f> on the plain port and /to-tls/<f> to itself);
//   FaultServer  an in-process server that misbehaves by path (see HttpFaultServer.cpp).
// NginxServer is header-only so the benchmark can use it too.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace httptest {

namespace fs = std::filesystem;

// Deterministic bytes: byte i of every test file.
inline uint8_t PatternByte(uint64_t i) { return static_cast<uint8_t>((i * 31 + 7) % 251); }
inline std::vector<uint8_t> Pattern(uint64_t offset, uint64_t length) {
  std::vector<uint8_t> out(length);
  for (uint64_t i = 0; i < length; ++i) out[i] = PatternByte(offset + i);
  return out;
}

inline int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof(a);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("no free port");
  ::close(fd);
  return ntohs(a.sin_port);
}

inline bool CanConnect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

inline void Run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

inline void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class NginxServer {
 public:
  struct Options {
    bool tls = false;
    int workers = 1;
    std::map<std::string, uint64_t> files = {{"data.bin", 200'000}};  // served pattern files
  };

  NginxServer() : NginxServer(Options{}) {}
  explicit NginxServer(const Options& options) {
    mDir = fs::temp_directory_path() /
           ("zelmora-nginx-" + std::to_string(::getpid()) + "-" + std::to_string(Counter()++));
    fs::remove_all(mDir);
    for (const char* d : {"conf", "html", "up", "logs", "tmp"}) fs::create_directories(mDir / d);
    for (const auto& [name, size] : options.files) WriteFile(mDir / "html" / name, Pattern(0, size));
    mPort = FreePort();
    std::string tlsServer;
    if (options.tls) {
      MakeCertificates();
      mTlsPort = FreePort();
      tlsServer = "  server {\n    listen 127.0.0.1:" + std::to_string(mTlsPort) + " ssl;\n    root " +
                  P("html") + ";\n    ssl_certificate " + P("tls/server.pem") +
                  ";\n    ssl_certificate_key " + P("tls/server.key") +
                  ";\n    ssl_protocols TLSv1.2 TLSv1.3;\n" +
                  // Redirects of the https server: to its own plain port, and to itself.
                  "    location /to-plain/ {\n      rewrite ^/to-plain/(.*)$ http://127.0.0.1:" +
                  std::to_string(mPort) + "/$1 redirect;\n    }\n" +
                  "    location /to-tls/ {\n      rewrite ^/to-tls/(.*)$ https://localhost:" +
                  std::to_string(mTlsPort) + "/$1 redirect;\n    }\n  }\n";
    }
    std::string conf;
    if (::geteuid() == 0) conf += "user root;\n";  // as root, workers would be nobody and PUT fail
    conf += "worker_processes " + std::to_string(options.workers) +
            ";\ndaemon off;\nmaster_process on;\npid " + P("nginx.pid") + ";\nerror_log " +
            P("logs/error.log") + " error;\n";
    conf += "events { worker_connections 1024; }\nhttp {\n  access_log off;\n  keepalive_requests 1000000;\n";
    for (const char* t : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
      conf += std::string("  ") + t + "_temp_path " + P(std::string("tmp/") + t) + ";\n";
    conf += "  default_type application/octet-stream;\n";
    conf += "  server {\n    listen 127.0.0.1:" + std::to_string(mPort) + ";\n    root " + P("html") + ";\n";
    conf += "    location /up/ {\n      root " + mDir.string() +
            ";\n      dav_methods PUT DELETE;\n      create_full_put_path on;\n      client_max_body_size "
            "64m;\n    }\n  }\n";
    conf += tlsServer + "}\n";
    std::ofstream(mDir / "conf" / "nginx.conf") << conf;

    const pid_t parent = ::getpid();
    mPid = ::fork();
    if (mPid == 0) {
      // A test that crashes must not leave nginx behind holding the test runner's output pipe:
      // nginx gets no inherited stdio and stops when the test process goes.
      const int devNull = ::open("/dev/null", O_RDWR);
      if (devNull >= 0) {
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        if (devNull > 2) ::close(devNull);
      }
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(127);
      const std::string prefix = mDir.string() + "/";
      const std::string confPath = P("conf/nginx.conf");
      const std::string errPath = P("logs/error.log");
      ::execl("/usr/sbin/nginx", "nginx", "-p", prefix.c_str(), "-c", confPath.c_str(), "-e", errPath.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(CanConnect(mPort) && (!options.tls || CanConnect(mTlsPort)))) {
      int status = 0;
      if (::waitpid(mPid, &status, WNOHANG) == mPid) {
        mPid = -1;
        throw std::runtime_error("nginx did not start: see " + P("logs/error.log"));
      }
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("nginx did not listen");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  ~NginxServer() {
    if (mPid > 0) {
      ::kill(mPid, SIGQUIT);
      int status = 0;
      ::waitpid(mPid, &status, 0);
    }
    std::error_code ec;
    fs::remove_all(mDir, ec);
  }

  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
  }
  std::string TlsUrl(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(mTlsPort) + path;
  }
  std::string CaFile() const { return P("tls/ca.pem"); }
  std::string WrongCaFile() const { return P("tls/other-ca.pem"); }
  fs::path Dir() const { return mDir; }

 private:
  static std::atomic<int>& Counter() {
    static std::atomic<int> c{0};
    return c;
  }
  std::string P(const std::string& rel) const { return (mDir / rel).string(); }

  // A test CA, a server certificate for "localhost" signed by it, and an unrelated second CA.
  void MakeCertificates() {
    fs::create_directories(mDir / "tls");
    const std::string d = P("tls");
    const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    for (const char* ca : {"ca", "other-ca"})
      Run("openssl req -x509 " + key + " -keyout " + d + "/" + ca + ".key -out " + d + "/" + ca +
          ".pem -days 2 -subj /CN=zelmora-test-" + ca +
          " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
    std::ofstream(d + "/server.ext") << "subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n"
                                        "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n";
    Run("openssl req " + key + " -keyout " + d + "/server.key -out " + d + "/server.csr -subj /CN=localhost");
    Run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
        "/ca.key -CAcreateserial -out " + d + "/server.pem -days 2 -extfile " + d + "/server.ext");
  }

  fs::path mDir;
  int mPort = 0;
  int mTlsPort = 0;
  pid_t mPid = -1;
};

// In-process server answering by path:
//   /ok/...      200 "hello"                /echo/...   200 with the request body
//   /500/...     500 "boom"                 /slow/...   no answer until the server stops
//   /drop/...    200 announcing 10000 bytes, 100 sent, connection closed
//   /norange/... 200 with the whole 1000-byte pattern whatever the Range
//   /short/...   206 whose Content-Range matches the asked range, half the bytes sent
//   /badrange/.. 206 whose Content-Range starts one byte late
//   /long/...    206 matching, with 50 bytes more than asked
//   /range/...   a correct 206 of the 1000-byte pattern
//   /big/<n>/... 200 with n bytes, written in pieces through a small send buffer until the peer
//                stops reading (BigBytesSent counts what left)
//   /files/<f>   the file <f> of the served folder, ranges honoured; a request that the file
//                fault rule names "short" gets half of its bytes, "badrange" a Content-Range that
//                starts one byte late
class FaultServer {
 public:
  struct Request {
    std::string method, target, body;
    std::map<std::string, std::string> headers;  // names in lower case
  };
  // The fault of a /files request: "" (none), "short" or "badrange". Runs on a server thread.
  using FileFault = std::function<std::string(const Request& request)>;

  FaultServer();
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
  }
  // Requests whose target begins with the prefix.
  int Count(const std::string& prefix) const;
  std::vector<Request> Requests() const;
  uint64_t BigBytesSent() const;
  void ServeFolder(const std::string& folder);
  void SetFileFault(FileFault fault);

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
  int mPort = 0;
};

}  // namespace httptest

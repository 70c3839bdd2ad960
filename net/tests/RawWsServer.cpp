/*
 * Plays the server side of a WebSocket connection for tests, using plain sockets and one
 * background thread. The constructor opens a listening port and starts the thread, which accepts a
 * single client, answers its upgrade request and then reads frames until a close frame or the end
 * of the stream. Test code meanwhile writes raw bytes from its own thread, usually built with the
 * static frame helpers. The peer descriptor and the upgraded flag are shared between the two
 * threads under one mutex. Wait for the peer before sending: the descriptor is published before
 * the handshake is answered, so earlier bytes could go out ahead of the 101 answer.
 */
#include "RawWsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace nettest {

namespace {

// send may take only part of the data, so the loop advances until nothing is left. MSG_NOSIGNAL
// turns a write to a closed peer into an error return, where the default SIGPIPE would end the
// test process.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is required: tolower has undefined behaviour for negative values
  // other than EOF, which a plain char can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The value of a request header (names compared without case), or "".
std::string HeaderOf(const std::string& request, const std::string& name) {
  const std::string lower = Lower(request);
  // The leading line break ties the match to the start of a header line, so the name is not found
  // inside another header's value. Lowering keeps the length, so the position is also valid in the
  // original request, from which the case-sensitive value is cut.
  const size_t at = lower.find("\r\n" + Lower(name) + ":");
  if (at == std::string::npos) return {};
  size_t start = at + 2 + name.size() + 1;
  const size_t end = request.find("\r\n", start);
  while (start < end && request[start] == ' ') ++start;
  return request.substr(start, end - start);
}

}  // namespace

std::string RawWsServer::AcceptOf(const std::string& key) {
  // The handshake answer is the Base64 text of the SHA-1 of the key joined with the fixed GUID
  // from RFC 6455.
  const std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
  // Base64 turns each started group of 3 bytes into 4 characters: 20 digest bytes give 7 groups,
  // so 28 characters, plus one for the terminating zero that EVP_EncodeBlock writes but does not
  // count in its result.
  unsigned char out[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
  const int n = EVP_EncodeBlock(out, digest, SHA_DIGEST_LENGTH);
  return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

RawWsServer::Bytes RawWsServer::WsFrame(uint8_t opcode, const Bytes& payload, bool fin) {
  Bytes out;
  out.push_back(static_cast<uint8_t>((fin ? 0x80 : 0x00) | (opcode & 0x0F)));
  const uint64_t n = payload.size();
  // Lengths up to 125 fit in the second byte; 126 and 127 there announce a 2-byte or 8-byte
  // length, high byte first. A payload of 300 bytes is written as 126, 0x01, 0x2C.
  if (n < 126) {
    out.push_back(static_cast<uint8_t>(n));
  } else if (n <= 0xFFFF) {
    out.push_back(126);
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
  } else {
    out.push_back(127);
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
  }
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

RawWsServer::Bytes RawWsServer::WsClose(uint16_t code, const std::string& reason) {
  // The status code goes first in network order, so 1000 becomes 0x03, 0xE8, followed by the
  // reason text.
  Bytes payload{static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
  payload.insert(payload.end(), reason.begin(), reason.end());
  return WsFrame(Close, payload);
}

RawWsServer::RawWsServer(Bytes afterHandshake) : mAfterHandshake(std::move(afterHandshake)) {
  mListen = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zero initialisation leaves the port at 0, which asks the system for a free one. getsockname
  // then reads back the port it picked.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(a);
  ::bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  ::listen(mListen, 4);
  ::getsockname(mListen, reinterpret_cast<sockaddr*>(&a), &len);
  mPort = ntohs(a.sin_port);
  // Started last, since Run uses the listening socket at once.
  mThread = std::thread([this] { Run(); });
}

RawWsServer::~RawWsServer() {
  ::shutdown(mListen, SHUT_RDWR);
  {
    std::lock_guard lock(mMutex);
    // Shutting the sockets down wakes the thread from a blocking accept or recv, so the join can
    // finish. The descriptors are closed only after the join, because a closed number could be
    // reused while the thread still reads from it.
    if (mPeer >= 0) ::shutdown(mPeer, SHUT_RDWR);
  }
  mThread.join();
  ::close(mListen);
  if (mPeer >= 0) ::close(mPeer);
}

void RawWsServer::Run() {
  const int peer = ::accept(mListen, nullptr, nullptr);
  if (peer < 0) return;
  {
    std::lock_guard lock(mMutex);
    mPeer = peer;
  }
  std::string request;
  char buffer[4096];
  // The request can arrive in several pieces; the blank line marks the end of its headers.
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(peer, buffer, sizeof(buffer), 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<size_t>(n));
  }
  const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Accept: " +
                             AcceptOf(HeaderOf(request, "Sec-WebSocket-Key")) + "\r\n\r\n";
  // The extra bytes share one buffer with the answer, so a client may receive its first frames in
  // the same read as the handshake.
  Bytes first(answer.begin(), answer.end());
  first.insert(first.end(), mAfterHandshake.begin(), mAfterHandshake.end());
  if (!WriteAll(peer, first.data(), first.size())) return;
  {
    std::lock_guard lock(mMutex);
    mUpgraded = true;
  }
  mReady.notify_all();
  // The client's frames are read and dropped; its close frame ends the connection from this side,
  // as a server ends the close handshake.
  Bytes in;
  for (;;) {
    const ssize_t n = ::recv(peer, buffer, sizeof(buffer), 0);
    if (n <= 0) return;
    in.insert(in.end(), buffer, buffer + n);
    while (in.size() >= 2) {
      uint64_t length = in[1] & 0x7F;
      size_t head = 2;
      if (length == 126) head = 4;
      if (length == 127) head = 10;
      // Waits for the header plus 4 more bytes, the size of the mask key, before the extended
      // length is read.
      if (in.size() < head + 4) break;
      if (length >= 126) {
        length = 0;
        for (size_t i = 2; i < head; ++i) length = (length << 8) | in[i];
      }
      // A masked frame with 5 payload bytes takes 2 + 4 + 5 = 11 bytes. Anything shorter stays in
      // the buffer for the next read, and anything beyond it is the start of the next frame.
      const uint64_t whole = head + ((in[1] & 0x80) ? 4 : 0) + length;
      if (in.size() < whole) break;
      const bool close = (in[0] & 0x0F) == Close;
      in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(whole));
      if (close) {
        ::shutdown(peer, SHUT_RDWR);
        // The connection is shut down but not closed here; the destructor closes the descriptor
        // after joining this thread.
        return;
      }
    }
  }
}

bool RawWsServer::WaitForPeer(std::chrono::milliseconds wait) {
  std::unique_lock lock(mMutex);
  // The flag is the condition, so a notify sent before this call is not missed and a spurious
  // wakeup does not end the wait. False means the time ran out.
  return mReady.wait_for(lock, wait, [this] { return mUpgraded; });
}

bool RawWsServer::Send(const Bytes& bytes) {
  int peer = -1;
  {
    // Only the descriptor is read under the lock. Writing outside it keeps a blocked send from
    // holding up the other users of the mutex.
    std::lock_guard lock(mMutex);
    peer = mPeer;
  }
  return peer >= 0 && WriteAll(peer, bytes.data(), bytes.size());
}

}  // namespace nettest

#pragma once
// The server frame shared by the TCP and WebSocket transports.
//
//   offset  size        field (big-endian)
//   0       4           length: bytes after this field, i.e. payload length + 4
//   4       4           message id (0 script message, 1 accept frame carrying the send key)
//   8       length - 4  payload (enciphered on the way out under a non-zero send key)

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct XNetConst {
  static constexpr uint32_t XNET_LENGTH_SIZE = 4;
  static constexpr uint32_t XNET_HEAD_SIZE = 8;
  static constexpr uint32_t GNP_MSG_PROTOBUF = 0;
  static constexpr uint32_t GNP_MSG_ACCEPT = 1;
};

// Result codes handed to "XOnTcpNotify".
class XNetRet {
 public:
  static constexpr int OnWriteException = -32;
  static constexpr int WriteException = -31;
  static constexpr int ReadWrongSize = -23;
  static constexpr int OnReadException = -22;
  static constexpr int ReadException = -21;
  static constexpr int ClientClose = -11;
  static constexpr int OnConnectException = -105;
  static constexpr int ConnectFailed = -104;
  static constexpr int ConnectTimeout = -103;
  static constexpr int ConnectException = -102;
  static constexpr int HostInvalid = -101;
  static constexpr int Error = -1;
  static constexpr int ok = 0;
  static constexpr int Connected = 1;
  static constexpr int Accepted = 11;
  static constexpr int Message = 101;
  static constexpr int MsgProtobuf = 501;
};

// Process-wide settings of the server connections.
struct XNetSettings {
  static constexpr uint32_t kDefaultMaxFrameLength = 16u * 1024u * 1024u;
  static constexpr int kDefaultConnectTimeoutMs = 5000;
  // Largest length field accepted from a server; a larger one fails the cut.
  static std::atomic<uint32_t> MaxFrameLength;
  // Time-out that the scripts' connect entry point passes to the transports.
  static std::atomic<int> ConnectTimeoutMs;
};

// Cuts received bytes into frames. The unread rest (a partial frame) stays buffered.
class XNetFrameCutter {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void OnAcceptKey(uint32_t sendKey) = 0;
    // The payload points into the cutter's buffer and is valid for the call only.
    virtual void OnScriptMessage(std::span<const uint8_t> payload) = 0;
  };

  explicit XNetFrameCutter(uint32_t maxLength = XNetSettings::MaxFrameLength.load());

  // Appends the bytes and hands every complete frame to the sink, in order; frames with other
  // message ids are dropped. Returns the failure's text when a frame is malformed (length below 4
  // or over the limit, accept frame with fewer than four key bytes); the buffer is then cleared.
  // The sink must not use the cutter.
  std::optional<std::string> Append(std::span<const uint8_t> bytes, Sink& sink);

  size_t Buffered() const { return mBuffer.size(); }
  void Clear();

 private:
  std::vector<uint8_t> mBuffer;
  uint32_t mMaxLength;
};

namespace XNetFrame {
uint32_t ReadBE32(const uint8_t* p);
void WriteBE32(uint8_t* p, uint32_t v);

// Builds one frame. Under a non-zero send key the payload is enciphered and the key goes up by
// one (modulo 2^32); an accept frame that replaced the key meanwhile wins over the increment.
std::vector<uint8_t> Build(uint32_t msgId, std::span<const uint8_t> payload, std::atomic<uint32_t>& sendKey);
}  // namespace XNetFrame

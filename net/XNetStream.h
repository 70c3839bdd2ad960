#pragma once
// The received and outgoing message records of the server connections.
//
// XNetStreamReader reads one received payload; XNetStreamWriter is where the scripts build one
// outgoing payload. Both keep the stream position semantics of the binary streams.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class XNetStreamReader {
 public:
  XNetStreamReader() = default;
  explicit XNetStreamReader(std::vector<uint8_t> payload) : mBytes(std::move(payload)) {}

  void SetNetRet(int32_t netRet) { mNetRet = netRet; }
  int32_t GetNetRet() const { return mNetRet; }
  void SetMsgId(uint32_t msgId) { mMsgId = msgId; }
  uint32_t GetMsgId() const { return mMsgId; }
  void SetProtobuf(bool protobuf) { mProtobuf = protobuf; }
  bool GetProtobuf() const { return mProtobuf; }

  int64_t GetLength() const { return static_cast<int64_t>(mBytes.size()); }
  int64_t GetPosition() const { return static_cast<int64_t>(mPosition); }
  // Everything from the position to the end, as the scripts' byte buffer; moves to the end.
  std::string VatraBuffer();
  // The unread bytes without moving.
  std::span<const uint8_t> Unread() const { return std::span<const uint8_t>(mBytes).subspan(mPosition); }

 private:
  std::vector<uint8_t> mBytes;
  size_t mPosition = 0;
  int32_t mNetRet = 0;
  uint32_t mMsgId = 0;
  bool mProtobuf = false;
};

class XNetStreamWriter {
 public:
  void SetMsgId(uint32_t msgId) { mMsgId = msgId; }
  uint32_t GetMsgId() const { return mMsgId; }
  // Appends the bytes of a script byte buffer as they are, without a length prefix.
  void WriteLuaBuffer(std::string_view buffer) { mBytes.insert(mBytes.end(), buffer.begin(), buffer.end()); }
  void WriteBytes(std::span<const uint8_t> bytes) { mBytes.insert(mBytes.end(), bytes.begin(), bytes.end()); }
  void Flush() {}
  std::vector<uint8_t> StreamToBytes() const { return mBytes; }

 private:
  std::vector<uint8_t> mBytes;
  uint32_t mMsgId = 0;
};

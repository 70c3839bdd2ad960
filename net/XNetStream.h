#pragma once
// The received and outgoing message records of the server connections.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/XStream.h"

// Reads one received payload; built with no payload it reads an empty stream.
class XNetStreamReader : public XStreamReader {
 public:
  XNetStreamReader() = default;
  explicit XNetStreamReader(XBytes payload) : XStreamReader(std::move(payload)) {}

  void SetNetRet(int32_t netRet) { mNetRet = netRet; }
  int32_t GetNetRet() const { return mNetRet; }
  void SetMsgId(uint32_t msgId) { mMsgId = msgId; }
  uint32_t GetMsgId() const { return mMsgId; }
  void SetProtobuf(bool protobuf) { mProtobuf = protobuf; }
  bool GetProtobuf() const { return mProtobuf; }

  // Everything from the position to the end, as the scripts' byte buffer (a Lua string of the
  // raw bytes); the position moves to the end.
  std::string VatraBuffer();
  // The unread bytes, without moving; empty once disposed.
  std::span<const uint8_t> Unread() const;

 private:
  int32_t mNetRet = 0;
  uint32_t mMsgId = 0;
  bool mProtobuf = false;
};

// The script builds one outgoing payload in it.
class XNetStreamWriter : public XStreamWriter {
 public:
  void SetMsgId(uint32_t msgId) { mMsgId = msgId; }
  uint32_t GetMsgId() const { return mMsgId; }
  // Appends the bytes of a script byte buffer as they are, without a length prefix.
  void WriteLuaBuffer(std::string_view buffer) {
    WriteBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size()));
  }

 private:
  uint32_t mMsgId = 0;
};

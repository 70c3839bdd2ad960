/*
 * Turns the server's byte stream into frames and outgoing payloads into frames. Received bytes go
 * through XNetFrameCutter::Append, which collects them until a frame is whole and then calls the
 * sink, either with a new send key or with a script payload. Build works the other way and
 * advances the shared atomic send key with each enciphered frame. Both sides rely on the
 * big-endian helpers for the 8-byte head.
 */
#include "net/XNetFrame.h"

#include "foundation/XCrypt.h"

#include <algorithm>
#include <stdexcept>

// The cutter's default constructor argument loads this value, so a change reaches only cutters
// built afterwards.
std::atomic<uint32_t> XNetSettings::MaxFrameLength{XNetSettings::kDefaultMaxFrameLength};
std::atomic<int> XNetSettings::ConnectTimeoutMs{XNetSettings::kDefaultConnectTimeoutMs};

namespace XNetFrame {

// The caller must guarantee four readable bytes. Each byte is widened before its shift to keep the
// arithmetic unsigned; 00 00 01 02 gives 258.
uint32_t ReadBE32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void WriteBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

}  // namespace XNetFrame

// A limit below 4 would reject every frame, since the length field also counts the 4-byte message
// id.
XNetFrameCutter::XNetFrameCutter(uint32_t maxLength) : mMaxLength(std::max(maxLength, XNetConst::XNET_LENGTH_SIZE)) {}

// Emptying a vector keeps its capacity, so shrink_to_fit asks for the memory of a large partial
// frame back.
void XNetFrameCutter::Clear() {
  mBuffer.clear();
  mBuffer.shrink_to_fit();
}

std::optional<std::string> XNetFrameCutter::Append(std::span<const uint8_t> bytes, Sink& sink) {
  mBuffer.insert(mBuffer.end(), bytes.begin(), bytes.end());
  const size_t size = mBuffer.size();
  size_t pos = 0;
  // Lengths are checked before anything is waited for, so a hostile length never makes the
  // buffer grow past one capped frame; sizes are computed in size_t and cannot wrap.
  while (size - pos > XNetConst::XNET_LENGTH_SIZE) {
    const uint8_t* head = mBuffer.data() + pos;
    const uint32_t length = XNetFrame::ReadBE32(head);
    if (length < XNetConst::XNET_LENGTH_SIZE) {
      Clear();
      return "frame length " + std::to_string(length) + " below 4";
    }
    if (length > mMaxLength) {
      Clear();
      return "frame length " + std::to_string(length) + " over the limit " + std::to_string(mMaxLength);
    }
    // The length field does not count itself: length 6 makes 10 bytes on the wire, 4 of length, 4
    // of message id and 2 of payload. As length is at least 4, a whole frame always contains the
    // id read below.
    const size_t whole = size_t{length} + XNetConst::XNET_LENGTH_SIZE;
    if (size - pos < whole) break;
    const uint32_t msgId = XNetFrame::ReadBE32(head + XNetConst::XNET_LENGTH_SIZE);
    std::span<const uint8_t> payload(head + XNetConst::XNET_HEAD_SIZE, whole - XNetConst::XNET_HEAD_SIZE);
    pos += whole;
    if (msgId == XNetConst::GNP_MSG_ACCEPT) {
      // Only the first four payload bytes form the key; further ones are ignored.
      if (payload.size() < 4) {
        Clear();
        return "accept frame with " + std::to_string(payload.size()) + " key bytes";
      }
      sink.OnAcceptKey(XNetFrame::ReadBE32(payload.data()));
    } else if (msgId == XNetConst::GNP_MSG_PROTOBUF) {
      sink.OnScriptMessage(payload);
    }
  }
  // Consumed frames are removed once, after the loop, because erasing inside it would move the
  // bytes under head and payload.
  mBuffer.erase(mBuffer.begin(), mBuffer.begin() + static_cast<std::ptrdiff_t>(pos));
  return std::nullopt;
}

namespace XNetFrame {

std::vector<uint8_t> Build(uint32_t msgId, std::span<const uint8_t> payload, std::atomic<uint32_t>& sendKey) {
  // Keeps the sum below within 32 bits, so the cast cannot cut the length short.
  if (payload.size() > UINT32_MAX - XNetConst::XNET_LENGTH_SIZE) throw std::length_error("payload too large for one frame");
  std::vector<uint8_t> frame(XNetConst::XNET_HEAD_SIZE + payload.size());
  WriteBE32(frame.data(), static_cast<uint32_t>(payload.size() + XNetConst::XNET_LENGTH_SIZE));
  WriteBE32(frame.data() + XNetConst::XNET_LENGTH_SIZE, msgId);
  std::copy(payload.begin(), payload.end(), frame.begin() + XNetConst::XNET_HEAD_SIZE);
  // The head stays plain, and one loaded key serves the whole payload. A frame built under key 7
  // leaves 8 behind, unless an accept frame has stored 50 meanwhile, which then stays.
  uint32_t key = sendKey.load();
  if (key != 0) {
    // Whole 32-bit words only: the last 1 to 3 bytes of the payload stay plain.
    XCrypt::XEncrypt(key, std::span<uint8_t>(frame).subspan(XNetConst::XNET_HEAD_SIZE));
    sendKey.compare_exchange_strong(key, key + 1);
  }
  return frame;
}

}  // namespace XNetFrame

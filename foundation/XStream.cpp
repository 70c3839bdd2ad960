/*
 * Reads and writes binary data over a growable memory block, with text stored as UTF-8. Readers
 * and writers work through a shared XMemoryStream, which holds the data and the one position.
 * Length-prefixed strings are followed by padding to a multiple of four, counted from the start of
 * the stream, so ReadString and WriteString must take the same steps with the same endZero. Bytes
 * that are not valid UTF-8 are replaced while decoding instead of failing the read.
 */
#include "foundation/XStream.h"

#include <algorithm>
#include <limits>

// ---- XMemoryStream ----

void XMemoryStream::Seek(int64_t offset, XSeekOrigin origin) {
  if (mClosed) throw XStreamError("Cannot access a closed stream.");
  int64_t base = origin == XSeekOrigin::Current ? mPosition : origin == XSeekOrigin::End ? Length() : 0;
  int64_t target = 0;
  // Overflow and a negative result share one error. A target beyond the end is accepted, and the
  // data grows only when something is written there.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) {
    throw XStreamError("An attempt was made to move the position before the beginning of the stream.");
  }
  mPosition = target;
}

size_t XMemoryStream::Read(uint8_t* out, size_t size) {
  if (mClosed) throw XStreamError("Cannot access a closed stream.");
  // Near the end the count returned is smaller than asked, and at the end it is 0; no exception is
  // thrown for that.
  size_t n = std::min(size, Left());
  if (n) std::memcpy(out, Cursor(), n);
  Advance(n);
  return n;
}

void XMemoryStream::WriteAt(const uint8_t* data, size_t size) {
  if (mClosed) throw XStreamError("Cannot access a closed stream.");
  uint64_t end = static_cast<uint64_t>(mPosition) + size;
  // Overwriting within the present length also works on a stream that cannot expand. After a seek
  // beyond the end, even a write of zero bytes extends the data to the position.
  if (end > mData.size()) {
    if (!mExpandable) throw XStreamError("Memory stream is not expandable.");
    if (end > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      throw XStreamError("Stream was too long.");
    }
    mData.resize(end);  // a gap after a seek beyond the end reads as zeros
  }
  if (size) std::memcpy(mData.data() + mPosition, data, size);
  mPosition = static_cast<int64_t>(end);
}

// Only sets the flag: the data stays, but Seek, Read and WriteAt throw from now on.
void XMemoryStream::Close() { mClosed = true; }

// ---- UTF-8 ----

namespace xstream_detail {

// Decodes one character and returns the bytes it used, at least 1, so calling loops move forward.
// The size must be at least 1, because the first byte is read without a test.
size_t DecodeOne(const uint8_t* d, size_t size, char32_t& out) {
  constexpr char32_t kReplacement = 0xFFFD;
  uint8_t b0 = d[0];
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  int need;
  // The range allowed for the next byte. Some lead bytes narrow it for the second byte only, so
  // the loop widens it again after each step.
  uint8_t lo = 0x80, hi = 0xBF;
  char32_t cp;
  // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to the replacement, as do
  // stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    out = kReplacement;
    return 1;
  }
  size_t i = 1;
  for (int k = 0; k < need; ++k, ++i) {
    // A broken sequence is replaced as far as it was valid; the offending byte starts anew.
    if (i >= size || d[i] < lo || d[i] > hi) {
      // For E2 82 41 this returns 2 with the replacement character, and the next call decodes 41
      // as "A".
      out = kReplacement;
      return i;
    }
    cp = (cp << 6) | (d[i] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  out = cp;
  return i;
}

// The lead byte carries the top bits and each further byte six more: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

XBytes AsciiBytes(std::string_view chars) {
  const auto* d = reinterpret_cast<const uint8_t*>(chars.data());
  XBytes out;
  out.reserve(chars.size());
  for (size_t i = 0; i < chars.size();) {
    char32_t c;
    i += DecodeOne(d + i, chars.size() - i, c);
    // One "?" stands for a whole character, so a two-byte letter shrinks to a single byte.
    out.push_back(c < 0x80 ? static_cast<uint8_t>(c) : '?');
  }
  return out;
}

std::string DecodeUtf8(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  size_t i = 0;
  while (i < size && data[i] < 0x80) ++i;
  // Pure ASCII needs no decoding and is copied whole.
  if (i == size) return std::string(text, size);
  std::string out(text, i);
  out.reserve(size + 8);
  while (i < size) {
    if (data[i] < 0x80) {
      out.push_back(text[i++]);
      continue;
    }
    char32_t c;
    size_t n = DecodeOne(data + i, size - i, c);
    // A genuine U+FFFD in the input has these same three bytes, so it needs no case of its own. A
    // single bad byte grows to three, which is why the output can exceed the input.
    if (c == 0xFFFD) {
      out.append("\xEF\xBF\xBD");
    } else {
      out.append(text + i, n);
    }
    i += n;
  }
  return out;
}

}  // namespace xstream_detail

// ---- XStream ----

std::string XStream::ReadString(bool endZero) {
  int32_t len = ReadInt32();
  if (len <= 0) return {};
  // Tested before reading, so a length larger than the rest of the stream fails instead of giving
  // a shortened text.
  if (len > GetLeftReadLength()) throw XEndOfStreamError();
  XBytes bytes = ReadBytes(endZero ? len - 1 : len);
  if (endZero) ReadByte();
  ReadAlign(4);
  return xstream_detail::DecodeUtf8(bytes.data(), bytes.size());
}

void XStream::WriteString(std::string_view v, bool endZero) {
  // The largest int32 value is refused as well, because n + 1 must still fit when a zero end is
  // added.
  if (v.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw std::invalid_argument("WriteString: text too long");
  }
  int32_t n = static_cast<int32_t>(v.size());
  // An empty text is the length alone, without zero end or padding; ReadString likewise returns
  // before it aligns.
  if (n == 0) {
    WriteInt32(0);
    return;
  }
  // The length counts the zero end. From position 0, "abc" with it is 4 + 3 + 1 = 8 bytes and
  // needs no padding; without it, 7 bytes and one of padding.
  WriteInt32(endZero ? n + 1 : n);
  WriteBytes(std::span(reinterpret_cast<const uint8_t*>(v.data()), v.size()));
  if (endZero) WriteByte(0);
  WriteAlign(4);
}

std::optional<std::string> XStream::ReadStrToZero(int32_t readLenLimit) { return ReadStrToZero(*this, readLenLimit); }

// Reads up to a zero byte, the limit or the end of the stream. The zero is consumed but not
// returned, and an empty result is null. The limit counts bytes, so it can cut a character, whose
// remains decode to U+FFFD.
std::optional<std::string> XStream::ReadStrToZero(XStream& reader, int32_t readLenLimit) {
  if (readLenLimit <= 0) return std::nullopt;
  std::string bytes;
  for (int32_t i = 0; i < readLenLimit; ++i) {
    if (reader.GetPosition() >= reader.GetLength()) break;
    uint8_t b = reader.ReadByte();
    if (b == 0) break;
    bytes.push_back(static_cast<char>(b));
  }
  if (bytes.empty()) return std::nullopt;
  return xstream_detail::DecodeUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// At position 6 with size 4 the remainder is 2, so two bytes are skipped. Their values are
// ignored.
void XStream::ReadAlign(int32_t size) {
  if (size <= 0) return;
  uint32_t r = static_cast<uint32_t>(GetPosition()) % static_cast<uint32_t>(size);
  if (r == 0) return;
  for (uint32_t i = r; i < static_cast<uint32_t>(size); ++i) ReadByte();
}

void XStream::WriteAlign(int32_t size) {
  if (size <= 0) return;
  uint32_t r = static_cast<uint32_t>(GetPosition()) % static_cast<uint32_t>(size);
  if (r == 0) return;
  XBytes pad(static_cast<size_t>(size) - r, 0x11);
  WriteBytes(pad);
}

// ---- XStreamReader ----

XStreamReader::XStreamReader() : mMemoryStream(std::make_shared<XMemoryStream>()) {}

XStreamReader::XStreamReader(XBytes bytes) : mMemoryStream(std::make_shared<XMemoryStream>(std::move(bytes))) {}

XStreamReader::XStreamReader(const uint8_t* data, size_t size)
    : mMemoryStream(std::make_shared<XMemoryStream>(XBytes(data, data + size))) {}

// The caller's stream is shared, position included, so reads here move it for every holder. The
// weak mark makes Dispose leave it open.
XStreamReader::XStreamReader(std::shared_ptr<XMemoryStream> stream) : mMemoryStream(std::move(stream)) {
  if (!mMemoryStream) throw std::invalid_argument("XStreamReader: no stream");
  mWeakStream = true;
}

void XStreamReader::Dispose() {
  if (mMemoryStream && !mWeakStream) mMemoryStream->Close();
  mMemoryStream.reset();
}

std::optional<XBytes> XStreamReader::ReadToEnd() {
  XMemoryStream& s = Stream();
  XBytes out(s.Cursor(), s.Cursor() + s.Left());
  s.Advance(out.size());
  return out;
}

uint8_t XStreamReader::ReadByte() {
  XMemoryStream& s = Stream();
  if (s.Left() == 0) throw XEndOfStreamError();
  uint8_t b = *s.Cursor();
  s.Advance(1);
  return b;
}

// Returns fewer bytes when the stream ends early, whereas ReadByte throws.
XBytes XStreamReader::ReadBytes(int32_t len) {
  if (len < 0) throw std::invalid_argument("ReadBytes: negative length");
  XMemoryStream& s = Stream();
  size_t n = std::min(static_cast<size_t>(len), s.Left());
  XBytes out(s.Cursor(), s.Cursor() + n);
  s.Advance(n);
  return out;
}

char32_t XStreamReader::ReadChar() {
  XMemoryStream& s = Stream();
  if (s.Left() == 0) throw XEndOfStreamError();
  char32_t c;
  s.Advance(xstream_detail::DecodeOne(s.Cursor(), s.Left(), c));
  return c;
}

// The length counts characters, not bytes, so more bytes than `len` may be consumed.
std::string XStreamReader::ReadChars(int32_t len) {
  if (len < 0) throw std::invalid_argument("ReadChars: negative length");
  XMemoryStream& s = Stream();
  std::string out;
  for (int32_t i = 0; i < len && s.Left() > 0; ++i) {
    char32_t c;
    s.Advance(xstream_detail::DecodeOne(s.Cursor(), s.Left(), c));
    xstream_detail::AppendUtf8(out, c);
  }
  return out;
}

std::string XStreamReader::ReadString(bool endZero) {
  int32_t len = ReadInt32();
  if (len <= 0) return {};
  XMemoryStream& s = Stream();
  if (static_cast<size_t>(len) > s.Left()) throw XEndOfStreamError();
  // Decodes straight from the stream's memory, without the byte array that XStream::ReadString
  // makes, and before Advance moves the cursor past the text.
  std::string text = xstream_detail::DecodeUtf8(s.Cursor(), static_cast<size_t>(endZero ? len - 1 : len));
  s.Advance(static_cast<size_t>(len));  // the zero end, when there is one, is skipped unchecked
  ReadAlign(4);
  return text;
}

// ---- XStreamWriter ----

XStreamWriter::XStreamWriter() : mMemoryStream(std::make_shared<XMemoryStream>()) {}

// Closes the stream even if others still hold it; a second call does nothing.
void XStreamWriter::Dispose() {
  if (mMemoryStream) mMemoryStream->Close();
  mMemoryStream.reset();
}

void XStreamWriter::WriteBytes(std::span<const uint8_t> bytes, int32_t index, int32_t count) {
  // The signs are tested before the casts, since a negative value would turn into a huge size_t.
  if (index < 0 || count < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > bytes.size()) {
    throw std::invalid_argument("WriteBytes: range outside the array");
  }
  Put(bytes.data() + index, static_cast<size_t>(count));
}

void XStreamWriter::WriteChars(std::string_view chars) {
  XBytes out = xstream_detail::AsciiBytes(chars);
  Put(out.data(), out.size());
}

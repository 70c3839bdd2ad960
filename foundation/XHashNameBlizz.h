#pragma once
// XHashNameBlizz: a name known by three hashes (slot position, check A, check B). Base of the pak
// index records. Two records name the same thing when their three hashes are equal; `id` (the key
// in the table that last took the record) takes no part in that.

#include <cstdint>
#include <string_view>

class XStream;

class XHashNameBlizz {
 public:
  virtual ~XHashNameBlizz() = default;

  // An empty name zeroes all four fields; a name sets the three hashes and leaves `id`.
  void SetHashName(std::string_view s);
  bool IsSameHashName(const XHashNameBlizz& that) const {
    return hashOffset == that.hashOffset && hashA == that.hashA && hashB == that.hashB;
  }
  bool IsSameHashName(uint32_t offset, uint32_t a, uint32_t b) const {
    return hashOffset == offset && hashA == a && hashB == b;
  }
  // Three uint32 through the stream: 12 bytes, little-endian when written.
  void WriteHashName(XStream& stream) const;
  void ReadHashName(XStream& stream);

  void Clear() { id = 0, hashOffset = 0, hashA = 0, hashB = 0; }
  // Subclasses extend this to copy their own fields.
  virtual void Copy(const XHashNameBlizz& that) {
    id = that.id;
    hashOffset = that.hashOffset;
    hashA = that.hashA;
    hashB = that.hashB;
  }

  int32_t GetId() const { return id; }
  void SetId(int32_t v) { id = v; }
  uint32_t GetHashOffset() const { return hashOffset; }
  uint32_t GetHashA() const { return hashA; }
  uint32_t GetHashB() const { return hashB; }

  int32_t id = 0;
  uint32_t hashOffset = 0;
  uint32_t hashA = 0;
  uint32_t hashB = 0;
};

#pragma once
// A text asset: a named block of bytes, read as text or as bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class TextAsset : public Object {
 public:
  TextAsset(std::string name, std::vector<std::uint8_t> bytes)
      : Object(std::move(name)), mBytes(std::move(bytes)) {}
  TextAsset(std::string name, std::string_view text)
      : Object(std::move(name)), mBytes(text.begin(), text.end()) {}

  static std::shared_ptr<TextAsset> Create(std::string name, std::vector<std::uint8_t> bytes) {
    return std::make_shared<TextAsset>(std::move(name), std::move(bytes));
  }

  const std::vector<std::uint8_t>& bytes() const { return mBytes; }
  // The bytes as UTF-8 text, without a leading byte-order mark.
  std::string text() const {
    std::size_t skip =
        mBytes.size() >= 3 && mBytes[0] == 0xEF && mBytes[1] == 0xBB && mBytes[2] == 0xBF ? 3 : 0;
    return std::string(mBytes.begin() + static_cast<std::ptrdiff_t>(skip), mBytes.end());
  }
  std::size_t dataSize() const { return mBytes.size(); }

 private:
  std::vector<std::uint8_t> mBytes;
};

}  // namespace engine

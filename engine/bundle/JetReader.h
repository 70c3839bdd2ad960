#pragma once
// Reading a .jet asset bundle: every count, length, offset and index is checked against the
// bytes present before it is used, and a bundle that fails any check is refused whole. Safe on
// any thread; touches no engine object.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/bundle/JetData.h"

namespace engine::jet {

struct ReadResult {
  std::shared_ptr<const BundleData> bundle;  // null when refused
  std::string error;                         // the failed check
};

// Checks and parses a whole bundle. With a check value (not 0) the CRC-32 of bytes 32 to the
// end is computed and must equal it; with 0 it is not computed.
ReadResult ReadBundle(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::uint32_t checkValue = 0);

// The object tree of the scene entry `asset` of a bundle that ReadBundle accepted (any thread).
// Null with the reason in `error` when the entry is not a scene.
std::optional<SceneData> ReadScene(const BundleData& data, std::size_t asset, std::string* error = nullptr);

// The CRC-32 of bytes 32 to the end (0 for fewer bytes), as the head records it.
std::uint32_t BundleCrc(std::span<const std::uint8_t> bytes);

// Whether the bytes start like a bundle (magic); the full checks are ReadBundle's.
bool LooksLikeBundle(std::span<const std::uint8_t> bytes);

}  // namespace engine::jet

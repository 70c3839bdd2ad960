#pragma once
// Text positions count characters (code points), never bytes: UTF-8 read into code points and
// cut at a character boundary, so a sequence is never split. A malformed byte counts as one
// character (U+FFFD) on its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xtext {

// The byte length of the character starting at `at` (1 for a malformed byte).
size_t CharLength(std::string_view s, size_t at);
std::vector<uint32_t> CodePoints(std::string_view s);
size_t CharCount(std::string_view s);
// The first `count` characters (the whole text when it has fewer).
std::string FirstChars(std::string_view s, size_t count);

}  // namespace xtext

#pragma once
// Player names reach every peer: trimmed, without control characters, at most 16 characters;
// a blank name is empty.
#include <string>
#include <string_view>

namespace hd {

inline constexpr size_t kNickNameLength = 16;
std::string CleanNickName(std::string_view typed);

}  // namespace hd

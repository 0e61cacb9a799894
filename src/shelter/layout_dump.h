#pragma once
// The layout dump for tools and debugging: runs a floor's generation headless, through the
// room settings, and gives the room list that would be published, as JSON.
#include "platform/core/result.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace hd::shelter {

/// The floor a dump uses when none is named.
inline constexpr std::string_view kDefaultDumpFloor = "Shelter1";

/// Published room list of `floor` generated with `seed`, as indented JSON.
Result<std::string> DumpShelterLayout(uint64_t seed, std::string_view floor = kDefaultDumpFloor);

/// True when the arguments ask for a layout dump ("--dump-shelter-layout").
bool WantsShelterLayoutDump(std::span<const std::string_view> args);
/// Handles `--dump-shelter-layout --seed S [--floor NAME]`: the JSON to `out`, exit 0; a bad
/// flag or floor is explained on `err`, exit 2.
int RunShelterLayoutDump(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace hd::shelter

#pragma once
// The text form of the master's per-player room properties ("Waiting", "Looted"): one
// "<actor> <text>" line per entry.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hd {

using ActorLine = std::pair<int, std::string>;

std::string ActorLinesText(const std::vector<ActorLine>& lines);
/// Reads that text. Lines that are not a positive actor number, one space and a non-empty text
/// are skipped: what another peer wrote never throws here.
std::vector<ActorLine> ReadActorLines(std::string_view text);

}  // namespace hd

/*
 * Converts between a list of actor and text pairs and newline-separated text, where the pair (3,
 * "Cave") becomes "3 Cave".
 */
#include "online/actor_lines.h"

#include <algorithm>
#include <charconv>

namespace hd {

std::string ActorLinesText(const std::vector<ActorLine>& lines) {
    std::string out;
    for (const auto& [actor, text] : lines) out += std::to_string(actor) + ' ' + text + '\n';
    return out;
}

std::vector<ActorLine> ReadActorLines(std::string_view text) {
    std::vector<ActorLine> out;
    while (!text.empty()) {
        // Without a final newline `find` gives npos, which is cut to the text's length, so the
        // last line is still read.
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t space = line.find(' ');
        if (space == std::string_view::npos || space + 1 >= line.size()) continue;
        int actor = 0;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + space, actor);
        // The number must fill everything before the space: "3x Cave" stops at the x and is
        // skipped.
        if (ec != std::errc() || ptr != line.data() + space || actor <= 0) continue;
        out.emplace_back(actor, std::string(line.substr(space + 1)));
    }
    return out;
}

}  // namespace hd

/*
 * Checks JSON text in one pass without parsing it: byte count first, then bracket depth, stopping
 * at the first limit passed.
 */
#include "platform/core/json_limits.h"

#include <fmt/format.h>

namespace hd {

std::optional<std::string> JsonLimitProblem(std::string_view text, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes)
        return fmt::format("{} bytes, more than the limit of {} bytes", text.size(), limits.maxBytes);
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so in "a\"[" the inner quote does not end the string
            // and the bracket stays uncounted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[[" is refused at byte 2.
            if (++depth > limits.maxDepth)
                return fmt::format("nested deeper than {} levels (at byte {})", limits.maxDepth, i);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace hd

#pragma once
// Limits on JSON text read from disk or from a peer, checked before parsing: a document far
// larger or deeper than anything the game writes is refused instead of exhausting memory or
// the stack of a recursive reader or writer.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hd {

struct JsonLimits {
    size_t maxBytes = size_t(64) << 20;  ///< 64 MiB
    int maxDepth = 64;                   ///< nested arrays and objects
};

/// Why `text` exceeds the limits ("nested deeper than 64 levels"), or nothing when it does not.
/// Only brackets outside strings count; the text need not be valid JSON.
std::optional<std::string> JsonLimitProblem(std::string_view text, const JsonLimits& limits = {});

}  // namespace hd

#pragma once
// CSV text to rows; used by LoadCsv and its tests.
#include "platform/core/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace hd::resources::detail {

/// Splits comma-separated text into rows. Fields may be quoted ("a, b", "say ""hi"""), and a
/// quoted field may span lines. Rows end at "\n" or "\r\n"; empty lines are skipped, and a
/// leading UTF-8 byte-order mark is dropped. Errors name `source` and the line.
Result<std::vector<std::vector<std::string>>> ParseCsv(std::string_view text, std::string_view source);

}  // namespace hd::resources::detail

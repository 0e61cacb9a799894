#pragma once
// Whole-file writes that either fully happen or leave the old file in place.
#include "platform/core/result.h"

#include <filesystem>
#include <string_view>

namespace hd {

/// Writes `bytes` to a temp file beside `path`, fsyncs it, renames it over `path` and
/// fsyncs the folder. Creates the folder if needed. The error names the file and the cause.
/// `mode` is the new file's permission bits (0600 for a file only its owner may read).
Result<void> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0644);

/// `base` if no such file exists, else `base` with "-2", "-3"... appended, the first free one.
std::filesystem::path FreePath(const std::filesystem::path& base);

}  // namespace hd

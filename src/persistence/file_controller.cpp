/*
 * Resolves record names to ".bytes" paths under one process-wide folder and moves raw bytes to and
 * from them; FileController's Save and Load get the path first, then write or read.
 */
#include "persistence/file_controller.h"

#include "platform/prefs/atomic_file.h"

#include <fstream>
#include <iterator>

namespace hd {
namespace {

std::filesystem::path& Folder() {
    // Built on first call, so code running during static initialisation can already use it.
    static std::filesystem::path folder = HD_CONTENT_DIR;
    return folder;
}

}  // namespace

void SetDataFolder(std::filesystem::path folder) { Folder() = std::move(folder); }
const std::filesystem::path& DataFolder() { return Folder(); }

namespace detail {

Result<std::filesystem::path> BytesFilePath(const std::string& name) {
    std::filesystem::path relative(name + ".bytes");
    // An empty name would give a bare ".bytes" file, and joining an absolute path with `/` would
    // drop the data folder.
    bool escapes = name.empty() || relative.is_absolute() || relative.has_root_name();
    // Whole path parts are compared: "a/../b" is refused, while "a..b" passes.
    for (const auto& part : relative)
        if (part == "..") escapes = true;
    if (escapes) return Error{fmt::format("file name \"{}\" must stay inside {}", name, DataFolder().string())};
    return DataFolder() / relative;
}

Result<void> WriteBytesFile(const std::filesystem::path& path, const Bytes& bytes) {
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<std::optional<Bytes>> ReadBytesFile(const std::filesystem::path& path) {
    std::error_code ec;
    // Success holding no bytes, so Load returns nothing without logging an error; an existing
    // empty file gives zero bytes instead.
    if (!std::filesystem::exists(path, ec)) return std::optional<Bytes>();
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{fmt::format("{}: cannot be opened", path.string())};
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Error{fmt::format("{}: cannot be read", path.string())};
    return std::optional<Bytes>(std::move(bytes));
}

}  // namespace detail
}  // namespace hd

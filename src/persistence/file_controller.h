#pragma once
// A record kept as a ".bytes" file (the byte form of byte_array.h) in the read-only data
// folder, for authoring tools; the running game does not write there.
#include "persistence/byte_array.h"
#include "platform/core/log.h"

#include <filesystem>
#include <optional>
#include <string>

namespace hd {

namespace detail {
/// `<data folder>/<name>.bytes`, or an error when the name would leave the folder.
Result<std::filesystem::path> BytesFilePath(const std::string& name);
Result<void> WriteBytesFile(const std::filesystem::path& path, const Bytes& bytes);
/// The file's bytes; nothing when it does not exist; an error when it cannot be read.
Result<std::optional<Bytes>> ReadBytesFile(const std::filesystem::path& path);
}  // namespace detail

/// The data folder (default: the content folder).
void SetDataFolder(std::filesystem::path folder);
const std::filesystem::path& DataFolder();

template <typename T>
class FileController {
public:
    FileController(T record, std::string name) : record_(std::move(record)), name_(std::move(name)) {}
    explicit FileController(std::string name) : name_(std::move(name)) {}

    /// Writes the record's bytes atomically and logs "Save class <path>".
    Result<void> Save() const {
        auto path = detail::BytesFilePath(name_);
        if (!path) return Error{path.error()};
        auto written = detail::WriteBytesFile(*path, ToByteArray(record_));
        if (!written) return written;
        log::Info("Save class {}", path->string());
        return Ok();
    }

    /// The record read from the file (logs "Load class"), or nothing when the file does not
    /// exist. A file that cannot be read or decoded is logged as an error and gives nothing.
    std::optional<T> Load() const {
        auto path = detail::BytesFilePath(name_);
        if (!path) {
            log::Error("Load class: {}", path.error());
            return std::nullopt;
        }
        auto bytes = detail::ReadBytesFile(*path);
        if (!bytes) {
            log::Error("Load class: {}", bytes.error());
            return std::nullopt;
        }
        if (!*bytes) return std::nullopt;
        auto record = FromByteArray<T>(**bytes);
        if (!record) {
            log::Error("Load class: {}: {}", path->string(), record.error());
            return std::nullopt;
        }
        log::Info("Load class");
        return std::move(*record);
    }

private:
    T record_{};
    std::string name_;
};

}  // namespace hd

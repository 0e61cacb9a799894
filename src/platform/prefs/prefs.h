#pragma once
// Key-value preferences of one profile, kept as one JSON object in `<profile>/prefs.json`.
// Flushes are atomic (temp file, fsync, rename, fsync folder). A file that cannot be parsed
// (or is larger than 64 MiB, or nested deeper than 64 levels) is moved aside to
// `prefs.json.corrupt-<UTC time>` and the store starts empty.
#include "platform/core/engine.h"
#include "platform/core/result.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace hd {

class PrefStore {
public:
    /// Opens (or starts) the store kept in `file`. An empty path keeps the store in memory only.
    explicit PrefStore(std::filesystem::path file);

    bool HasKey(std::string_view key) const;
    /// True when the key holds a string (a hand-edited file may hold anything).
    bool HasString(std::string_view key) const;
    /// Stores a copy of `from`'s value, whatever its type, under `to`. Nothing when `from` is absent.
    void CopyKey(std::string_view from, std::string_view to);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);

    /// Writes the store to disk if it changed since the last flush.
    Result<void> Flush();
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
    bool dirty_ = false;
    bool writeBlocked_ = false;  ///< the unreadable file could not be moved aside; never write over it
};

/// Flushes the process store (Prefs()) when the application pauses and when it quits, after
/// every component has had its say, so no setting is lost. Add it to the engine once.
class PrefsFlushSystem : public EngineSystem {
public:
    void ApplicationPause(bool paused) override;
    void Shutdown() override;
};

/// The profile's store, set by the application at start-up (tests may set their own).
/// Until one is set, a memory-only store that is never written.
PrefStore& Prefs();
void SetPrefs(PrefStore* store);

}  // namespace hd

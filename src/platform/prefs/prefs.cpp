/*
 * Keeps preferences as one JSON object in memory and saves it to a file on request. The
 * constructor loads the file, or moves an unreadable one aside and starts empty; if even the move
 * fails, saving is blocked for the run. Getters return the fallback when a key is missing or holds
 * the wrong type, while changes only mark the store dirty. Flush does the writing, and the flush
 * system calls it on pause and at shutdown. Code reaches the active store through Prefs, which
 * falls back to a store with no file.
 */
#include "platform/prefs/prefs.h"

#include "platform/core/json_limits.h"
#include "platform/core/log.h"
#include "platform/core/player_notice.h"
#include "platform/prefs/atomic_file.h"

#include <fmt/chrono.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace hd {
namespace {

using Json = nlohmann::ordered_json;

std::string UtcStamp() {
    // Cut to whole seconds so that no fraction ends up in the file name.
    auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return fmt::format("{:%Y%m%dT%H%M%SZ}", now);
}

/// The file's object, or why it cannot be read: not one JSON object, or beyond the size or
/// nesting limits (which nothing the game writes comes near).
Result<Json> ReadObject(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return Error{ec.message()};
    const JsonLimits limits;
    // Checked before reading, so an oversized file is never loaded into memory.
    if (size > limits.maxBytes) return Error{fmt::format("{} bytes, more than the limit of {} bytes", size, limits.maxBytes)};
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return Error{"cannot be read"};
    const std::string content = text.str();
    // Runs on the raw text, ahead of the parser, so input beyond the limits is not parsed at all.
    if (auto problem = JsonLimitProblem(content, limits)) return Error{*problem};
    // With exceptions turned off, bad input comes back as a discarded value, tested next.
    Json parsed = Json::parse(content, nullptr, false);
    if (parsed.is_discarded()) return Error{"not JSON"};
    if (!parsed.is_object()) return Error{fmt::format("a JSON {}, not an object", parsed.type_name())};
    return parsed;
}

// Not owned. Null makes Prefs use its memory-only store.
PrefStore* current = nullptr;

}  // namespace

PrefStore::PrefStore(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code ec;
    // An empty path means a store that lives in memory only. A missing file is the normal first
    // run and raises no notice.
    if (file_.empty() || !std::filesystem::exists(file_, ec)) return;
    auto parsed = ReadObject(file_);
    if (parsed) {
        values_ = std::move(*parsed);
        return;
    }
    // Keep the unreadable file for recovery; the store starts empty.
    auto aside = FreePath(file_.string() + ".corrupt-" + UtcStamp());
    // Once the file is moved away, a later Flush cannot overwrite it.
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        log::Error("Preferences {} cannot be read ({}) nor moved aside ({}); they are left untouched and "
                   "nothing is written over them",
                   file_.string(), parsed.error(), ec.message());
        // The unreadable file is still at file_, so Flush has to refuse to replace it.
        writeBlocked_ = true;
        PlayerNotices::Post(fmt::format("The saved settings and game could not be read ({}); nothing will be saved "
                                        "over {} in this run.",
                                        parsed.error(), file_.string()));
        return;
    }
    log::Error("Preferences {} cannot be read ({}); moved aside to {} and starting empty", file_.string(),
               parsed.error(), aside.string());
    PlayerNotices::Post(fmt::format("The saved settings and game could not be read ({}); they were kept as {} "
                                    "and a new game starts.",
                                    parsed.error(), aside.filename().string()));
}

bool PrefStore::HasKey(std::string_view key) const { return values_.contains(key); }

bool PrefStore::HasString(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_string();
}

void PrefStore::CopyKey(std::string_view from, std::string_view to) {
    auto it = values_.find(from);
    if (it == values_.end()) return;
    // Copied out first: inserting a new key can reallocate the ordered object's storage and leave
    // the iterator dangling.
    Json value = *it;
    values_[std::string(to)] = std::move(value);
    dirty_ = true;
}

void PrefStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting a missing key leaves the store clean, which spares a file write.
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PrefStore::DeleteAll() {
    if (values_.empty()) return;
    values_ = Json::object();
    dirty_ = true;
}

std::string PrefStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

// A number stored as a float gives the fallback, even 3.0, because only JSON integers are
// accepted.
int PrefStore::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number_integer()) return fallback;
    // A hand-edited file may hold a number no int can carry.
    if (it->is_number_unsigned()) {
        // The parser stores non-negative integers as unsigned. 3000000000 is above 2147483647, so
        // it yields the fallback instead of wrapping.
        auto value = it->get<uint64_t>();
        return value <= uint64_t(std::numeric_limits<int>::max()) ? int(value) : fallback;
    }
    // Reached by negative numbers from the file and by values SetInt stored in this run.
    auto value = it->get<int64_t>();
    bool fits = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    return fits ? int(value) : fallback;
}

// Accepts integers too, so a stored 5 reads as 5.0.
float PrefStore::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_number() ? it->get<float>() : fallback;
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    dirty_ = true;
}

void PrefStore::SetInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
    dirty_ = true;
}

void PrefStore::SetFloat(std::string_view key, float value) {
    // Every float fits exactly in a double, so the value reads back unchanged, though 0.1f appears
    // in the file as 0.10000000149011612.
    values_[std::string(key)] = double(value);
    dirty_ = true;
}

// Does nothing when there is no change or no file. dirty_ is cleared only after a successful
// write, so a failed flush is tried again by the next call.
Result<void> PrefStore::Flush() {
    if (!dirty_ || file_.empty()) return Ok();
    if (writeBlocked_)
        return Error{fmt::format("Preferences not saved: {} is unreadable and kept as it is", file_.string())};
    // Text that is not UTF-8 is written with replacement characters rather than failing the flush.
    const std::string text = values_.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    // Never write a file the next start would refuse to read.
    if (auto problem = JsonLimitProblem(text)) {
        log::Error("Preferences not saved: {} would be {}", file_.string(), *problem);
        return Error{fmt::format("{} would be {}", file_.string(), *problem)};
    }
    auto written = WriteFileAtomically(file_, text);
    if (!written) {
        log::Error("Preferences not saved: {}", written.error());
        return written;
    }
    dirty_ = false;
    return Ok();
}

// Values set in the fallback store last until the process ends and are not carried over to a store
// installed later.
PrefStore& Prefs() {
    if (current) return *current;
    static PrefStore memoryOnly{std::filesystem::path()};
    return memoryOnly;
}

// The caller keeps ownership and must pass null or another store before destroying this one.
void SetPrefs(PrefStore* store) { current = store; }

void PrefsFlushSystem::ApplicationPause(bool paused) {
    // The store logs a failed flush itself; the game goes on and tries again later.
    if (paused) (void)Prefs().Flush();
}

// Runs after the last chance to save on pause, so the store given to SetPrefs must still be alive
// here.
void PrefsFlushSystem::Shutdown() { (void)Prefs().Flush(); }

}  // namespace hd

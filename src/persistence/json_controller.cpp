/*
 * Preference-store steps behind the JSON front end: storing text with an immediate flush, fetching
 * it, and setting an unreadable save aside under a fresh key before a new game replaces it.
 */
#include "persistence/json_controller.h"

#include "platform/core/player_notice.h"

#include <fmt/chrono.h>

#include <chrono>

namespace hd::JsonCore::detail {

std::string UtcStamp() {
    // Whole seconds keep a fraction out of the stamp: 03:04:05.678 ends as T030405Z.
    auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return fmt::format("{:%Y%m%dT%H%M%SZ}", now);
}

Result<void> StoreAndFlush(PrefStore& store, std::string_view key, const std::string& text) {
    store.SetString(key, text);
    // A failed flush is reported but does not undo SetString.
    auto flushed = store.Flush();
    if (!flushed) return Error{fmt::format("preference \"{}\" not written: {}", key, flushed.error())};
    return Ok();
}

Result<std::string> StoredText(const PrefStore& store, std::string_view key) {
    if (!store.HasKey(key)) return Error{fmt::format("no preference \"{}\"", key)};
    return store.GetString(key);
}

void KeepUnreadable(PrefStore& store, std::string_view key, std::string_view reason) {
    std::string base = fmt::format("{}.unreadable-{}", key, UtcStamp());
    std::string aside = base;
    // A second copy within the same second gets "-2", then "-3", so no earlier copy is
    // overwritten.
    for (int n = 2; store.HasKey(aside); ++n) aside = fmt::format("{}-{}", base, n);
    // Copies by key because the value may not be a text; the original stays in place.
    store.CopyKey(key, aside);
    auto flushed = store.Flush();
    log::Error("Saved game \"{}\" cannot be read ({}); kept as preference \"{}\"{}", key, reason, aside,
               flushed ? "" : fmt::format(" (not yet on disk: {})", flushed.error()));
    PlayerNotices::Post(fmt::format("The saved game could not be read and was kept aside as \"{}\"; a new game starts.",
                                    aside));
}

}  // namespace hd::JsonCore::detail

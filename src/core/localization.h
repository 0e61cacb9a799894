#pragma once
// The localisation table: every visible text is looked up by key in the current language.
#include "core/game_event.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hd {

class LocalizationManager {
public:
    using Table = std::map<std::string, std::map<std::string, std::string>>;  // language -> key -> text

    /// Language names by index (`LanguageToInt`).
    static const std::vector<std::string>& Languages();

    /// Reads the text resource at `path` unless the table already holds a language. A missing
    /// resource is logged once per run; lookups then show their keys.
    static void Read(std::string_view path = "Localization");
    /// Adds the rows of one localisation text to the table.
    static void ReadText(std::string_view text);
    /// Empties the table and returns to English (tests, reloads).
    static void Clear();
    static const Table& Dictionary() { return dictionary_; }
    /// Rows of the table that could not be read as they stand (too few columns, no key, a
    /// repeated key) and a missing table, one message each, since the last Clear. The game
    /// goes on with them (a missing key shows the key itself); the content check counts them.
    static const std::vector<std::string>& Problems() { return problems_; }

    /// Text of `key` in the current language, or the key itself.
    static std::string Localize(std::string_view key);
    /// The looked-up text with "{0}", "{1}"... replaced by the values.
    static std::string Localize(std::string_view key, const std::vector<std::string>& values);

    static const std::string& Language() { return language_; }
    static void SetLanguage(std::string name);
    /// Index of the current language; a name outside the list reads as 0.
    static int LanguageToInt();
    /// Sets the language by index; an index outside the list keeps the language
    /// (listeners are told either way).
    static void SetLanguageToInt(int index);
    /// Sets English.
    static void AutoLanguage() { SetLanguage("English"); }

    /// Raised on every language change.
    static GameEvent<> LocalizationChanged;

private:

    static Table dictionary_;
    static std::vector<std::string> problems_;
    static std::string language_;
    static bool missingLogged_;  ///< the table's resource is absent; said once, not per lookup
};

/// Composite formatting: "{0}" -> values[0] and so on; an index without a value stays as written.
std::string FormatComposite(std::string_view format, const std::vector<std::string>& values);

}  // namespace hd

#pragma once
// The content check of the localisation table: every text key the game's screens show (the
// HUD with its menus, panels and prompts, the loading overlay, the intro) must have a text in
// every language of the table, and no row may be left in English in every other language.
#include <string>
#include <vector>

namespace hd::app {

/// One message per key and language without a text; none when the table covers the screens.
std::vector<std::string> CheckScreenTexts();

/// Keys whose every language shows the English text, which holds a letter: rows nobody
/// translated. A language's own name ("Language." keys) reads the same everywhere by design.
std::vector<std::string> UntranslatedKeys();

/// The keys without a text in some language of `table`'s text (for tests), as "Language: key".
std::vector<std::string> TextGaps(const std::vector<std::string>& keys);

}  // namespace hd::app

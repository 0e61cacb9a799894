#pragma once
// The content check of the localisation table: every text key the game's screens show (the
// HUD with its menus, panels and prompts, the loading overlay, the intro) must have a text in
// every language of the table, and every row of the table must be translated: a text in every
// language, the same `{n}` placeholders as the English text, and German and Russian not left
// as the English words.
#include <string>
#include <vector>

namespace hd::app {

/// One message per key and language without a text; none when the table covers the screens.
std::vector<std::string> CheckScreenTexts();

/// What is wrong with the rows of the loaded table, one message each: a language without a
/// text for a key, a text whose `{n}` placeholders differ from the English text's, and a German
/// or Russian text left as the English one while it holds a letter. A language's own name
/// ("Language." keys) and a few words German shares with English ("OK", "Online", weapon
/// names) read the same by design.
std::vector<std::string> TranslationProblems();

/// The keys without a text in some language of `table`'s text (for tests), as "Language: key".
std::vector<std::string> TextGaps(const std::vector<std::string>& keys);

}  // namespace hd::app

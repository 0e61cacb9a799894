/*
 * Turns a comma-separated text into a table of language, key and text, and answers lookups from
 * it. The first Localize on an empty table calls Read, which loads the resource and hands it to
 * ReadText; that splits rows, hides quoted commas, splits columns and stores the cells. Faulty
 * rows are noted in `problems_` but still stored. The table, the language and the listeners are
 * static, so the whole program shares them, and a language change reaches components through
 * LocalizationChanged.
 */
#include "core/localization.h"

#include "platform/core/log.h"
#include "platform/resources/resources.h"

#include <algorithm>
#include <cctype>

namespace hd {

LocalizationManager::Table LocalizationManager::dictionary_;
std::vector<std::string> LocalizationManager::problems_;
std::string LocalizationManager::language_ = "English";
bool LocalizationManager::missingLogged_ = false;
GameEvent<> LocalizationManager::LocalizationChanged;

namespace {

// Replaces in one pass over the old text, so inserted text is not searched again. `from` must not
// be empty, or the search would never advance.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (text.find(from) == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
        out.append(text, start, at - start);
        out.append(to);
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

// Gives one part more than there are separators: "a,,b" becomes "a", "", "b". An empty line still
// gives one empty part, so element 0 can be read without a check.
std::vector<std::string> Split(std::string_view line, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = line.find(separator, start)) != std::string_view::npos; start = at + 1)
        parts.emplace_back(line.substr(start, at - start));
    parts.emplace_back(line.substr(start));
    return parts;
}

std::string Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

// In one row, the shortest run between two double quotes loses its quotes and has its
// commas hidden as "[comma]", so the column split leaves it whole.
std::string HideQuotedCommas(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // For example, k,"a,b",c becomes k,a[comma]b,c. A quote with no partner, or one directly
        // followed by another quote, is copied as it stands, so ""a,b"" becomes "a[comma]b" with
        // one pair of quotes left.
        const size_t close = text[i] == '"' ? text.find('"', i + 1) : std::string_view::npos;
        if (close == std::string_view::npos || close == i + 1) {
            out += text[i];
            continue;
        }
        std::string inner(text.substr(i + 1, close - i - 1));
        ReplaceAll(inner, ",", "[comma]");
        out += inner;
        i = close;
    }
    return out;
}

// "^" separates the lines of a cell; each one becomes a line break, so "a^b^a" is three lines.
std::string JoinCaretLines(const std::string& cell) {
    std::string out = cell;
    std::replace(out.begin(), out.end(), '^', '\n');
    return out;
}

}  // namespace

const std::vector<std::string>& LocalizationManager::Languages() {
    static const std::vector<std::string> names{"English",  "Russian", "Deutsch",  "Italiano",
                                                "Francais", "Espanol", "Portugues"};
    return names;
}

void LocalizationManager::Read(std::string_view path) {
    if (!dictionary_.empty()) return;
    auto text = resources::LoadText(path);
    if (!text) {
        // While the table stays empty, each lookup tries to read again; the flag keeps the log and
        // the problem list to one entry until Clear.
        if (!missingLogged_) {
            log::Error("Localization: {}", text.error());
            problems_.push_back(fmt::format("Localization: {}", text.error()));
        }
        missingLogged_ = true;
        return;
    }
    ReadText(*text);
}

void LocalizationManager::ReadText(std::string_view text) {
    // Rows are split first, so a "[Newline]" inside a cell breaks the text, not the row,
    // whatever line-break sequence the file was saved with.
    std::vector<std::string> lines;
    for (std::string& line : Split(text, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Empty lines are dropped before rows are numbered, so the row numbers in the messages
        // below count only the lines kept, with the header as row 1.
        if (line.empty()) continue;
        ReplaceAll(line, "[Newline]", "\n");
        lines.push_back(HideQuotedCommas(line));
    }
    if (lines.empty()) return;

    std::vector<std::string> languages = Split(Trim(lines[0]), ',');
    // Indexing creates the language even when no row follows. The table then counts as filled, and
    // Read does not load the resource again.
    for (size_t j = 1; j < languages.size(); ++j) dictionary_[languages[j]];
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> cells = Split(lines[i], ',');
        // Commas come back only now, after the column split they had to be hidden from.
        for (std::string& cell : cells) ReplaceAll(cell, "[comma]", ",");
        std::string problem;
        // One message per row, the first that fits. Looking in the first language is enough to
        // find a repeated key, because each row is written to every language of the header.
        if (cells[0].empty()) problem = fmt::format("Localization: row {} has no key", i + 1);
        else if (cells.size() < languages.size())
            problem = fmt::format("Localization: row {} (\"{}\") has {} of {} columns", i + 1, cells[0], cells.size(),
                                  languages.size());
        else if (languages.size() > 1 && dictionary_[languages[1]].count(cells[0]))
            problem = fmt::format("Localization: row {} repeats the key \"{}\"", i + 1, cells[0]);
        if (!problem.empty()) {
            log::Error("{}", problem);
            problems_.push_back(std::move(problem));
        }
        // A row with a problem is stored all the same. With the header "key,English,Russian", the
        // row "hi,Hello" gives English "Hello" and Russian an empty text, which a lookup returns
        // instead of the key. A repeated key overwrites the earlier text, and cells beyond the
        // header's columns are ignored.
        for (size_t j = 1; j < languages.size(); ++j)
            dictionary_[languages[j]][cells[0]] = j < cells.size() ? JoinCaretLines(cells[j]) : std::string();
    }
}

// Listeners stay registered and are not told of the return to English.
void LocalizationManager::Clear() {
    dictionary_.clear();
    problems_.clear();
    missingLogged_ = false;
    language_ = "English";
}

std::string LocalizationManager::Localize(std::string_view key) {
    if (dictionary_.empty()) Read("Localization");
    // There is no fallback to another language: an unknown language or a key absent from the
    // current one both end in returning the key.
    if (auto language = dictionary_.find(language_); language != dictionary_.end())
        if (auto entry = language->second.find(std::string(key)); entry != language->second.end()) return entry->second;
    return std::string(key);
}

std::string LocalizationManager::Localize(std::string_view key, const std::vector<std::string>& values) {
    return FormatComposite(Localize(key), values);
}

// The name is not checked against Languages(); with a name the table lacks, lookups return their
// keys.
void LocalizationManager::SetLanguage(std::string name) {
    language_ = std::move(name);
    LocalizationChanged.Raise();
}

int LocalizationManager::LanguageToInt() {
    const auto& names = Languages();
    auto it = std::find(names.begin(), names.end(), language_);
    return it == names.end() ? 0 : int(it - names.begin());
}

void LocalizationManager::SetLanguageToInt(int index) {
    if (index >= 0 && size_t(index) < Languages().size()) language_ = Languages()[size_t(index)];
    LocalizationChanged.Raise();
}

// With the values "3" and "10", "{0} of {1}" becomes "3 of 10". Inserted values are not scanned
// for further placeholders.
std::string FormatComposite(std::string_view format, const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            const size_t close = format.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                const std::string_view digits = format.substr(i + 1, close - i - 1);
                // Allowing five digits at most keeps the number within what std::stoul can hold,
                // so it cannot throw here.
                if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                    digits.size() < 6) {
                    const size_t n = std::stoul(std::string(digits));
                    if (n < values.size()) {
                        out += values[n];
                        i = close;
                        continue;
                    }
                }
            }
        }
        // Only the brace itself is copied when no placeholder matches, and the scan goes on right
        // behind it. In "{a{0}" the inner "{0}" is therefore still replaced.
        out += format[i];
    }
    return out;
}

}  // namespace hd

// A small CSV reader: commas, quoted fields with doubled quotes, fields spanning lines.
#include "platform/resources/detail/csv.h"

#include <fmt/format.h>

namespace hd::resources::detail {

// Reads the text in one pass and stops with an error at the first malformed quoted field. Rows may
// differ in length; nothing here compares them.
Result<std::vector<std::vector<std::string>>> ParseCsv(std::string_view text, std::string_view source) {
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first field.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool rowHasText = false;  // false until the current row holds a character or a comma
    bool fieldStart = true;   // nothing read yet of the current field
    size_t line = 1;

    auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
    };
    auto endRow = [&] {
        // Blank lines give no row, while a line holding only a comma gives two empty fields.
        if (rowHasText) {
            endField();
            rows.push_back(std::move(row));
        }
        row.clear();
        field.clear();
        rowHasText = false;
    };

    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // A quote later in an unquoted field is ordinary text: ab"c keeps it.
        if (c == '"' && fieldStart) {
            // Quoted field: runs to the next lone quote.
            size_t openLine = line;
            rowHasText = true;
            fieldStart = false;
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    return Error{fmt::format("{}:{}: quoted field is never closed", source, openLine)};
                }
                if (text[i] == '"') {
                    // A doubled quote stands for one: "a""b" reads as a"b.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Counted inside quotes too, so later errors name the right line.
                if (text[i] == '\n') ++line;
                field += text[i++];
            }
            // The separator is only checked here; the next turn of the loop consumes it and ends
            // the field.
            bool atFieldEnd = i >= text.size() || text[i] == ',' || text[i] == '\n' ||
                              (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
            if (!atFieldEnd) {
                return Error{fmt::format("{}:{}: unexpected text after a closing quote", source, line)};
            }
            continue;
        }
        if (c == ',') {
            rowHasText = true;
            fieldStart = true;
            endField();
            ++i;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            endRow();
            fieldStart = true;
            i += c == '\r' ? 2 : 1;
            ++line;
        } else {
            rowHasText = true;
            fieldStart = false;
            field += c;
            ++i;
        }
    }
    // Ends a last row that has no line break; after a final line break it adds nothing.
    endRow();
    return rows;
}

}  // namespace hd::resources::detail

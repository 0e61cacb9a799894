/*
 * Cleans a typed name, trims spaces at both ends, then shortens it by whole code points.
 */
#include "ui/menus/nickname.h"

#include "platform/ui/text_fit.h"

namespace hd {

std::string CleanNickName(std::string_view typed) {
    std::string clean = ui::CleanTyped(typed);
    const auto blank = [](char c) { return c == ' '; };
    while (!clean.empty() && blank(clean.back())) clean.pop_back();
    size_t start = 0;
    while (start < clean.size() && blank(clean[start])) ++start;
    // The cut below can leave a space at the end, hence the second trailing trim.
    clean.erase(0, start);
    while (ui::CodepointCount(clean) > kNickNameLength) ui::PopCodepoint(clean);
    while (!clean.empty() && blank(clean.back())) clean.pop_back();
    return clean;
}

}  // namespace hd

/*
 * Keeps two lists: notices waiting or on screen, and the texts of all posts until Clear. Post
 * fills both, and Visible starts each notice's clock and drops expired ones, so notices posted
 * before anything is displayed lose no time.
 */
#include "platform/core/player_notice.h"

#include "platform/core/log.h"

#include <algorithm>
#include <optional>

namespace hd {
namespace {

struct Notice {
    std::string text;
    std::optional<double> shownSince;
};

std::vector<Notice>& Pending() {
    static std::vector<Notice> notices;
    return notices;
}

std::vector<std::string>& History() {
    static std::vector<std::string> posted;
    return posted;
}

}  // namespace

void PlayerNotices::Post(std::string text) {
    log::Info("Notice: {}", text);
    History().push_back(text);
    auto& pending = Pending();
    // Only pending notices are compared, so a text can show again after Visible has dropped it.
    if (std::none_of(pending.begin(), pending.end(), [&](const Notice& n) { return n.text == text; }))
        pending.push_back({std::move(text), std::nullopt});
}

std::vector<std::string> PlayerNotices::Visible(double now) {
    auto& pending = Pending();
    // A notice first returned at 100 is still returned at 108 and dropped by the first call after
    // that.
    std::erase_if(pending, [&](const Notice& n) { return n.shownSince && now - *n.shownSince > kShowSeconds; });
    std::vector<std::string> texts;
    for (Notice& n : pending) {
        if (!n.shownSince) n.shownSince = now;
        texts.push_back(n.text);
    }
    return texts;
}

const std::vector<std::string>& PlayerNotices::Posted() { return History(); }

void PlayerNotices::Clear() {
    Pending().clear();
    History().clear();
}

}  // namespace hd

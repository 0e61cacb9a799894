#include "app/server/text_rules.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace hd::server {
namespace {

// Characters that must not reach another player's screen: C0 and C1 controls, and the
// marks, embeddings, overrides and isolates that reorder the text around them.
bool Unshowable(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x061c || c == 0x200e || c == 0x200f ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// Reads the code point at `i` of valid UTF-8 text and moves past it.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return char32_t(static_cast<unsigned char>(text[k])); };
    char32_t lead = byte(i);
    size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (byte(i + k) & 0x3f);
    i += length;
    return c;
}

bool Showable(std::string_view text) {
    for (size_t i = 0; i < text.size();)
        if (Unshowable(NextCodePoint(text, i))) return false;
    return true;
}

}  // namespace

const char* ParseRoomName(std::string_view json, RoomName& out) {
    if (!simdjson::validate_utf8(json.data(), json.size())) return "room name is not UTF-8";
    auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return "room name is not the room-name JSON";
    auto name = parsed.find("name");
    if (name == parsed.end() || !name->is_string()) return "room name has no text \"name\"";
    auto password = parsed.find("password");
    if (password != parsed.end() && !password->is_string()) return "room password is not text";
    const std::string& shown = name->get_ref<const std::string&>();
    if (shown.empty()) return "room name is empty";
    if (!Showable(shown)) return "room name holds control or direction characters";
    out.password = password == parsed.end() ? "" : password->get<std::string>();
    // Only the two members the game writes are listed, so nothing else rides along.
    nlohmann::ordered_json listed;
    listed["name"] = shown;
    listed["password"] = "";
    out.listed = listed.dump();
    return nullptr;
}

std::string CleanNickname(std::string_view nickname) {
    std::string out;
    out.reserve(nickname.size());
    for (size_t i = 0; i < nickname.size();) {
        auto lead = static_cast<unsigned char>(nickname[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xc0 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf8 ? 4 : 0;
        std::string_view piece = nickname.substr(i, length);
        if (length && piece.size() == length && simdjson::validate_utf8(piece.data(), length)) {
            size_t at = 0;
            out += Unshowable(NextCodePoint(piece, at)) ? std::string_view("?") : piece;
            i += length;
        } else {
            out += '?';
            i += 1;  // one bad byte at a time, so the rest of the name survives
        }
    }
    return out;
}

}  // namespace hd::server

/*
 * Converts the two fields to JSON text and back. The reader checks both members in local copies
 * before it assigns either.
 */
#include "online/room_name.h"

#include <nlohmann/json.hpp>

namespace hd {

std::string RoomName::GetRoonJson() const {
    nlohmann::ordered_json json;
    json["name"] = name;
    json["password"] = password;
    // Bytes that are not valid UTF-8 become replacement characters; the default handler would
    // throw instead.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<void> RoomName::SetRoonJson(const std::string& text) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return Error{"room name: not a JSON record"};
    const auto field = [&](const char* key, std::string& out) -> bool {
        auto it = json.find(key);
        if (it == json.end()) return true;  // an absent member keeps its default
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    // These start empty, so {"name":"A"} sets the password to empty text and does not keep the old
    // one.
    std::string readName, readPassword;
    if (!field("name", readName) || !field("password", readPassword))
        return Error{"room name: \"name\" and \"password\" must be text"};
    name = std::move(readName);
    password = std::move(readPassword);
    return Ok();
}

}  // namespace hd

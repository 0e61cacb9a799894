#pragma once
// `RoomName`: the room's display name and password, whose JSON text is the room's name on the
// networking service.
#include "platform/core/result.h"

#include <string>

namespace hd {

struct RoomName {
    std::string name;
    std::string password;

    RoomName() = default;
    RoomName(std::string name, std::string password) : name(std::move(name)), password(std::move(password)) {}

    /// `{"name":…,"password":…}`.
    std::string GetRoonJson() const;
    /// Reads the JSON text; text that is not such a record leaves this unchanged and says why.
    Result<void> SetRoonJson(const std::string& json);
};

}  // namespace hd

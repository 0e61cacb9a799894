#pragma once
// Remote-call arguments between the game's JSON form (what registered methods read) and the
// values the wire carries.
#include "platform/net/detail/values.h"

#include <nlohmann/json.hpp>

namespace hd::net {

/// The wire form of a JSON array of plain values; false for a kind the wire does not carry
/// (null, arrays, objects).
bool ToNetArgs(const nlohmann::ordered_json& args, NetArgs& out);

/// The JSON array of received values (byte arrays as JSON binary, vectors as number arrays).
nlohmann::ordered_json ToJsonArgs(const NetArgs& args);

}  // namespace hd::net

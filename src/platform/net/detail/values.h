#pragma once
// Plain values carried by remote calls, room properties and state streams.
#include "platform/core/math.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace hd::net {

using Bytes = std::vector<uint8_t>;

/// One value on the wire. The order of the alternatives is the wire tag; never reorder.
using NetValue = std::variant<int32_t, float, bool, std::string, Bytes, Vec3, Quat>;

/// Room properties by key.
using Properties = std::map<std::string, NetValue>;

/// Arguments of a remote call, in the order the sender gave them.
using NetArgs = std::vector<NetValue>;

/// Argument `i` when it is there and of kind `T`, else null (a peer's call may be short or
/// of the wrong form).
template <typename T>
const T* ArgAt(const NetArgs& args, size_t i) {
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

/// Readable name of the value's kind ("int", "float", ...), for log lines.
const char* ValueKindName(const NetValue& value);

}  // namespace hd::net

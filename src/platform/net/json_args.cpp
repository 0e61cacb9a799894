/*
 * Converts call arguments between JSON values and the typed values sent on the wire, in order.
 */
#include "platform/net/json_args.h"

namespace hd::net {

// Appends to `out` without clearing it. A null, object or nested array gives false, and the values
// before it stay in `out`.
bool ToNetArgs(const nlohmann::ordered_json& args, NetArgs& out) {
    for (const auto& a : args) {
        if (a.is_binary()) out.emplace_back(Bytes(a.get_binary().begin(), a.get_binary().end()));
        else if (a.is_boolean()) out.emplace_back(a.get<bool>());
        else if (a.is_number_integer()) out.emplace_back(a.get<int32_t>());
        else if (a.is_number_float()) out.emplace_back(a.get<float>());
        else if (a.is_string()) out.emplace_back(a.get<std::string>());
        else return false;
    }
    return true;
}

nlohmann::ordered_json ToJsonArgs(const NetArgs& args) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const NetValue& value : args) {
        std::visit(
            [&out](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Without the binary wrapper the bytes would become an array of numbers, which
                // ToNetArgs refuses. Vectors and quaternions do become arrays, so they do not
                // convert back.
                if constexpr (std::is_same_v<T, Bytes>) out.push_back(nlohmann::ordered_json::binary(v));
                else if constexpr (std::is_same_v<T, Vec3>) out.push_back({v.x, v.y, v.z});
                else if constexpr (std::is_same_v<T, Quat>) out.push_back({v.w, v.x, v.y, v.z});
                else out.push_back(v);
            },
            value);
    }
    return out;
}

}  // namespace hd::net

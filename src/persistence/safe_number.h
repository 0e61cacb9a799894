#pragma once
// Protected numbers: immutable holders that keep a number masked in memory so a memory
// scanner does not find the plain value. Arithmetic and comparisons act on the plain number.
#include "persistence/record.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>

namespace hd {

namespace detail {
/// A fresh mask per holder, so equal numbers are stored differently.
inline uint32_t NextMask() {
    static std::atomic<uint32_t> state{0x9E3779B9u};
    uint32_t x = state.fetch_add(0x6D2B79F5u, std::memory_order_relaxed);
    x = (x ^ (x >> 15)) * 0x2C1B3C6Du;
    x = (x ^ (x >> 12)) * 0x297A2D39u;
    return x ^ (x >> 15);
}
}  // namespace detail

/// Holder of an int or a float; the stored word is the number's bits XOR a per-holder mask.
template <typename T>
class ISafeVariable {
    static_assert(sizeof(T) == sizeof(uint32_t) && (std::is_same_v<T, int> || std::is_same_v<T, float>));

public:
    ISafeVariable(T value = T{}) : mask_(detail::NextMask()), masked_(std::bit_cast<uint32_t>(value) ^ mask_) {}

    T Value() const { return std::bit_cast<T>(masked_ ^ mask_); }
    std::string ToString() const { return fmt::format("{}", Value()); }
    bool Equals(const ISafeVariable& other) const { return Value() == other.Value(); }

    friend ISafeVariable operator+(const ISafeVariable& a, const ISafeVariable& b) { return Add(a.Value(), b.Value()); }
    friend ISafeVariable operator-(const ISafeVariable& a, const ISafeVariable& b) { return Sub(a.Value(), b.Value()); }
    friend ISafeVariable operator+(const ISafeVariable& a, T b) { return Add(a.Value(), b); }
    friend ISafeVariable operator-(const ISafeVariable& a, T b) { return Sub(a.Value(), b); }
    friend ISafeVariable operator+(T a, const ISafeVariable& b) { return Add(a, b.Value()); }
    friend ISafeVariable operator-(T a, const ISafeVariable& b) { return Sub(a, b.Value()); }
    /// A holder never changes; stepping puts a new holder in its place, as with a plain number.
    ISafeVariable& operator++() { return *this = Add(Value(), T(1)); }
    ISafeVariable& operator--() { return *this = Sub(Value(), T(1)); }
    ISafeVariable operator++(int) {
        ISafeVariable old = *this;
        ++*this;
        return old;
    }
    ISafeVariable operator--(int) {
        ISafeVariable old = *this;
        --*this;
        return old;
    }

    friend bool operator==(const ISafeVariable& a, const ISafeVariable& b) { return a.Value() == b.Value(); }
    friend bool operator==(const ISafeVariable& a, T b) { return a.Value() == b; }
    friend auto operator<=>(const ISafeVariable& a, const ISafeVariable& b) { return a.Value() <=> b.Value(); }
    friend auto operator<=>(const ISafeVariable& a, T b) { return a.Value() <=> b; }

    /// Saved as the plain number.
    template <typename J, std::enable_if_t<::nlohmann::detail::is_basic_json<J>::value, int> = 0>
    friend void to_json(J& json, const ISafeVariable& v) {
        if constexpr (std::is_same_v<T, float>) json = detail::ShortestDouble(v.Value());
        else json = v.Value();
    }
    template <typename J, std::enable_if_t<::nlohmann::detail::is_basic_json<J>::value, int> = 0>
    friend void from_json(const J& json, ISafeVariable& v) {
        v = ISafeVariable(json.template get<T>());
    }

private:
    // Whole numbers wrap around on overflow instead of being undefined.
    static T Add(T a, T b) {
        if constexpr (std::is_same_v<T, int>) return int(uint32_t(a) + uint32_t(b));
        else return a + b;
    }
    static T Sub(T a, T b) {
        if constexpr (std::is_same_v<T, int>) return int(uint32_t(a) - uint32_t(b));
        else return a - b;
    }

    uint32_t mask_;
    uint32_t masked_;
};

using SafeInt = ISafeVariable<int>;
using SafeFloat = ISafeVariable<float>;

}  // namespace hd

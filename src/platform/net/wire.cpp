/*
 * Writes values to a byte buffer and reads them back, one overload per kind of value. Both sides
 * must visit the same fields in the same order, because the bytes carry no field names. Strings,
 * byte arrays and property sets start with a length or count, and a NetValue starts with a tag. A
 * failed read is recorded in the decoder rather than thrown, so callers check ok().
 */
#include "platform/net/detail/wire.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hd::net {

const char* ValueKindName(const NetValue& value) {
    static constexpr const char* kNames[] = {"int", "float", "bool", "string", "bytes", "vector3", "rotation"};
    return kNames[value.index()];
}

}  // namespace hd::net

namespace hd::net::wire {

void Encoder::operator()(const Vec3& v) {
    Put(v.x), Put(v.y), Put(v.z);
}

void Encoder::operator()(const Quat& v) {
    Put(v.w), Put(v.x), Put(v.y), Put(v.z);
}

void Encoder::operator()(const std::string& v) {
    // Callers keep strings short; the length field is what limits them on the wire.
    uint16_t length = uint16_t(std::min<size_t>(v.size(), UINT16_MAX));
    Put(length);
    // The prefix and the copy use the same clamped length, so the reader stays in step: a
    // 70000-byte string goes out as its first 65535 bytes.
    bytes.insert(bytes.end(), v.begin(), v.begin() + length);
}

void Encoder::operator()(const Bytes& v) {
    Put(uint32_t(v.size()));
    bytes.insert(bytes.end(), v.begin(), v.end());
}

void Encoder::operator()(const NetValue& v) {
    // The tag is the variant index, so reordering NetValue changes the format and the decoder's
    // cases.
    bytes.push_back(uint8_t(v.index()));
    std::visit([this](const auto& value) { (*this)(value); }, v);
}

void Encoder::operator()(const Properties& v) {
    (*this)(uint16_t(v.size()));
    for (const auto& [key, value] : v) {
        (*this)(key);
        (*this)(value);
    }
}

// Keeps the first error only; later ones are usually just consequences of it.
void Decoder::Fail(std::string why) {
    if (error_.empty()) error_ = fmt::format("{} at byte {}", why, pos_);
}

void Decoder::operator()(bool& v) {
    uint8_t raw = 0;
    Get(raw);
    if (raw > 1) Fail("bool is neither 0 nor 1");
    v = raw == 1;
}

void Decoder::operator()(float& v) {
    Get(v);
    // A NaN or infinite position would spread through every peer's physics.
    if (!std::isfinite(v)) {
        Fail("float is not finite");
        v = 0;
    }
}

void Decoder::operator()(Vec3& v) {
    (*this)(v.x), (*this)(v.y), (*this)(v.z);
}

void Decoder::operator()(Quat& v) {
    (*this)(v.w), (*this)(v.x), (*this)(v.y), (*this)(v.z);
}

void Decoder::operator()(std::string& v) {
    uint16_t length = 0;
    Get(length);
    if (!ok()) return;
    if (length > remaining()) return Fail("string longer than the message");
    v.assign(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
}

void Decoder::operator()(Bytes& v) {
    uint32_t length = 0;
    Get(length);
    if (!ok()) return;
    // Checked before assigning, so a false length of 4 billion in a short message cannot cause a
    // huge allocation.
    if (length > remaining()) return Fail("byte array longer than the message");
    v.assign(data_.data() + pos_, data_.data() + pos_ + length);
    pos_ += length;
}

void Decoder::operator()(NetValue& v) {
    uint8_t tag = 0;
    Get(tag);
    if (!ok()) return;
    switch (tag) {
        case 0: (*this)(v.emplace<int32_t>()); break;
        case 1: (*this)(v.emplace<float>()); break;
        case 2: (*this)(v.emplace<bool>()); break;
        case 3: (*this)(v.emplace<std::string>()); break;
        case 4: (*this)(v.emplace<Bytes>()); break;
        case 5: (*this)(v.emplace<Vec3>()); break;
        case 6: (*this)(v.emplace<Quat>()); break;
        default: Fail(fmt::format("unknown value tag {}", tag));
    }
    // Catches an added or removed kind, but not two that swapped places.
    static_assert(std::variant_size_v<NetValue> == 7, "new value kinds need a tag here");
}

void Decoder::operator()(Properties& v) {
    uint16_t count = 0;
    Get(count);
    // A loose early bound: an entry takes at least three bytes, two for the key length and one for
    // the tag.
    if (count > remaining()) return Fail("property count larger than the message");
    v.clear();
    for (uint16_t i = 0; i < count && ok(); ++i) {
        std::string key;
        (*this)(key);
        NetValue value;
        (*this)(value);
        // Leaves before the insert, so a half-read entry is not stored.
        if (!ok()) return;
        // emplace does not overwrite, so a repeated key fails the message instead of one value
        // silently winning.
        if (!v.emplace(std::move(key), std::move(value)).second) return Fail("property key repeated");
    }
}

}  // namespace hd::net::wire

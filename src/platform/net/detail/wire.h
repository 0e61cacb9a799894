#pragma once
// Byte-level encoding of the message format: little-endian integers and floats,
// strings with a 16-bit length, byte arrays with a 32-bit length, lists with a 16-bit count.
// Messages list their fields once in `Fields(io)`; Encoder and Decoder walk that list.
#include "platform/net/detail/values.h"

#include <bit>
#include <concepts>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

namespace hd::net::wire {

class Encoder;
class Decoder;

template <typename T>
concept HasFields = requires(T& t, Encoder& e, Decoder& d) {
    t.Fields(e);
    t.Fields(d);
};

/// Appends fields to a byte buffer.
class Encoder {
public:
    Bytes bytes;

    void operator()(const uint8_t& v) { bytes.push_back(v); }
    void operator()(const bool& v) { bytes.push_back(v ? 1 : 0); }
    void operator()(const uint16_t& v) { Put(v); }
    void operator()(const uint32_t& v) { Put(v); }
    void operator()(const int32_t& v) { Put(v); }
    void operator()(const float& v) { Put(v); }
    void operator()(const Vec3& v);
    void operator()(const Quat& v);
    void operator()(const std::string& v);
    void operator()(const Bytes& v);
    void operator()(const NetValue& v);
    void operator()(const Properties& v);

    template <typename T>
    void operator()(const std::vector<T>& list) {
        (*this)(uint16_t(list.size()));
        for (const T& item : list) (*this)(item);
    }
    template <HasFields T>
    void operator()(const T& record) {
        const_cast<T&>(record).Fields(*this);
    }

private:
    template <typename T>
    void Put(T v) {
        static_assert(std::endian::native == std::endian::little, "wire format is little-endian");
        const size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        std::memcpy(bytes.data() + at, &v, sizeof(T));
    }
};

/// Reads fields from a byte span. Never reads past the end and never allocates more than
/// the input could hold; the first problem is kept in `error()` and later reads yield zeros.
class Decoder {
public:
    explicit Decoder(std::span<const uint8_t> data) : data_(data) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    size_t remaining() const { return data_.size() - pos_; }
    void Fail(std::string why);

    void operator()(uint8_t& v) { Get(v); }
    void operator()(bool& v);
    void operator()(uint16_t& v) { Get(v); }
    void operator()(uint32_t& v) { Get(v); }
    void operator()(int32_t& v) { Get(v); }
    void operator()(float& v);
    void operator()(Vec3& v);
    void operator()(Quat& v);
    void operator()(std::string& v);
    void operator()(Bytes& v);
    void operator()(NetValue& v);
    void operator()(Properties& v);

    template <typename T>
    void operator()(std::vector<T>& list) {
        uint16_t count = 0;
        (*this)(count);
        // Every element takes at least one byte, so a count beyond the rest is a lie.
        if (count > remaining()) return Fail("list count larger than the message");
        list.clear();
        list.reserve(count);
        for (uint16_t i = 0; i < count && ok(); ++i) (*this)(list.emplace_back());
    }
    template <HasFields T>
    void operator()(T& record) {
        record.Fields(*this);
    }

private:
    template <typename T>
    void Get(T& v) {
        v = T{};
        if (!ok()) return;
        if (remaining() < sizeof(T)) return Fail("message ends early");
        std::memcpy(&v, data_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace hd::net::wire

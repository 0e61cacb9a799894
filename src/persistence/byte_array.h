#pragma once
// Byte form of records for network payloads and catalogue files: a CBOR (RFC 8949) array of
// two items, the record's type name and its JSON form (a map of field names to values in
// declaration order). Bytes made from one record type do not read as another.
#include "persistence/record.h"
#include "platform/crypto/crypto.h"

namespace hd {

using crypto::ByteView;
using crypto::Bytes;

namespace detail {
Bytes WriteRecordBytes(std::string_view type, const Json& fields);
/// The fields of a record of `type` from its bytes; nesting deeper than the records use is refused.
Result<Json> ReadRecordBytes(std::string_view type, ByteView bytes);
}  // namespace detail

template <Record T>
Bytes ToByteArray(const T& record) {
    return detail::WriteRecordBytes(T::recordName, Json(record));
}

/// No record gives no bytes.
template <Record T>
Bytes ToByteArray(const T* record) {
    return record ? ToByteArray(*record) : Bytes{};
}

/// The record held in `bytes`; an error for no bytes, bytes of another type, or damaged bytes.
template <Record T>
Result<T> FromByteArray(ByteView bytes) {
    auto fields = detail::ReadRecordBytes(T::recordName, bytes);
    if (!fields) return Error{fields.error()};
    try {
        return fields->template get<T>();
    } catch (const std::exception& e) {
        return Error{fmt::format("bytes of {}: {}", T::recordName, e.what())};
    }
}

}  // namespace hd

/*
 * Carries the outcome of a call that can fail as one object holding either the value or an error
 * text, so a caller must test ok() before reading either side. The general form keeps both in a
 * variant whose index 0 means success; the void form has no value to hold and uses a flag beside
 * the message instead.
 */
#pragma once
// Result<T>: a value or an error message saying what went wrong and where.
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace hd {

struct Error {
    std::string message;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(Error error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(data_); }
    const T& value() const& { assert(ok()); return std::get<0>(data_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(data_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { assert(!ok()); return std::get<1>(data_).message; }

private:
    std::variant<T, Error> data_;
};

/// Result of an operation that yields nothing but can fail.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    // The flag alone decides failure, so an Error with an empty message still counts as failed.
    Result(Error error) : failed_(true), message_(std::move(error.message)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { assert(failed_); return message_; }

private:
    bool failed_ = false;
    std::string message_;
};

inline Result<void> Ok() { return {}; }

}  // namespace hd

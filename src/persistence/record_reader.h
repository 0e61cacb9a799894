#pragma once
// Reads a record straight from JSON text, each value put into its field as the parser meets
// it, without building the text's document tree first (a saved game's tree takes about twenty
// times the memory of its text). Every value is converted exactly as the tree reader converts
// it, and errors name the same record and field. Only a value whose shape the field does not
// take apart itself (a record given an array, a field of a type with its own `from_json`) is
// gathered into a small tree of its own and converted by that type's `from_json`.
#include "persistence/record.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace hd {
namespace detail {

template <typename T>
struct IsReadList : std::false_type {};
template <typename E, typename A>
struct IsReadList<std::vector<E, A>> : std::negation<std::is_same<E, bool>> {};

/// Takes the values of one array or object of the text while it is open.
class JsonSink {
public:
    virtual ~JsonSink() = default;
    /// The key of the next value (objects only).
    virtual void Key(std::string& key) { (void)key; }
    /// A number, text, true, false or null.
    virtual void Value(Json&& value) = 0;
    /// An array or object begins: the sink that takes its values.
    virtual std::unique_ptr<JsonSink> Open(bool object) = 0;
    /// The container ended.
    virtual void Close() {}
    /// What an error met inside is prefixed with ("Record.field: "), empty for a list.
    virtual std::string Where() const { return {}; }
};

/// Skips a value nobody reads (a key the record does not have).
class SkipSink final : public JsonSink {
public:
    void Value(Json&&) override {}
    std::unique_ptr<JsonSink> Open(bool) override { return std::make_unique<SkipSink>(); }
};

/// Gathers a value into a tree and hands it over when it ends.
class TreeSink final : public JsonSink {
public:
    TreeSink(bool object, std::function<void(Json&&)> done)
        : tree_(object ? Json::object() : Json::array()), done_(std::move(done)) {}
    void Key(std::string& key) override { key_ = std::move(key); }
    void Value(Json&& value) override { Add(std::move(value)); }
    std::unique_ptr<JsonSink> Open(bool object) override {
        return std::make_unique<TreeSink>(object, [this](Json&& value) { Add(std::move(value)); });
    }
    void Close() override { done_(std::move(tree_)); }

private:
    void Add(Json&& value) {
        // A key given twice keeps its last value, as the tree reader does.
        if (tree_.is_object()) tree_[key_] = std::move(value);
        else tree_.push_back(std::move(value));
    }
    Json tree_;
    std::string key_;
    std::function<void(Json&&)> done_;
};

template <typename Field>
std::unique_ptr<JsonSink> OpenInto(Field& field, bool object);

/// The fields of one record; keys it does not have are skipped, missing ones keep their value.
template <typename T>
class RecordSink final : public JsonSink {
public:
    explicit RecordSink(T& record) : record_(record) {}
    void Key(std::string& key) override { key_ = std::move(key); }
    void Value(Json&& value) override {
        hd_visit_fields(record_, [&](const char* name, auto& field) {
            if (key_ == name) ConvertValue(value, field);
        });
    }
    std::unique_ptr<JsonSink> Open(bool object) override {
        std::unique_ptr<JsonSink> sink;
        hd_visit_fields(record_, [&](const char* name, auto& field) {
            if (!sink && key_ == name) sink = OpenInto(field, object);
        });
        return sink ? std::move(sink) : std::make_unique<SkipSink>();
    }
    std::string Where() const override { return fmt::format("{}.{}: ", T::recordName, key_); }

private:
    T& record_;
    std::string key_;
};

/// The elements of a list field, which starts empty as the tree reader's list does.
template <typename List>
class ListSink final : public JsonSink {
public:
    explicit ListSink(List& list) : list_(list) { list_.clear(); }
    void Value(Json&& value) override { ConvertValue(value, list_.emplace_back()); }
    std::unique_ptr<JsonSink> Open(bool object) override { return OpenInto(list_.emplace_back(), object); }

private:
    List& list_;
};

/// Where an array or object meets a field: records and lists are read as they come, anything
/// else (or a shape the field does not have) is gathered and converted whole.
template <typename Field>
std::unique_ptr<JsonSink> OpenInto(Field& field, bool object) {
    if constexpr (Record<Field>) {
        if (object) return std::make_unique<RecordSink<Field>>(field);
    } else if constexpr (IsReadList<Field>::value) {
        if (!object) return std::make_unique<ListSink<Field>>(field);
    }
    return std::make_unique<TreeSink>(object, [&field](Json&& tree) { ConvertValue(tree, field); });
}

/// The place of the text's one top-level value.
template <typename T>
class RootSink final : public JsonSink {
public:
    explicit RootSink(T& record) : record_(record) {}
    void Value(Json&& value) override { ConvertValue(value, record_); }
    std::unique_ptr<JsonSink> Open(bool object) override { return OpenInto(record_, object); }

private:
    T& record_;
};

/// nlohmann's event interface, feeding the open sinks; the first error stops the parse.
template <typename T>
class RecordEvents {
public:
    explicit RecordEvents(T& record) : root_(record) {}

    bool null() { return Value(Json(nullptr)); }
    bool boolean(bool value) { return Value(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Value(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Value(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string&) { return Value(Json(value)); }
    bool string(std::string& value) { return Value(Json(std::move(value))); }
    bool binary(Json::binary_t&) { return Fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool key(std::string& key) {
        Top().Key(key);
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const ::nlohmann::detail::exception& e) {
        error_ = e.what();
        return false;
    }

    const std::string& error() const { return error_; }

private:
    JsonSink& Top() { return open_.empty() ? static_cast<JsonSink&>(root_) : *open_.back(); }

    bool Value(Json&& value) {
        try {
            Top().Value(std::move(value));
            return true;
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
    }
    bool Open(bool object) {
        try {
            open_.push_back(Top().Open(object));
            return true;
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
    }
    bool Close() {
        try {
            open_.back()->Close();
            open_.pop_back();
            return true;
        } catch (const std::exception& e) {
            open_.pop_back();  // the error is the enclosing field's
            return Fail(e.what());
        }
    }
    bool Fail(std::string_view what) {
        error_.clear();
        for (const auto& sink : open_) error_ += sink->Where();
        error_ += what;
        return false;
    }

    RootSink<T> root_;
    std::vector<std::unique_ptr<JsonSink>> open_;
    std::string error_;
};

}  // namespace detail

/// A record from JSON text, read without a document tree; the error says where the text stops
/// being JSON or which field is wrong.
template <typename T>
Result<T> ReadRecordJson(std::string_view text) {
    if (auto problem = JsonLimitProblem(text)) return Error{"the JSON text is " + *problem};
    T record{};
    detail::RecordEvents<T> events(record);
    try {
        if (!Json::sax_parse(text, &events)) return Error{events.error()};
    } catch (const std::exception& e) {
        return Error{e.what()};
    }
    return record;
}

}  // namespace hd

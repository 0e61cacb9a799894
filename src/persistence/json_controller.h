#pragma once
// JSON, cipher and preference front end of saved data.
//   JsonController(key, password): the saved game under one preference key, stored as
//     compact JSON -> AES -> Base64 text, flushed at once; its generic record storing writes
//     indented JSON.
//   JsonHelper: the same generic record operations, storing compact JSON.
// Records are types declared with HD_RECORD (record.h).
#include "persistence/cipher.h"
#include "persistence/compact_json.h"
#include "persistence/record.h"
#include "persistence/record_reader.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hd::JsonCore {

namespace detail {
/// Stores the text under `key` and flushes the store.
Result<void> StoreAndFlush(PrefStore& store, std::string_view key, const std::string& text);
Result<std::string> StoredText(const PrefStore& store, std::string_view key);
/// Copies a saved value that cannot be read (whatever its type) to "<key>.unreadable-<UTC time>"
/// and logs it.
void KeepUnreadable(PrefStore& store, std::string_view key, std::string_view reason);
std::string UtcStamp();
}  // namespace detail

/// The generic operations, writing indented or compact JSON.
template <bool Indented>
class RecordJson {
public:
    /// The record as compact JSON.
    template <typename T>
    static std::string ClassToJsonString(const T& record) {
        return WriteCompactJson(record);
    }
    template <typename T>
    static Result<T> JsonStringToClass(std::string_view text) {
        return ReadRecordJson<T>(text);
    }
    /// Stores the record's JSON under `key` (not flushed; the store flushes on pause and quit).
    template <typename T>
    static void SaveClass(std::string_view key, const T& record, PrefStore& store = Prefs()) {
        store.SetString(key, Indented ? WriteJson(Json(record), true) : WriteCompactJson(record));
    }
    /// The record from the JSON under `key`; an error when the key is absent or the JSON unreadable.
    template <typename T>
    static Result<T> LoadClass(std::string_view key, const PrefStore& store = Prefs()) {
        auto text = detail::StoredText(store, key);
        if (!text) return Error{text.error()};
        auto record = ReadRecordJson<T>(*text);
        if (!record) return Error{fmt::format("preference \"{}\": {}", key, record.error())};
        return record;
    }
};

using JsonHelper = RecordJson<false>;

class JsonController : public RecordJson<true> {
public:
    JsonController(std::string key, std::string password, PrefStore& store = Prefs())
        : key_(std::move(key)), password_(std::move(password)), store_(store) {}

    const std::string& key() const { return key_; }

    /// Compact JSON, enciphered, stored under the key, store flushed. An error if any step fails.
    template <typename T>
    Result<void> Save(const T& state) {
        auto text = AES::Encrypt(ClassToJsonString(state), password_);
        if (!text) return Error{fmt::format("saved game not enciphered: {}", text.error())};
        return detail::StoreAndFlush(store_, key_, *text);
    }

    /// The text stored under the key, or nothing when the key is absent.
    std::optional<std::string> LoadText() const {
        if (!store_.HasKey(key_)) return std::nullopt;
        return store_.GetString(key_);
    }

    /// The state held in enciphered text; nothing when it is not Base64, not whole cipher
    /// blocks or not the record's JSON.
    template <typename T>
    std::optional<T> GetGameState(std::string_view text) const {
        auto state = Decipher<T>(text);
        if (!state) return std::nullopt;
        return std::move(*state);
    }
    /// As GetGameState, from the text's bytes (the cloud copy).
    template <typename T>
    std::optional<T> DataToGameState(std::span<const uint8_t> bytes) const {
        return GetGameState<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    /// The stored state, logging "Load file success"; otherwise logs "Load file is empty" and
    /// returns `newGame()`. A stored value that cannot be read (undecipherable, or not a text
    /// at all) is first copied aside ("<key>.unreadable-<UTC time>") so the next save does not
    /// lose it.
    template <typename T, typename NewGame>
    T Load(NewGame&& newGame) {
        if (store_.HasKey(key_) && !store_.HasString(key_)) {
            detail::KeepUnreadable(store_, key_, "not a text");
        } else if (auto text = LoadText()) {
            auto state = Decipher<T>(*text);
            if (state) {
                log::Info("Load file success");
                return std::move(*state);
            }
            if (!text->empty()) detail::KeepUnreadable(store_, key_, state.error());
        }
        log::Info("Load file is empty");
        return newGame();
    }

private:
    template <typename T>
    Result<T> Decipher(std::string_view text) const {
        auto json = AES::Decrypt(text, password_);
        if (!json) return Error{json.error()};
        return ReadRecordJson<T>(*json);
    }

    std::string key_;
    std::string password_;
    PrefStore& store_;
};

}  // namespace hd::JsonCore

// The game's repeat save (record -> compact JSON -> AES-128-CBC -> Base64) against an anchor
// doing the same work with no game code: a bare compact JSON writer over the same records,
// OpenSSL's AES-128-CBC and Base64. Measured side by side, alternating, with the key cached
// on both sides and with PBKDF2 deriving it on both sides. Prints medians and ratios.
#include "../side_by_side.h"
#include "large_state.h"
#include "persistence/json_controller.h"

#include <openssl/evp.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace hd {
namespace {

/// A minimal compact JSON writer written for these records only.
class BareWriter {
public:
    std::string out;
    void Raw(std::string_view s) { out += s; }
    // Writes the quoted name and its colon but no comma or brace. The caller puts those in through
    // Raw, which is why the first key of an object goes without a leading comma.
    void Key(std::string_view k) {
        out += '"';
        out += k;
        out += "\":";
    }
    // Nothing is escaped, so a quote, backslash or control character in a record would break the
    // JSON. Strings added to the state have to stay free of them.
    void Str(std::string_view s) {
        out += '"';
        out += s;  // the records hold plain text
        out += '"';
    }
    template <typename N>
    void Num(N v) {
        // to_chars adds no terminator and returns the end of what it wrote, which bounds the
        // append. A floating value gets the shortest text that reads back the same, so 37.5 comes
        // out as 37.5, and 32 characters are ample for that.
        char text[32];
        out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
    }
    void Item(const FastItem& i) {
        Raw("{\"index\":"); Num(i.index);
        Raw(",\"type\":"); Num(i.type);
        Raw(",\"count\":"); Num(i.count);
        Raw(",\"status\":"); Num(i.status);
        Raw(",\"identification\":"); Num(i.identification);
        Raw("}");
    }
    // Calls `each` to write one element and puts a comma before every element but the first. An
    // empty list gives [] and three elements give [a,b,c], so `each` must not write a separator
    // itself.
    template <typename T, typename F>
    void List(const std::vector<T>& v, F each) {
        out += '[';
        for (size_t k = 0; k < v.size(); ++k) {
            if (k) out += ',';
            each(v[k]);
        }
        out += ']';
    }
    // The fields are spelled out by hand. One added to the saved record has to be added here too,
    // or the anchor writes less than the game and the ratio stops comparing equal work.
    void State(const GameState& s) {
        const PlayerStatic& p = s.playerStatic;
        auto ints = [this](int v) { Num(v); };
        auto items = [this](const FastItem& i) { Item(i); };
        Raw("{"); Key("date"); Str(s.date);
        Raw(",\"playerStatic\":{"); Key("nickName"); Str(p.nickName);
        Raw(","); Key("health"); Num(p.health);
        Raw(","); Key("food"); Num(p.food);
        Raw(","); Key("water"); Num(p.water);
        Raw(","); Key("coins"); Num(p.coins);
        Raw(","); Key("defibrillator"); Num(p.defibrillator);
        Raw(","); Key("tutorialCompleted"); Raw(p.tutorialCompleted ? "true" : "false");
        Raw(","); Key("countKills"); Num(p.countKills);
        Raw(","); Key("timeAlive"); Num(p.timeAlive);
        Raw(","); Key("countItems"); Num(p.countItems);
        Raw(","); Key("countScore"); Num(p.countScore);
        Raw(","); Key("level"); Num(p.level);
        Raw(","); Key("score"); Num(p.score);
        Raw(","); Key("ability"); Num(p.ability);
        Raw(","); Key("boostTime"); Str(p.boostTime);
        Raw(","); Key("abilities"); List(p.abilities, ints);
        Raw(","); Key("equipItem"); List(p.equipItem, items);
        Raw(","); Key("items"); List(p.items, items);
        Raw(","); Key("blueprints"); List(p.blueprints, items);
        Raw(","); Key("currentScene"); Str(p.currentScene);
        Raw(","); Key("energy"); Num(p.energy);
        Raw(","); Key("scene"); Str(p.scene);
        Raw(","); Key("playerPositionOnWorld");
        Raw("{\"x\":"); Num(p.playerPositionOnWorld.x);
        Raw(",\"y\":"); Num(p.playerPositionOnWorld.y);
        Raw(",\"z\":"); Num(p.playerPositionOnWorld.z); Raw("}");
        Raw(","); Key("MapFog"); List(p.MapFog, ints);
        Raw(","); Key("indexMap"); Num(p.indexMap);
        // The first brace closes playerStatic, so the two lists that follow are its siblings in
        // the outer object.
        Raw("},\"objectsStatics\":");
        List(s.objectsStatics, [&](const ObjectsStatic& o) {
            Raw("{"); Key("id"); Str(o.id);
            Raw(","); Key("timeLast"); Str(o.timeLast);
            Raw(","); Key("items"); List(o.items, items); Raw("}");
        });
        Raw(",\"monumentsStatics\":");
        List(s.monumentsStatics, [&](const MonumentsStatic& m) {
            Raw("{"); Key("id"); Str(m.id);
            Raw(","); Key("timeLast"); Str(m.timeLast);
            Raw(","); Key("countEmeny"); Num(m.countEmeny); Raw("}");
        });
        Raw("}");
    }
};

// Returns the Base64 text of the enciphered record. A non-null `cachedKey` must point to 16 bytes
// and leaves `password` unread; null makes the call derive the key from `password`, so the
// derivation falls inside the caller's timing.
std::string AnchorSave(const GameState& state, const unsigned char* cachedKey, const std::string& password) {
    const auto& settings = JsonCore::AES::Settings();
    BareWriter writer;
    writer.out.reserve(256 * 1024);
    writer.State(state);
    std::string& plain = writer.out;
    // Rounds the length up to whole 16-byte AES blocks and fills with zero bytes: 100 becomes 115
    // / 16 = 7 blocks, or 112 bytes, while 96 stays 96.
    plain.resize((plain.size() + 15) / 16 * 16, '\0');
    unsigned char derived[16];
    const unsigned char* key = cachedKey;
    if (!key) {
        PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(settings.SaltKey.data()), int(settings.SaltKey.size()),
                          1000, EVP_sha1(), 16, derived);
        key = derived;
    }
    std::string cipher(plain.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key,
                       reinterpret_cast<const unsigned char*>(settings.VIKey.data()));
    // The text already fills whole blocks. Left on, OpenSSL's own padding would append another 16
    // bytes; with it off, the input length has to be a multiple of 16.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0, tail = 0;
    auto* c = reinterpret_cast<unsigned char*>(cipher.data());
    EVP_EncryptUpdate(ctx, c, &n, reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, c + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    // Base64 turns each started group of three bytes into four characters, and EVP_EncodeBlock
    // also writes a terminating zero. For 112 bytes that is 4 * 38 + 1 = 153.
    std::string text(4 * ((size_t(n + tail) + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), c, n + tail);
    // The returned count leaves out the terminator, so this trims the spare byte: 152 characters
    // remain in the example.
    text.resize(size_t(written));
    return text;
}

}  // namespace
}  // namespace hd

// Times three pairs in every round: the whole save with the key at hand, the whole save with the
// key derived, and the JSON alone. Game and anchor alternate within a round, so a slow spell on
// the machine tends to touch both sides, and the medians keep a few odd rounds from deciding the
// result.
int main() {
    using namespace hd;
    using bench::Median;
    using bench::Micros;
    const GameState state = LargeState();
    const std::string password = JsonCore::AES::Settings().password;
    const size_t jsonBytes = JsonCore::JsonController::ClassToJsonString(state).size();
    unsigned char key[16];
    const auto& settings = JsonCore::AES::Settings();
    // Derives the anchor's key once, outside the timed blocks, with the same salt, 1000 iterations
    // and length that AnchorSave uses when it gets no key.
    PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                      reinterpret_cast<const unsigned char*>(settings.SaltKey.data()), int(settings.SaltKey.size()),
                      1000, EVP_sha1(), 16, key);
    constexpr int kRounds = 300;
    std::vector<double> game, anchor, gameDerived, anchorDerived, gameEncode, anchorEncode;
    // Sums the result sizes and is printed at the end, so the compiler can't discard the timed
    // work as unused.
    size_t sink = 0;
    for (int i = 0; i < kRounds; ++i) {
        game.push_back(Micros([&] {
            sink += JsonCore::AES::Encrypt(JsonCore::JsonController::ClassToJsonString(state), password)->size();
        }));
        anchor.push_back(Micros([&] { sink += AnchorSave(state, key, password).size(); }));
        // A password never used before makes the game derive its key, as on a first save.
        const std::string fresh = password + std::to_string(i);
        // `fresh` is built before the timer starts, so only the save itself is measured. The
        // anchor's turn below gets the same string and a null key, which makes it derive as well.
        gameDerived.push_back(Micros([&] {
            sink += JsonCore::AES::Encrypt(JsonCore::JsonController::ClassToJsonString(state), fresh)->size();
        }));
        anchorDerived.push_back(Micros([&] { sink += AnchorSave(state, nullptr, fresh).size(); }));
        gameEncode.push_back(Micros([&] { sink += JsonCore::JsonController::ClassToJsonString(state).size(); }));
        // The writer is created inside the timed block with the same reserve as in AnchorSave, so
        // its allocation counts in both measurements.
        anchorEncode.push_back(Micros([&] {
            BareWriter writer;
            writer.out.reserve(256 * 1024);
            writer.State(state);
            sink += writer.out.size();
        }));
    }
    std::printf("repeat save of a %zu-byte record (median of %d, alternating)   [%zu]\n", jsonBytes, kRounds,
                sink % 10);
    std::printf("%-22s %10s %10s %7s %6s\n", "", "game us", "anchor us", "ratio", "goal");
    // The ratio divides one median by the other rather than taking the median of each round's
    // ratio: 150 us against 100 us prints 1.50, which just meets the goal.
    std::printf("%-22s %10.0f %10.0f %7.2f %6s\n", "key cached", Median(game), Median(anchor),
                Median(game) / Median(anchor), "<=1.5");
    std::printf("%-22s %10.0f %10.0f %7.2f %6s\n", "key derived (PBKDF2)", Median(gameDerived),
                Median(anchorDerived), Median(gameDerived) / Median(anchorDerived), "-");
    std::printf("%-22s %10.0f %10.0f %7.2f %6s\n", "JSON only", Median(gameEncode), Median(anchorEncode),
                Median(gameEncode) / Median(anchorEncode), "-");
    // The goal is only printed beside the ratio, so the exit status stays 0 even when the ratio is
    // above it.
    return 0;
}

// The saved game's decoder: Base64 -> AES -> JSON -> records, as a start-up reads
// "GameState". The first byte picks the entry: odd bytes encipher the rest first with the
// game's own key, so the JSON and record readers get fuzzed text past the cipher too.
#include "core/saved_game.h"
#include "fuzz_target.h"
#include "persistence/json_controller.h"
#include "platform/core/log.h"

#include <string>
#include <string_view>

using namespace hd;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static PrefStore memoryOnly{std::filesystem::path()};
    const std::string& password = JsonCore::AES::Settings().password;
    JsonCore::JsonController controller("GameState", password, memoryOnly);
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        auto text = JsonCore::AES::Encrypt(rest, password);
        if (text) (void)controller.GetGameState<GameState>(*text);
    } else {
        (void)controller.GetGameState<GameState>(rest);
    }
    return 0;
}

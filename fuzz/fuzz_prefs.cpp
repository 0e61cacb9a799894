// Reading a profile's prefs.json as a start does: the store opening the file (moving an
// unreadable one aside), the saved game read from it (kept aside when unreadable) and the
// store written back.
#include "core/saved_game.h"
#include "fuzz_target.h"
#include "persistence/json_controller.h"
#include "platform/core/log.h"
#include "platform/core/player_notice.h"
#include "platform/prefs/prefs.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace hd;
namespace fs = std::filesystem;

namespace {
fs::path folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::SetStderr(false);
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder = base / ("hd-fuzz-prefs-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = folder / "prefs.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    {
        PrefStore store(file);
        (void)store.GetString("Setting");
        (void)store.GetInt("RateUs");
        (void)store.GetFloat("TimeOfDay");
        JsonCore::JsonController controller("GameState", JsonCore::AES::Settings().password, store);
        (void)controller.Load<GameState>([] { return GameState(); });
        store.SetInt("RateUs", 1);
        (void)store.Flush();
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove(entry.path(), ec);
    PlayerNotices::Clear();  // one input's notices are not the next one's
    return 0;
}

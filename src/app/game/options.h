#pragma once
// Command-line flags of the game program.
#include "platform/core/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hd::app {

struct GameOptions {
    bool headless = false;
    std::optional<int64_t> frames;  ///< quit after this many frames
    uint64_t seed = 0;              ///< 0: seeded from the clock
    std::filesystem::path profile;  ///< folder of prefs, saves and the log
    std::filesystem::path content;  ///< content folder instead of the built-in one
    std::filesystem::path screenshot;  ///< PNG of the last frame, written before quitting
    std::filesystem::path gallery;     ///< folder for the gallery's pictures; the run shows only them
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool touch = false;
    std::string level;  ///< start in this level instead of the saved one
    std::string bot;    ///< scripted play: "walk" visits every reachable room, "coop" plays a floor in a room
    /// A training ground in the start room of a shelter floor (dummy, vent, weapons).
    bool training = false;
    std::string clockUrl;  ///< web server whose "date" header gives the network time; "off" asks nobody
    /// The game services' "HOST:PORT", or "off"; empty: the stored setting "ServicesServer".
    std::string servicesServer;
    bool linkDevice = false;  ///< print a code that links another device to this account, then quit
    std::string linkCode;     ///< link this device to the account whose code this is
    bool listKeptCopies = false;  ///< print the cloud copies kept after losing to another, then quit
    int64_t restoreCopy = 0;      ///< make this kept cloud copy the current one, then quit (0: none)
    int autosaveSeconds = 120;      ///< seconds of play between automatic saves; 0: off
    /// Online play: the room server, the nickname, and the room to create or join by name.
    std::string serverHost;
    uint16_t serverPort = 0;
    std::string nickname;
    std::string createRoom;
    std::string joinRoom;
    std::string password;
    int players = 4;  ///< player limit of a created room
    std::string coopRole;  ///< `--bot coop`: "down" falls and waits for help, "medic" revives; empty: neither
    std::string openScreen;         ///< a screen opened over the HUD (see ScreenNames), "list" prints them
    float uiScale = 0;              ///< 0.75..2 over the stored setting (0: the setting's)
    std::string language;           ///< a language of the localisation table over the stored one
    std::filesystem::path uiDumpLayout;  ///< the UI's layout of the last frame, written as text
    bool checkContent = false;      ///< check the authored content and exit
    bool help = false;
    bool version = false;
};

/// Parses the flags after the program name. An unknown flag or a bad value is an error.
Result<GameOptions> ParseOptions(const std::vector<std::string>& args);

/// `$XDG_DATA_HOME/hollowdeep`, else `~/.local/share/hollowdeep`.
std::filesystem::path DefaultProfileDir();

const char* UsageText();

}  // namespace hd::app

/*
 * Turns the argument list into one GameOptions value, or into the first error met. ParseOptions
 * walks the list once, with each flag checking and storing its own value, and then checks the
 * combinations that no single flag can judge. Numbers go through ParseNumber, which reads the
 * whole text or fails. Nothing is started or printed here: flags such as --help only set a field
 * for the caller to act on. The help text is written by hand beside the parser and shares no data
 * with it.
 */
#include "app/game/options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace hd::app {
namespace {

// T sets what is accepted: int refuses values beyond its range, uint64_t refuses a minus sign, and
// float also takes fractions. Callers check their own limits afterwards.
template <typename T>
Result<T> ParseNumber(const std::string& flag, const std::string& text) {
    T value{};
    // from_chars ignores the locale and skips no leading blanks, so " 5" and "+5" are refused on
    // every system alike.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed. "12px" parses as 12 without an error code but stops at the p, so only
    // the end pointer gives it away; an empty text or a number too large for T sets the error code
    // instead.
    if (ec != std::errc() || end != text.data() + text.size())
        return Error{flag + " expects a whole number, got \"" + text + "\""};
    return value;
}

}  // namespace

// Tries three places in order and only builds the path; no folder is created here.
std::filesystem::path DefaultProfileDir() {
    // A variable that is set but empty counts as unset. Without the second test an empty value
    // would give the relative path "hollowdeep", which depends on the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "hollowdeep";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "hollowdeep";
    // Reached when neither variable holds anything. The profile then belongs to the folder the
    // program was started from, so a start from another folder finds another profile.
    return std::filesystem::current_path() / "hollowdeep-profile";
}

// Expects the arguments without the program name, since a name in front would be refused as an
// unknown flag. On an error the options read so far are dropped, so the caller gets either a
// complete set or a message. A flag given twice keeps its last value.
Result<GameOptions> ParseOptions(const std::vector<std::string>& args) {
    GameOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        // Refers to the flag's own element, not to whatever i points at, so messages still name
        // the flag after value() has moved i on.
        const std::string& flag = args[i];
        // Takes the next argument as the flag's value and moves i onto it, so the loop's own
        // increment then steps past it. With "--width 800" at 0 and 1, i becomes 1 here and 2 for
        // the next flag. Call it once per flag at most, because a second call would swallow the
        // following flag.
        auto value = [&]() -> Result<std::string> {
            if (i + 1 >= args.size()) return Error{flag + " needs a value"};
            // The text is taken as it stands, even with leading dashes, which lets a password
            // begin with them.
            return args[++i];
        };
        // Flags are compared whole, so a value must be an argument of its own: "--width=800"
        // matches no branch and ends as an unknown flag.
        if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--help" || flag == "-h") {
            // Parsing goes on after this flag, so a bad flag elsewhere on the line still gives an
            // error instead of the help.
            options.help = true;
        } else if (flag == "--version") {
            options.version = true;
        } else if (flag == "--fullscreen") {
            options.fullscreen = true;
        } else if (flag == "--training") {
            options.training = true;
        } else if (flag == "--touch") {
            options.touch = true;
        } else if (flag == "--width" || flag == "--height") {
            auto text = value();
            if (!text) return Error{text.error()};
            auto n = ParseNumber<int>(flag, *text);
            if (!n) return Error{n.error()};
            // Both ends are allowed: 64 and 16384 pass, 63 and 16385 do not. The same limits serve
            // width and height, and the flag's name picks the field to store in.
            if (*n < 64 || *n > 16384) return Error{flag + " must be between 64 and 16384"};
            (flag == "--width" ? options.width : options.height) = *n;
        } else if (flag == "--bot") {
            auto text = value();
            if (!text) return Error{text.error()};
            // The accepted names stand here, in the message below and in the usage text. A new bot
            // has to be added to all three, or it is refused or goes unmentioned.
            if (*text != "walk" && *text != "roam" && *text != "map" && *text != "view" && *text != "clear" &&
                *text != "fight" && *text != "coop" && *text != "menus" && *text != "menus-pad")
                return Error{"--bot knows \"walk\", \"roam\", \"map\", \"view\", \"clear\", \"fight\", \"coop\", \"menus\" and \"menus-pad\", not \"" +
                             *text + "\""};
            options.bot = *text;
            // The fight bot plays on the training ground, so it switches that on by itself. No
            // branch sets training back to false, so the order of --bot and --training does not
            // matter.
            if (*text == "fight") options.training = true;
        } else if (flag == "--clock-url") {
            auto text = value();
            if (!text) return Error{text.error()};
            if (*text != "off" && text->rfind("http://", 0) != 0 && text->rfind("https://", 0) != 0)
                return Error{"--clock-url needs an http:// or https:// address, or \"off\""};
            options.clockUrl = *text;
        } else if (flag == "--services-server" || flag == "--link-code") {
            auto text = value();
            if (!text) return Error{text.error()};
            // An empty text is refused because an empty field already has a meaning: for the
            // services it stands for the stored setting. The form HOST:PORT is not checked here.
            if (text->empty()) return Error{flag + " needs a value"};
            (flag == "--link-code" ? options.linkCode : options.servicesServer) = *text;
        } else if (flag == "--link-device") {
            options.linkDevice = true;
        } else if (flag == "--kept-copies") {
            options.listKeptCopies = true;
        } else if (flag == "--restore-copy") {
            auto text = value();
            if (!text) return Error{text.error()};
            auto n = ParseNumber<int64_t>(flag, *text);
            if (!n) return Error{n.error()};
            // Zero is the field's value for no restore, so a revision of 0 would be taken as if
            // the flag had not been given.
            if (*n <= 0) return Error{"--restore-copy needs a revision listed by --kept-copies"};
            options.restoreCopy = *n;
        } else if (flag == "--open-screen") {
            auto text = value();
            if (!text) return Error{text.error()};
            if (text->empty()) return Error{"--open-screen needs a screen name, or list"};
            options.openScreen = *text;
        } else if (flag == "--ui-scale") {
            auto text = value();
            if (!text) return Error{text.error()};
            auto n = ParseNumber<float>(flag, *text);
            if (!n) return Error{n.error()};
            // Written as a negated range so that NaN is refused too: from_chars reads "nan" as a
            // float, and both comparisons are then false. With "less than 0.75 or more than 2" it
            // would pass. The lower limit also keeps out 0, which means the stored setting.
            if (!(*n >= 0.75f && *n <= 2)) return Error{"--ui-scale must be between 0.75 and 2"};
            options.uiScale = *n;
        } else if (flag == "--language") {
            auto text = value();
            if (!text) return Error{text.error()};
            // Only emptiness is checked, as an empty field means no language was asked for.
            // Whether the name exists is not decided here.
            if (text->empty()) return Error{"--language needs a language name (English, Russian, Deutsch, ...)"};
            options.language = *text;
        } else if (flag == "--ui-dump-layout") {
            auto text = value();
            if (!text) return Error{text.error()};
            if (text->empty()) return Error{"--ui-dump-layout needs a file"};
            options.uiDumpLayout = *text;
        } else if (flag == "--level") {
            auto text = value();
            if (!text) return Error{text.error()};
            if (text->empty()) return Error{"--level needs a level name"};
            options.level = *text;
        } else if (flag == "--gallery") {
            auto text = value();
            if (!text) return Error{text.error()};
            if (text->empty()) return Error{"--gallery needs a folder"};
            options.gallery = *text;
        } else if (flag == "--screenshot") {
            auto text = value();
            if (!text) return Error{text.error()};
            if (text->empty()) return Error{"--screenshot needs a file"};
            options.screenshot = *text;
        } else if (flag == "--server") {
            auto text = value();
            if (!text) return Error{text.error()};
            // The last colon divides host from port, so a host may hold colons itself: "a:b:7000"
            // gives host "a:b" and port 7000.
            const size_t colon = text->rfind(':');
            // A colon at position 0 means an empty host. It is refused because the checks after
            // the loop read an empty serverHost as no --server at all.
            if (colon == std::string::npos || colon == 0) return Error{"--server expects HOST:PORT, got \"" + *text + "\""};
            auto port = ParseNumber<int>(flag, text->substr(colon + 1));
            // The port is read as an int so that 70000 arrives here as a number out of range.
            // "host:" leaves an empty port text, which fails to parse and gets the same message.
            // The || order matters: *port may be read only once the parse has succeeded.
            if (!port || *port < 1 || *port > 65535) return Error{"--server needs a port from 1 to 65535"};
            options.serverHost = text->substr(0, colon);
            // The range check above guarantees that the port fits 16 bits.
            options.serverPort = uint16_t(*port);
        } else if (flag == "--nickname" || flag == "--create-room" || flag == "--join-room" || flag == "--password") {
            auto text = value();
            if (!text) return Error{text.error()};
            // An empty password is accepted and equals the field's default. The other three need
            // text, since an empty room name means that no room was asked for.
            if (flag != "--password" && text->empty()) return Error{flag + " needs a name"};
            (flag == "--nickname"      ? options.nickname
             : flag == "--create-room" ? options.createRoom
             : flag == "--join-room"   ? options.joinRoom
                                       : options.password) = *text;
        } else if (flag == "--players") {
            auto text = value();
            if (!text) return Error{text.error()};
            auto n = ParseNumber<int>(flag, *text);
            if (!n) return Error{n.error()};
            // The upper limit keeps the later cast to uint8_t in OnlineStart exact. The value is
            // used there only when a room is created.
            if (*n < 2 || *n > 4) return Error{"--players must be 2, 3 or 4"};
            options.players = *n;
        } else if (flag == "--coop-role") {
            auto text = value();
            if (!text) return Error{text.error()};
            // Built on the first use and kept for later calls. The message below lists the roles
            // again by hand, so a new role goes in both.
            static const std::vector<std::string> roles = {"down",    "medic",  "looter", "racer",
                                                           "dropper", "picker", "leaver", "kicker"};
            if (std::find(roles.begin(), roles.end(), *text) == roles.end())
                return Error{"--coop-role knows \"down\", \"medic\", \"looter\", \"racer\", \"dropper\", \"picker\", "
                             "\"leaver\" and \"kicker\", not \"" + *text + "\""};
            options.coopRole = *text;
        } else if (flag == "--check-content") {
            options.checkContent = true;
        } else if (flag == "--content") {
            auto text = value();
            if (!text) return Error{text.error()};
            if (text->empty()) return Error{"--content needs a folder"};
            options.content = *text;
        } else if (flag == "--frames" || flag == "--seed") {
            auto text = value();
            if (!text) return Error{text.error()};
            // The two flags need different types: frames is signed, so "-5" parses and gets its
            // own message, while a seed may use all 64 bits.
            if (flag == "--frames") {
                auto n = ParseNumber<int64_t>(flag, *text);
                if (!n) return Error{n.error()};
                if (*n < 0) return Error{"--frames must not be negative"};
                // Zero is accepted and differs from leaving the flag out, because the field is an
                // optional.
                options.frames = *n;
            } else {
                auto n = ParseNumber<uint64_t>(flag, *text);
                // For an unsigned type from_chars takes no minus sign, so "-1" fails here instead
                // of wrapping round to the largest seed. The message gives the full range because
                // a number that is too large fails here as well.
                if (!n) return Error{"--seed expects a whole number from 0 to 18446744073709551615 (2^64-1), got \"" + *text + "\""};
                options.seed = *n;
            }
        } else if (flag == "--autosave") {
            auto text = value();
            if (!text) return Error{text.error()};
            auto n = ParseNumber<int>(flag, *text);
            // A text that is not a number and a negative one share this message. The || stops *n
            // from being read after a failed parse.
            if (!n || *n < 0) return Error{"--autosave expects whole seconds of play, 0 or more (0: off), got \"" + *text + "\""};
            options.autosaveSeconds = *n;
        } else if (flag == "--profile") {
            auto text = value();
            if (!text) return Error{text.error()};
            if (text->empty()) return Error{"--profile needs a folder"};
            options.profile = *text;
        } else {
            // Stray words end here too, as there are no positional arguments: "Tutorial" without
            // --level in front is an unknown flag.
            return Error{"unknown flag \"" + flag + "\""};
        }
    }
    // Filled in after the loop, so the environment is consulted only when no --profile was given.
    // The loop refuses an empty folder, so empty can only mean that.
    if (options.profile.empty()) options.profile = DefaultProfileDir();
    // The combinations are checked once all flags are read, so their order on the line does not
    // matter: --headless clashes with --screenshot whether it comes before or after. If several
    // rules are broken, the first one in this list is reported.
    if (!options.screenshot.empty() && options.headless) return Error{"--screenshot needs a window; leave out --headless"};
    if (!options.gallery.empty() && options.headless) return Error{"--gallery needs a window; leave out --headless"};
    if (!options.gallery.empty() && !options.level.empty()) return Error{"--gallery shows its own scenes; leave out --level"};
    // OnlineStart relies on this: it creates a room when both names are set and would silently
    // ignore the one to join.
    if (!options.createRoom.empty() && !options.joinRoom.empty()) return Error{"--create-room and --join-room exclude each other"};
    if ((!options.createRoom.empty() || !options.joinRoom.empty()) && options.serverHost.empty())
        return Error{"--create-room and --join-room need --server HOST:PORT"};
    // The text of bot is compared again here and in the next check, so renaming "coop" in the list
    // above means changing it in both places.
    if (options.bot == "coop" && options.createRoom.empty() && options.joinRoom.empty())
        return Error{"--bot coop needs --create-room or --join-room"};
    if (!options.coopRole.empty() && options.bot != "coop") return Error{"--coop-role goes with --bot coop"};
    return options;
}

// Returns one string literal, joined from the pieces at compile time, so it lives as long as the
// program and the caller must not free it. Limits and defaults are repeated as plain text: 1280 x
// 720, 120 seconds and 2..4 players also stand in GameOptions or in the checks above, and a change
// there does not reach this text.
const char* UsageText() {
    return "usage: hollowdeep [flags]\n"
           "  --headless        run without window or audio, on a virtual clock\n"
           "  --frames N        quit after N frames\n"
           "  --seed S          seed of the random source\n"
           "  --profile DIR     folder for settings, saves and the log\n"
           "                    (default $XDG_DATA_HOME/hollowdeep or ~/.local/share/hollowdeep)\n"
           "  --width W, --height H  window size in pixels (default 1280 x 720)\n"
           "  --fullscreen      fill the screen\n"
           "  --touch           touch controls: on-screen sticks and buttons\n"
           "  --level NAME      start in this level: OpenWorld (the open world, where new games start),\n"
           "                    Shelter1 .. Shelter5 (shelter floors; 3, 4 and 5 end with a boss),\n"
           "                    Tutorial (the guided first level)\n"
           "  --training        a training ground in the start room of a shelter floor (Shelter1, or the\n"
           "                    --level given): a dummy, a steam vent, a knife, a pistol and bandages\n"
           "  --bot fight       on the training ground: pick up and equip the weapons, shoot and knife the\n"
           "                    dummy, use a bandage, die in the vent, revive, die, give up and start anew\n"
           "                    (exit 1 when a step stalls for 30 s of game time)\n"
           "  --bot walk        walk the player through every room it can reach, then quit\n"
           "                    (exit 1 when stuck for 20 s of game time)\n"
           "  --bot clear       fight through every room of the shelter floor and its boss, then quit\n"
           "                    (exit 1 on death or 20 s without moving or hitting; with --screenshot,\n"
           "                    the picture is taken when a room first locks)\n"
           "  --bot roam        walk to the car and drive it across ten chunks of the open world,\n"
           "                    build a wall, open the map, then quit (exit 1 when no new chunk is\n"
           "                    reached for 20 s of game time)\n"
           "  --bot map         walk a few seconds in the open world, open the map, then quit\n"
           "                    (with --screenshot, a picture of the map)\n"
           "  --bot view        walk a few seconds in the open world, then quit (with --screenshot,\n"
           "                    a picture of the world)\n"
           "  --bot coop        with --create-room or --join-room: play the floor with the room,\n"
           "                    walk to its exit and move to the next floor together, then quit\n"
           "  --coop-role ROLE  with --bot coop: \"down\" falls once the room is full and waits to be\n"
           "                    revived, \"medic\" revives whoever is down first, \"looter\"\n"
           "                    opens the nearest crate (looted for the whole room), \"racer\"\n"
           "                    opens the crate nearest to the start room with another racer,\n"
           "                    \"dropper\" drops a spare item before anyone joins, \"picker\"\n"
           "                    picks up the nearest item on the ground, \"leaver\"\n"
           "                    leaves the room through the game menu and plays on alone,\n"
           "                    \"kicker\" (the room's creator) removes the other players\n"
           "  --bot menus       on a fresh profile, at the keyboard only: skip the intro, name the\n"
           "                    character, open every screen and page, watch an advert for coins,\n"
           "                    store the settings, enter the tutorial, empty its crate, learn\n"
           "                    the recipe found there, craft it at the workbench and buy from\n"
           "                    its trader\n"
           "                    (exit 1 naming a step that stalls for 30 s of unscaled time)\n"
           "  --bot menus-pad   the same with the game pad's buttons and cross only\n"
           "  --server HOST:PORT  the room server for online play\n"
           "  --nickname N      the name other players see\n"
           "  --create-room NAME [--password P] [--players 2..4]  create a room and play in it\n"
           "  --join-room NAME [--password P]  join the newest open room of that name\n"
           "  --screenshot FILE write the last frame (see --frames) as a PNG\n"
           "  --gallery DIR     photograph fixed scenes (lit room, dark corridor, fight, characters,\n"
           "                    world by day and night) at Low and High into DIR, then quit\n"
           "  --clock-url URL   web server whose \"date\" header gives the network time\n"
           "  --services-server HOST:PORT   game services (cloud saves, achievements, leaderboards), or off;\n"
           "                    kept as the setting \"ServicesServer\" for later runs\n"
           "  --link-device     print a code (valid 10 minutes) that links another device to this\n"
           "                    profile's account, then quit\n"
           "  --link-code CODE  link this device to the account that printed CODE; the saved games\n"
           "                    are reconciled as at every start\n"
           "  --kept-copies     list the cloud saves kept after another device's save won, then quit\n"
           "  --restore-copy R  make kept cloud save R the current one (every device loads it at its\n"
           "                    next start), then quit\n"
           "                    (default $HOLLOWDEEP_CLOCK_URL, else http://www.google.com/;\n"
           "                    waited for at most 5 s); \"off\" asks nobody\n"
           "  --autosave S      save after every S seconds of play (default 120; 0: off)\n"
           "  --open-screen NAME  open a screen over the HUD (list: print the names; all: each in turn,\n"
           "                    with a picture and a layout dump of each named after it, then quit)\n"
           "  --ui-scale S      UI scale 0.75..2 for this run\n"
           "  --language NAME   language for this run (English, Russian, Deutsch, Italiano, ...)\n"
           "  --ui-dump-layout FILE  write every shown widget of the last frame to FILE\n"
           "  --content DIR     read game content from DIR instead of the built-in folder\n"
           "  --check-content   check the game content, print every error, exit 1 if any\n"
           "  --dump-shelter-layout --seed S [--floor NAME]\n"
           "                    print a shelter floor's published layout as JSON and exit\n"
           "  --version         print the version\n"
           "  --help            print this help\n";
}

}  // namespace hd::app

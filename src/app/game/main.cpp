// The game program: parses flags and runs the game.
#include "app/game/game_app.h"
#include "app/game/options.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options = hd::app::ParseOptions(args);
    if (!options) {
        std::fprintf(stderr, "hollowdeep: %s\n%s", options.error().c_str(), hd::app::UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(hd::app::UsageText(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("hollowdeep %s\n", HD_VERSION);
        return 0;
    }
    return hd::app::RunGame(*options);
}

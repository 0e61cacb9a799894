// The game program: parses flags and runs the game.
#include "app/game/game_app.h"
#include "app/game/options.h"
#include "shelter/layout_dump.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // A tool mode: print a shelter floor's layout and leave without starting the game.
    const std::vector<std::string_view> views(args.begin(), args.end());
    if (hd::shelter::WantsShelterLayoutDump(views))
        return hd::shelter::RunShelterLayoutDump(views, std::cout, std::cerr);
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

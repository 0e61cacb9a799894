// The game program: parses flags and runs the game.
#include "app/game/game_app.h"
#include "app/game/options.h"
#include "app/game/screen_opener.h"
#include "app/game/shelter_loot.h"
#include "app/game/text_check.h"
#include "combat/combat_content_check.h"
#include "enemies/enemy_content_check.h"
#include "items/content_check.h"
#include "platform/net/protocol_version.h"
#include "platform/resources/resources.h"
#include "shelter/layout_dump.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

// Turns the command line into one of several short tool modes or a full run of the game. The
// layout dump looks at the raw arguments before ParseOptions can reject them; the other modes are
// tested one after another on the parsed options, and the first that applies ends the program.
// What remains goes to RunGame, whose result becomes the exit code.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // A tool mode: print a shelter floor's layout and leave without starting the game.
    const std::vector<std::string_view> views(args.begin(), args.end());
    // The views point into args, so args must stay unchanged while they are in use.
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
        std::printf("hollowdeep %s (network protocol %d)\n", HD_VERSION, HD_PROTOCOL_VERSION);
        return 0;
    }
    if (!options->content.empty()) {
        if (!std::filesystem::is_directory(options->content)) {
            std::fprintf(stderr, "hollowdeep: content folder %s does not exist\n", options->content.c_str());
            return 2;
        }
        // This must come before the content check and RunGame, so that both read from the chosen
        // folder.
        hd::resources::SetRoots({options->content, HD_GENERATED_DIR});
    }
    if (options->openScreen == "list") {
        for (const auto& name : hd::app::ScreenNames()) std::printf("%s\n", name.c_str());
        // SetUpGame accepts "all" beside the names, so the printed list ends with it.
        std::printf("all\n");
        return 0;
    }
    if (options->checkContent) {
        // The five checks are gathered before anything is printed, so one run shows every problem.
        // Any error gives exit code 1, apart from the 2 for bad arguments.
        auto errors = hd::CheckItemContent();
        for (auto& e : hd::CheckEnemyContent()) errors.push_back(std::move(e));
        for (auto& e : hd::CheckCombatContent()) errors.push_back(std::move(e));
        for (auto& e : hd::app::CheckContainerTables()) errors.push_back(std::move(e));
        for (auto& e : hd::app::CheckScreenTexts()) errors.push_back(std::move(e));
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        std::printf("content check: %zu error(s)\n", errors.size());
        return errors.empty() ? 0 : 1;
    }
    return hd::app::RunGame(*options);
}

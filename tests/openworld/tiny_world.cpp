/*
 * Builds throwaway worlds for the tests by running the real map tool on a reduced copy of the
 * shipped content. The content is changed in memory, written to a temporary folder and then handed
 * to the tool through the shell. A failed run is not reported to the caller: it shows as a missing
 * map, which reads as empty text. The folders are remembered and deleted when the process ends.
 */
#include "tiny_world.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace hd::test {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int RunMapTool(const std::string& args) {
    const std::string command = std::string(HD_MAPGEN) + " " + args + " > /dev/null";
    const int status = std::system(command.c_str());
    // The status from system is encoded and has to be unpacked; -1 marks a run that did not exit
    // normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

/// The worlds this test process made, removed when it ends (the suite runs many processes on a
/// disk shared with other builds).
struct MadeFolders {
    std::vector<std::filesystem::path> folders;
    ~MadeFolders() {
        std::error_code ec;
        // The error-code form does not throw on a file system error, which matters in a destructor
        // at exit.
        for (const auto& folder : folders) std::filesystem::remove_all(folder, ec);
    }
};

MadeFolders& Made() {
    static MadeFolders made;
    return made;
}

}  // namespace

TinyWorld MakeTinyWorld(const std::string& name, int size, int sites, int spacing, uint64_t seed,
                        const std::function<void(nlohmann::json&)>& edit) {
    TinyWorld world;
    // The process id keeps parallel test processes apart. Within one process names must differ, or
    // the second world deletes the first.
    world.folder = std::filesystem::temp_directory_path() / fmt::format("hd-world-{}-{}", ::getpid(), name);
    std::filesystem::remove_all(world.folder);
    Made().folders.push_back(world.folder);
    std::filesystem::create_directories(world.folder / "World");
    world.content = nlohmann::json::parse(ReadText(std::filesystem::path(HD_CONTENT_DIR) / "World" / "world.json"));
    world.content["setting"]["worldSize"] = size;
    world.content["setting"]["polygonNumber"] = sites;
    world.content["setting"]["maps"] = {"Tiny"};
    world.content["generator"]["chunkSpacing"] = spacing;
    world.content["generator"]["spawnCenter"] = {size / 2, size / 2};
    world.content["generator"]["monuments"] = 2;
    world.content["generator"]["monumentRadius"] = 3;
    world.content["generator"]["spawnRadius"] = 3;
    // Runs after the settings above, so a test can override them too.
    if (edit) edit(world.content);
    world.contentFile = world.folder / "World" / "world.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool reads it.
    std::ofstream(world.contentFile) << world.content.dump();
    RunMapTool(fmt::format("--content {} --out {} --seed {}", world.contentFile.string(), (world.folder / "Maps").string(), seed));
    return world;
}

}  // namespace hd::test

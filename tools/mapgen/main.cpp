// mapgen: writes the world map files named in the world content: per map its JSON file and,
// beside it, the binary copy of the same records that the game reads first.
//   mapgen --content content/World/world.json --out build/generated/Maps [--seed S]
//          [--size N --sites N --chunk-spacing N --only NAME]
// The same content and options always give the same bytes.
#include "map_plan.h"
#include "openworld/map_sidecar.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The text must be used up to its last character, so "12x", an empty string and a number too big
// for the type of `value` all give false; from_chars also takes no leading space or plus sign.
bool Number(const std::string& text, auto& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

int Fail(const std::string& message) {
    std::cerr << "mapgen: " << message << "\n";
    return 2;
}

/// Writes `bytes` to `target` through a temporary file, so a reader never sees half a file.
bool WriteWhole(const std::filesystem::path& target, const std::string& bytes) {
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    // The stream is gone at the end of the block above, so the file is closed before it is
    // renamed. The temporary name is the target's with .tmp added, which keeps both in one
    // directory and lets the rename replace an older target; the error_code form gives false on
    // failure instead of throwing.
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path contentFile, outDir;
    std::string only;
    mapgen::PlanOptions options;
    bool sizeGiven = false, sitesGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Each flag takes one value, and this test comes before the flag is recognised, so a lone
        // last word is reported as lacking a value even if it is unknown.
        if (i + 1 >= argc) return Fail(flag + " needs a value");
        const std::string value = argv[++i];
        bool ok = true;
        if (flag == "--content") contentFile = value;
        else if (flag == "--out") outDir = value;
        else if (flag == "--only") only = value;
        else if (flag == "--seed") ok = Number(value, options.seed);
        else if (flag == "--size") ok = Number(value, options.size) && options.size >= 16, sizeGiven = true;
        else if (flag == "--sites") ok = Number(value, options.sites) && options.sites >= 4, sitesGiven = true;
        else if (flag == "--chunk-spacing") ok = Number(value, options.chunkSpacing) && options.chunkSpacing >= 4;
        else return Fail("unknown flag " + flag);
        if (!ok) return Fail("bad value for " + flag + ": " + value);
    }
    if (contentFile.empty() || outDir.empty()) return Fail("--content and --out are needed");
    nlohmann::json content;
    try {
        std::ifstream in(contentFile);
        if (!in) return Fail("cannot read " + contentFile.string());
        content = nlohmann::json::parse(in);
        const auto& setting = content.at("setting");
        // The command line wins over the content for the size and the sites; at() throws on a
        // missing key, which the catch below turns into a failure message.
        if (!sizeGiven) options.size = setting.at("worldSize").get<int>();
        if (!sitesGiven) options.sites = setting.at("polygonNumber").get<int>();
        options.lloydIterations = content.at("generator").at("lloydIterations").get<int>();
        if (options.chunkSpacing == 64) options.chunkSpacing = content.at("generator").at("chunkSpacing").get<int>();
    } catch (const std::exception& e) {
        return Fail(contentFile.string() + ": " + e.what());
    }
    std::filesystem::create_directories(outDir);
    const auto& maps = content["setting"]["maps"];
    for (size_t m = 0; m < maps.size(); ++m) {
        const std::string name = maps[m].get<std::string>();
        if (!only.empty() && name != only) continue;
        mapgen::PlanOptions mapOptions = options;
        // m is the position in the full list, counting the names that --only skips, so a map made
        // alone gets the same seed as in a full run. With seed 1 the third map (m = 2) gets
        // 1000005.
        mapOptions.seed = options.seed * 1000003u + m;
        const hd::MapSerializable map = mapgen::PlanMap(content, mapOptions);
        const std::string text = mapgen::WriteMapJson(map);
        // Both files come from the same map and text. The JSON goes first and || stops at a
        // failure, so the sidecar is neither built nor written when the JSON could not be.
        if (!WriteWhole(outDir / (name + ".json"), text) ||
            !WriteWhole(outDir / (name + ".records.bin"), hd::WriteMapSidecar(map, text)))
            return Fail("cannot write the files of " + name + " in " + outDir.string());
        std::printf("mapgen: %s (%zu bytes, with its records)\n", (outDir / (name + ".json")).c_str(), text.size());
    }
    return 0;
}

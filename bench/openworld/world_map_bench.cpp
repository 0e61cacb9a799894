// Decoding a shipped world map into its records (with the range checks) beside a bare
// simdjson on-demand walk of the same text into plain structs, best of a few runs each.
// Prints both times and their ratio (goal: at most 1.5), then the time the game takes to read
// the map from its binary copy with every check: the JSON's size on disk, the records' hash,
// the range checks (goal: at most 20 ms).
#include "openworld/map_decode.h"
#include "openworld/map_file.h"
#include "platform/resources/resources.h"

#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace od = simdjson::ondemand;

struct P { int64_t x, y, z; };
// What the bare walk keeps. Storing the values makes it do the work of filling vectors, as a real
// reader must, instead of only skipping through the text.
struct Bare {
    std::vector<std::pair<P, std::vector<std::pair<int64_t, P>>>> sites;
    std::vector<std::pair<int64_t, P>> chunks;
    std::vector<std::tuple<bool, bool, int64_t>> grid;
};

// Reads the fields in the order the text has them, which is the cheapest way through an on-demand
// value. A key other than x or y is taken as z, and a missing one stays 0.
P Point(od::value v) {
    P p{};
    for (auto f : v.get_object()) {
        const std::string_view k = f.unescaped_key();
        if (k == "x") p.x = f.value().get_int64();
        else if (k == "y") p.y = f.value().get_int64();
        else p.z = f.value().get_int64();
    }
    return p;
}

// Goes through the document once, front to back, and picks the branch by key. It checks neither
// ranges nor completeness, which is what makes it the lower bound that the real decoder is
// measured against.
Bare BareWalk(const simdjson::padded_string& text) {
    Bare out;
    // The document reads from the parser's buffers, so the parser has to live as long as the walk.
    // It is made anew for each run, so its allocations are part of the time.
    od::parser parser;
    od::document doc = parser.iterate(text);
    for (auto field : doc.get_object()) {
        const std::string_view key = field.unescaped_key();
        if (key == "voronoi") {
            for (auto site : field.value()["sites"].get_array()) {
                auto& s = out.sites.emplace_back();
                for (auto sf : site.get_object()) {
                    // Any key but center is taken as the list of edge groups. The groups are
                    // flattened: the ends of all of them go into one list for the site.
                    if (std::string_view(sf.unescaped_key()) == "center") s.first = Point(sf.value());
                    else
                        for (auto group : sf.value().get_array())
                            for (auto end : group["edges"].get_array()) {
                                // Declared inside the loop so that an end without one of its
                                // fields gets zeros and not the values of the end before it.
                                int64_t lr = 0;
                                P p{};
                                for (auto ef : end.get_object()) {
                                    if (std::string_view(ef.unescaped_key()) == "LR") lr = ef.value().get_int64();
                                    else p = Point(ef.value());
                                }
                                s.second.emplace_back(lr, p);
                            }
                }
            }
        } else if (key == "chunks") {
            for (auto chunk : field.value().get_array()) {
                auto& c = out.chunks.emplace_back();
                for (auto cf : chunk.get_object()) {
                    const std::string_view k = cf.unescaped_key();
                    // Keys other than type and position are taken as arrays of objects with a
                    // position. Those points are parsed and then dropped, so the cost of reading
                    // their numbers is still in the time.
                    if (k == "type") c.first = cf.value().get_int64();
                    else if (k == "position") c.second = Point(cf.value());
                    else
                        for (auto e : cf.value().get_array()) (void)Point(e["position"].value());
                }
            }
        } else if (key == "grid") {
            for (auto cell : field.value().get_array()) {
                bool full = false, occupation = false;
                int64_t index = 0;
                for (auto f : cell.get_object()) {
                    const std::string_view k = f.unescaped_key();
                    if (k == "full") full = f.value().get_bool();
                    else if (k == "occupation") occupation = f.value().get_bool();
                    else index = f.value().get_int64();
                }
                // One entry per cell in file order; the size of this list is the cell count that
                // main prints.
                out.grid.emplace_back(full, occupation, index);
            }
        }
    }
    return out;
}

// Takes the fastest run, since other load on the machine can only add time. The first run, with
// cold caches, therefore seldom sets the result. With zero runs the starting value of 1e18 would
// come back.
template <typename F>
double BestMs(int runs, F&& f) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string file = argc > 1 ? argv[1] : std::string(HD_GENERATED_DIR) + "/Maps/Valley.json";
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    // A file that cannot be opened also leaves the text empty, so this one test covers both a
    // missing and an empty file.
    if (text.empty()) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    // simdjson needs spare bytes after the text. The copy that provides them is made here, outside
    // the timed walk.
    const simdjson::padded_string padded(text);
    size_t cells = 0;
    // Writing the cell count to an outer variable gives the walk a visible result, so it cannot be
    // optimised away.
    const double bare = BestMs(5, [&] { cells = BareWalk(padded).grid.size(); });
    std::vector<hd::KindCounts> kinds(5, {8, 8});
    // Decoding and range checks are timed together. A failure prints a message in each of the five
    // runs but does not stop the program, so the times below mean something only without that
    // message.
    const double ours = BestMs(5, [&] {
        auto map = hd::DecodeMap(text, file);
        if (!map || !hd::ValidateMap(*map, 1024, kinds, file)) std::fprintf(stderr, "decode failed\n");
    });
    std::printf("map %s: %zu bytes, %zu grid entries\n", file.c_str(), text.size(), cells);
    std::printf("bare on-demand walk   %8.1f ms\n", bare);
    std::printf("DecodeMap + checks    %8.1f ms\n", ours);
    // 30 ms against 20 ms gives 1.50, which just meets the goal.
    std::printf("ratio                 %8.2f (goal <= 1.5)\n", ours / bare);

    // The game's own path: the binary copy beside the JSON, found through the resource roots.
    hd::resources::SetRoots({std::filesystem::path(file).parent_path().parent_path()});
    // The map is now looked up by name under the root set above, two levels up from the file: for
    // data/Maps/Valley.json the root is data and the name Valley. A map given on the command line
    // needs the same folder layout.
    const std::string name = std::filesystem::path(file).stem().string();
    const double sidecar = BestMs(5, [&] {
        if (!hd::LoadMapFile(name, 1024, kinds)) std::fprintf(stderr, "map refused\n");
    });
    std::printf("sidecar read + checks %8.1f ms (goal <= 20)\n", sidecar);
    return 0;
}

/*
 * Generates one shelter floor in a private engine and prints its published room list as JSON. The
 * command-line handler parses the flags, passes seed and floor to the dump function, and turns its
 * result into output and an exit code. The dump steps the engine frame by frame until the
 * generator reports ready or failed.
 */
#include "shelter/layout_dump.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "shelter/procedural_generate.h"

#include <fmt/format.h>

#include <charconv>
#include <ostream>

namespace hd::shelter {
namespace {

/// Frames a headless floor needs is a handful; this bounds a generator that never finishes.
constexpr int kMaxFrames = 100;

}  // namespace

Result<std::string> DumpShelterLayout(uint64_t seed, std::string_view floorName) {
    auto content = DefaultShelterContent();
    if (!content) return Error{content.error()};
    const FloorSettings* floor = (*content)->Floor(std::string(floorName));
    if (!floor) {
        std::string known;
        // Collects the valid floor names, separated by commas, so the error can list them.
        for (const auto& [name, settings] : (*content)->floors) known += (known.empty() ? "" : ", ") + name;
        return Error{fmt::format("unknown shelter floor \"{}\" (known: {})", floorName, known)};
    }
    Engine engine(EngineOptions{true, seed});
    auto& generator = engine.CreateObject("ProceduralGenerate").AddComponent<ProceduralGenerate>();
    // Content, settings and seed must be in place before the first frame runs the generator. The
    // settings pointer comes from the content, which outlives the engine here.
    generator.content = *content;
    generator.settings = floor;
    generator.seed = seed;
    for (int frame = 0; frame < kMaxFrames && !generator.ready() && !generator.failure(); ++frame)
        engine.Frame();
    // Failure is tested before readiness so the generator's own message is returned instead of the
    // frame-limit one.
    if (generator.failure()) return Error{*generator.failure()};
    if (!generator.ready())
        return Error{fmt::format("floor \"{}\" was not ready after {} frames", floorName, kMaxFrames)};
    return ToJson(generator.PublishedList()).dump(2);
}

bool WantsShelterLayoutDump(std::span<const std::string_view> args) {
    for (std::string_view a : args)
        if (a == "--dump-shelter-layout") return true;
    return false;
}

int RunShelterLayoutDump(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    std::optional<uint64_t> seed;
    std::string floor(kDefaultDumpFloor);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--dump-shelter-layout") continue;
        // A flag given last, without a value, falls through to the usage error. When a flag is
        // repeated, the last value wins.
        if (a == "--seed" && hasValue) {
            const std::string_view v = args[++i];
            uint64_t parsed = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
            // Parsing must consume the whole text: "12x" stops at the x and is refused, as are an
            // empty value, a sign and a number too large for 64 bits.
            if (ec != std::errc() || end != v.data() + v.size()) {
                err << "--seed: \"" << v << "\" is not a whole number\n";
                return 2;
            }
            seed = parsed;
        } else if (a == "--floor" && hasValue) {
            floor = std::string(args[++i]);
        } else {
            err << "--dump-shelter-layout: unexpected argument \"" << a
                << "\"; usage: --dump-shelter-layout --seed S [--floor NAME]\n";
            return 2;
        }
    }
    if (!seed) {
        err << "--dump-shelter-layout needs --seed S\n";
        return 2;
    }
    // Diagnostics go to stderr so stdout holds only the JSON.
    auto json = DumpShelterLayout(*seed, floor);
    if (!json) {
        err << json.error() << "\n";
        return 2;
    }
    out << *json << "\n";
    return 0;
}

}  // namespace hd::shelter

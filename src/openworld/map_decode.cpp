/*
 * Turns the text of a map into records in one forward pass, then checks their ranges in a separate
 * step. Each helper decodes one kind of value and receives the path of its entry, so that a
 * failure deep inside can name the spot; it throws DecodeError, which DecodeMap turns into an
 * Error. Fields are matched by name in whatever order they come: unknown keys are skipped and
 * absent ones leave the record's default. DecodeMap does not look at ranges, so ValidateMap has to
 * pass before indices from the map are used.
 */
#include "openworld/map_decode.h"

#include <fmt/format.h>
#include <simdjson.h>

namespace hd {
namespace {

namespace od = simdjson::ondemand;

// Carries the path of the bad entry, such as "chunks[3].type", out of the nested helpers. It does
// not leave DecodeMap, which catches it and adds the source name.
struct DecodeError {
    std::string where;
};

// Unwraps a simdjson result or throws with `where`. This lets the decoders nest calls without
// testing each step; the move is needed because the value may be a type that is handed over
// instead of copied.
template <typename T>
T Need(simdjson::simdjson_result<T> result, const std::string& where) {
    T value;
    if (std::move(result).get(value) != simdjson::SUCCESS) throw DecodeError{where};
    return value;
}

int Int(simdjson::simdjson_result<od::value> value, const std::string& where) {
    const int64_t n = Need(value.get_int64(), where);
    // JSON integers are read as 64 bits but the records hold int. A number such as 3000000000 is
    // refused here instead of wrapping to a negative one.
    if (n < INT32_MIN || n > INT32_MAX) throw DecodeError{where};
    return int(n);
}

// A coordinate that the object leaves out stays 0, and if a key is repeated the later value wins.
MapPoint Point(simdjson::simdjson_result<od::value> value, const std::string& where) {
    MapPoint p;
    od::object object = Need(value.get_object(), where);
    for (auto field : object) {
        const std::string_view key = Need(field.unescaped_key(), where);
        if (key == "x") p.x = Int(field.value(), where + ".x");
        else if (key == "y") p.y = Int(field.value(), where + ".y");
        else if (key == "z") p.z = Int(field.value(), where + ".z");
    }
    return p;
}

std::vector<EnviromentSerializable> Objects(simdjson::simdjson_result<od::value> value, const std::string& where) {
    std::vector<EnviromentSerializable> list;
    size_t i = 0;
    for (auto entry : Need(value.get_array(), where)) {
        // The index is raised after it is used, so the first entry is [0] and an error reads like
        // "chunks[3].enviromentObjects[0].index".
        const std::string at = fmt::format("{}[{}]", where, i++);
        EnviromentSerializable e;
        for (auto field : Need(Need<od::value>(entry, at).get_object(), at)) {
            const std::string_view key = Need(field.unescaped_key(), at);
            if (key == "index") e.index = Int(field.value(), at + ".index");
            else if (key == "position") e.position = Point(field.value(), at + ".position");
        }
        list.push_back(e);
    }
    return list;
}

// A site's "edges" is a list of groups, and each group is an object with its own "edges" list
// holding the ends. The two levels share a key name, so the inner loops have to stay inside the
// group's object.
SiteSerializable Site(simdjson::simdjson_result<od::value> value, const std::string& where) {
    SiteSerializable site;
    for (auto field : Need(value.get_object(), where)) {
        const std::string_view key = Need(field.unescaped_key(), where);
        if (key == "center") {
            site.center = Point(field.value(), where + ".center");
        } else if (key == "edges") {
            size_t g = 0;
            for (auto group : Need(field.value().get_array(), where + ".edges")) {
                const std::string at = fmt::format("{}.edges[{}]", where, g++);
                EdgesSerializable edges;
                for (auto groupField : Need(Need<od::value>(group, at).get_object(), at)) {
                    // Only the list of ends matters in a group; the parser steps over the value of
                    // a skipped key by itself.
                    if (Need(groupField.unescaped_key(), at) != "edges") continue;
                    for (auto end : Need(groupField.value().get_array(), at)) {
                        EdgeSerializable e;
                        for (auto endField : Need(Need<od::value>(end, at).get_object(), at)) {
                            const std::string_view k = Need(endField.unescaped_key(), at);
                            // 0 is LEFT and every other integer is RIGHT, the same rule the
                            // sidecar reader uses.
                            if (k == "LR") e.LR = Int(endField.value(), at + ".LR") == 0 ? Type::LEFT : Type::RIGHT;
                            else if (k == "position") e.position = Point(endField.value(), at + ".position");
                        }
                        edges.edges.push_back(e);
                    }
                }
                site.edges.push_back(std::move(edges));
            }
        }
    }
    return site;
}

// The three object lists share one decoder and differ just in the path they pass. A missing list
// stays empty, which is valid.
ChunkSerializable Chunk(simdjson::simdjson_result<od::value> value, const std::string& where) {
    ChunkSerializable chunk;
    for (auto field : Need(value.get_object(), where)) {
        const std::string_view key = Need(field.unescaped_key(), where);
        if (key == "type") chunk.type = Int(field.value(), where + ".type");
        else if (key == "position") chunk.position = Point(field.value(), where + ".position");
        else if (key == "enviromentObjects") chunk.enviromentObjects = Objects(field.value(), where + ".enviromentObjects");
        else if (key == "enviromentObjectsNonCollider")
            chunk.enviromentObjectsNonCollider = Objects(field.value(), where + ".enviromentObjectsNonCollider");
        else if (key == "monumentObjects") chunk.monumentObjects = Objects(field.value(), where + ".monumentObjects");
    }
    return chunk;
}

// Appends one cell per entry. The grid has an entry for each unit square, so unlike the other
// decoders this one formats a path only once something has failed, instead of building a string
// for each cell.
void Grid(simdjson::simdjson_result<od::value> value, std::vector<MapCellSerializable>& grid) {
    size_t i = 0;
    for (auto entry : Need(value.get_array(), "grid")) {
        MapCellSerializable cell;
        od::object object;
        if (entry.get_object().get(object) != simdjson::SUCCESS) throw DecodeError{fmt::format("grid[{}]", i)};
        for (auto field : object) {
            std::string_view key;
            if (field.unescaped_key().get(key) != simdjson::SUCCESS) throw DecodeError{fmt::format("grid[{}]", i)};
            if (key == "indexChunk") {
                int64_t n;
                // The same 32-bit range as in Int, written out to avoid building the path up
                // front.
                if (field.value().get_int64().get(n) != simdjson::SUCCESS || n < INT32_MIN || n > INT32_MAX)
                    throw DecodeError{fmt::format("grid[{}].indexChunk", i)};
                cell.indexChunk = int(n);
            } else if (key == "full" || key == "occupation") {
                bool b;
                // The flags must be JSON true or false; a 0 or 1 in their place is an error.
                if (field.value().get_bool().get(b) != simdjson::SUCCESS)
                    throw DecodeError{fmt::format("grid[{}].{}", i, key)};
                (key == "full" ? cell.full : cell.occupation) = b;
            }
        }
        grid.push_back(cell);
        ++i;
    }
}

}  // namespace

// Takes the text by value because it has to grow by the padding; a caller that moves its string in
// spares a copy of the text.
Result<MapSerializable> DecodeMap(std::string text, std::string_view source) {
    MapSerializable map;
    try {
        // The length is taken before the resize, since simdjson needs readable bytes after the end
        // that are not part of the JSON. A text of 1000 bytes grows to 1064, of which 1000 are
        // parsed.
        const size_t length = text.size();
        static_assert(kJsonPadding >= simdjson::SIMDJSON_PADDING);
        text.resize(length + kJsonPadding);
        // The document reads from both the parser and the text, so both must outlive it. The
        // records hold their own numbers and nothing in the returned map points back into the
        // text.
        od::parser parser;
        od::document document;
        if (parser.iterate(text.data(), length, text.size()).get(document) != simdjson::SUCCESS)
            throw DecodeError{"the file"};
        for (auto field : Need(document.get_object(), "the file")) {
            const std::string_view key = Need(field.unescaped_key(), "the file");
            if (key == "voronoi") {
                for (auto vf : Need(field.value().get_object(), "voronoi")) {
                    if (Need(vf.unescaped_key(), "voronoi") != "sites") continue;
                    size_t s = 0;
                    for (auto site : Need(vf.value().get_array(), "voronoi.sites")) {
                        const std::string at = fmt::format("voronoi.sites[{}]", s++);
                        map.voronoi.sites.push_back(Site(Need<od::value>(site, at), at));
                    }
                }
            } else if (key == "chunks") {
                size_t c = 0;
                for (auto chunk : Need(field.value().get_array(), "chunks")) {
                    const std::string at = fmt::format("chunks[{}]", c++);
                    map.chunks.push_back(Chunk(Need<od::value>(chunk, at), at));
                }
            } else if (key == "grid") {
                Grid(field.value(), map.grid);
            } else if (key == "playerPosition") {
                map.playerPosition = Point(field.value(), "playerPosition");
            }
            // "gridFog" is not read: the fog lives in the player record.
        }
    } catch (const DecodeError& e) {
        return Error{fmt::format("map file \"{}\": {} is missing or malformed", source, e.where)};
    } catch (const simdjson::simdjson_error& e) {
        // Errors that simdjson throws by itself carry no entry path, so its own message is given
        // instead.
        return Error{fmt::format("map file \"{}\": {}", source, e.what())};
    }
    return map;
}

// Stops at the first problem and reports it. The grid's length and the presence of chunks come
// first, then the chunks, the grid's chunk indices and the sites.
Result<void> ValidateMap(const MapSerializable& map, int worldSize, const std::vector<KindCounts>& kinds,
                         std::string_view source) {
    auto fail = [&](const std::string& what) -> Result<void> {
        return Error{fmt::format("map file \"{}\": {}", source, what)};
    };
    // Multiplied as size_t because the square can exceed int: a side of 50000 gives 2500000000.
    const size_t cells = size_t(worldSize) * size_t(worldSize);
    if (map.grid.size() != cells)
        return fail(fmt::format("grid has {} entries, the world needs {} × {} = {}", map.grid.size(), worldSize,
                                worldSize, cells));
    if (map.chunks.empty()) return fail("there are no chunks");
    // Both borders count as inside, so for a side of 100 the coordinate 100 passes. `useY` is for
    // site centres, which keep their second coordinate in y instead of z.
    auto inside = [&](const MapPoint& p, bool useY) {
        const int z = useY ? p.y : p.z;
        return p.x >= 0 && p.x <= worldSize && z >= 0 && z <= worldSize;
    };
    for (size_t c = 0; c < map.chunks.size(); ++c) {
        const ChunkSerializable& chunk = map.chunks[c];
        // Must come before the lookup in `kinds` below, which has no bounds check of its own.
        if (chunk.type < 0 || size_t(chunk.type) >= kinds.size())
            return fail(fmt::format("chunks[{}].type {} names no terrain kind (there are {})", c, chunk.type, kinds.size()));
        if (!inside(chunk.position, false)) return fail(fmt::format("chunks[{}].position lies outside the world", c));
        const KindCounts& kind = kinds[size_t(chunk.type)];
        auto check = [&](const std::vector<EnviromentSerializable>& list, int count, const char* name) -> Result<void> {
            for (size_t i = 0; i < list.size(); ++i) {
                if (list[i].index < 0 || list[i].index >= count)
                    return fail(fmt::format("chunks[{}].{}[{}].index {} is out of range (the kind has {})", c, name, i,
                                            list[i].index, count));
                const MapPoint& p = list[i].position;
                // Stricter than `inside`: an object has to stand on a grid square, and with a side
                // of 100 those run from 0 to 99, so 100 is refused here.
                if (p.x < 0 || p.z < 0 || p.x >= worldSize || p.z >= worldSize)
                    return fail(fmt::format("chunks[{}].{}[{}].position lies outside the world", c, name, i));
            }
            return Ok();
        };
        if (auto r = check(chunk.enviromentObjects, kind.enviromentObjects, "enviromentObjects"); !r) return r;
        if (auto r = check(chunk.monumentObjects, kind.monumentObjects, "monumentObjects"); !r) return r;
    }
    // A cell's index picks an entry of `chunks`, so negative values and those at or past its
    // length are both refused.
    for (size_t i = 0; i < map.grid.size(); ++i)
        if (map.grid[i].indexChunk < 0 || size_t(map.grid[i].indexChunk) >= map.chunks.size())
            return fail(fmt::format("grid[{}].indexChunk {} names no chunk (there are {})", i, map.grid[i].indexChunk,
                                    map.chunks.size()));
    for (size_t s = 0; s < map.voronoi.sites.size(); ++s) {
        const SiteSerializable& site = map.voronoi.sites[s];
        if (!inside(site.center, true)) return fail(fmt::format("voronoi.sites[{}].center lies outside the world", s));
        for (size_t g = 0; g < site.edges.size(); ++g)
            for (const EdgeSerializable& e : site.edges[g].edges)
                if (!inside(e.position, false))
                    return fail(fmt::format("voronoi.sites[{}].edges[{}] has an end outside the world", s, g));
    }
    return Ok();
}

}  // namespace hd

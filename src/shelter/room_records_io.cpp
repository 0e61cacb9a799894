/*
 * Turns a list of shelter rooms into JSON and record bytes and back, and checks such a list
 * against the limits of a floor. Writing goes from ToByteArray through ToJson; reading goes from
 * RoomContainerListFromBytes through RoomContainerListFromJson, which pulls each field through a
 * Reader created for that one call. Problems come back as Result errors whose text names the room
 * and item concerned. Decoding checks only structure and numeric ranges, so
 * ValidateRoomContainerList has to be called separately before tile positions or catalogue indexes
 * are relied on.
 */
#include "shelter/room_records_io.h"

#include "persistence/byte_array.h"

#include <fmt/format.h>

#include <exception>

namespace hd::shelter {
namespace {

using Json = nlohmann::ordered_json;

// Passed to both the writing and the reading helper, so the two directions agree on the record's
// name. Changing it affects records that were already written.
constexpr std::string_view kRoomListRecord = "RoomContainerList";

// The direction travels as its enum number, and Reader::Dir accepts only -1 to 3 on the way back.
// A new enum value outside that range needs the bounds there widened too.
Json PointJson(const Point& p) {
    return Json{{"x", p.x}, {"y", p.y}, {"direction", int(p.direction)}};
}
Json VectorJson(const BrimVector& v) {
    return Json{{"x", v.x}, {"y", v.y}, {"z", v.z}};
}

/// Reads typed fields and remembers the first problem with its path.
class Reader {
public:
    // Empty while all reads have succeeded. Once it is set, each method returns 0, false, null or
    // an empty vector at once and leaves the text alone, so callers can read a run of fields
    // without testing each one and still report the first problem.
    std::string error;

    // The bounds lo and hi are both inclusive. A number stored with a fraction part, even 3.0, is
    // refused because JSON holds it as a floating-point value.
    int Int(const Json& j, const char* key, const std::string& where, int lo, int hi) {
        if (!error.empty()) return 0;
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) {
            error = fmt::format("{}.{}: missing or not a whole number", where, key);
            return 0;
        }
        // The range test runs on 64 bits, before narrowing. Converted first, a large value could
        // wrap into the permitted range and pass.
        const int64_t v = it->get<int64_t>();
        if (v < lo || v > hi) {
            error = fmt::format("{}.{}: {} is outside {}..{}", where, key, v, lo, hi);
            return 0;
        }
        return int(v);
    }
    bool Bool(const Json& j, const char* key, const std::string& where) {
        if (!error.empty()) return false;
        auto it = j.find(key);
        if (it == j.end() || !it->is_boolean()) {
            error = fmt::format("{}.{}: missing or not true/false", where, key);
            return false;
        }
        return it->get<bool>();
    }
    // The pointer refers into the parsed document, so it is valid only while that JSON stays alive
    // and unchanged. An empty list is a success and gives a non-null pointer.
    const Json* Array(const Json& j, const char* key, const std::string& where) {
        if (!error.empty()) return nullptr;
        auto it = j.find(key);
        if (it == j.end() || !it->is_array()) {
            error = fmt::format("{}.{}: missing or not a list", where, key);
            return nullptr;
        }
        return &*it;
    }
    const Json* Object(const Json& j, const char* key, const std::string& where) {
        if (!error.empty()) return nullptr;
        auto it = j.find(key);
        if (it == j.end() || !it->is_object()) {
            error = fmt::format("{}.{}: missing or not a record", where, key);
            return nullptr;
        }
        return &*it;
    }
    Direction Dir(const Json& j, const std::string& where) {
        return Direction(Int(j, "direction", where, -1, 3));
    }
    // The field's own name joins the path, so a bad component is reported as, say,
    // roomContainers[0].roomObjects[4].position.x. The braces evaluate x, y and z in that order,
    // which makes x the one named when several are bad.
    BrimVector Vector(const Json& j, const char* key, const std::string& where) {
        const Json* v = Object(j, key, where);
        if (!v) return {};
        const std::string at = where + "." + key;
        constexpr int kLimit = 1 << 24;
        return {Int(*v, "x", at, -kLimit, kLimit), Int(*v, "y", at, -kLimit, kLimit),
                Int(*v, "z", at, -kLimit, kLimit)};
    }
};

// 16,777,216 in either direction. Two values within it add up to at most 33,554,432, so sums such
// as left + width in ValidateRoomContainerList cannot overflow an int for a list read here.
constexpr int kIntLimit = 1 << 24;

}  // namespace

// The key names are a contract with RoomContainerListFromJson, which looks each one up by the same
// spelling, odd ones included. The ordered JSON type keeps fields in the order they are written
// here.
Json ToJson(const RoomContainerList& list) {
    // Starting from an explicit array matters for an empty list: a default Json is null, which
    // Reader::Array would refuse, while this gives [] and reads back as no entries. The same holds
    // for halls and objects.
    Json rooms = Json::array();
    for (const RoomContainer& c : list.roomContainers) {
        Json halls = Json::array();
        for (const Rectangle& r : c.halls)
            halls.push_back(Json{{"left", r.left},
                                 {"top", r.top},
                                 {"right", r.right},
                                 {"bottom", r.bottom},
                                 {"direction", int(r.direction)}});
        Json objects = Json::array();
        for (const ProceduralObject& o : c.roomObjects)
            objects.push_back(Json{{"index", int(o.index)},
                                   {"verius", int(o.verius)},
                                   {"position", VectorJson(o.position)},
                                   {"rotation", VectorJson(o.rotation)}});
        rooms.push_back(Json{{"width", int(c.width)},
                             {"height", int(c.height)},
                             {"position", PointJson(c.position)},
                             {"indexConfig", int(c.indexConfig)},
                             {"completly", c.completly},
                             {"halls", std::move(halls)},
                             {"roomObjects", std::move(objects)}});
    }
    return Json{{"roomContainers", std::move(rooms)}};
}

Result<RoomContainerList> RoomContainerListFromJson(const Json& json) {
    Reader read;
    RoomContainerList list;
    if (!json.is_object()) return Error{"room list: not a record"};
    const Json* rooms = read.Array(json, "roomContainers", "room list");
    // A missing list leaves the pointer null, so the loop is skipped and the error surfaces after
    // it. The error test stops at the first bad room.
    for (size_t k = 0; rooms && k < rooms->size() && read.error.empty(); ++k) {
        const Json& r = (*rooms)[k];
        const std::string where = fmt::format("roomContainers[{}]", k);
        // Returning directly loses no earlier problem, since the loop condition has just
        // established that none is recorded.
        if (!r.is_object()) return Error{where + ": not a record"};
        RoomContainer c;
        // The 0 to 255 bounds make the narrowing lossless; without them a width of 300 would
        // silently become 44.
        c.width = uint8_t(read.Int(r, "width", where, 0, 255));
        c.height = uint8_t(read.Int(r, "height", where, 0, 255));
        if (const Json* p = read.Object(r, "position", where)) {
            const std::string at = where + ".position";
            c.position = Point(read.Int(*p, "x", at, -kIntLimit, kIntLimit),
                               read.Int(*p, "y", at, -kIntLimit, kIntLimit), read.Dir(*p, at));
        }
        c.indexConfig = uint8_t(read.Int(r, "indexConfig", where, 0, 255));
        c.completly = read.Bool(r, "completly", where);
        if (const Json* halls = read.Array(r, "halls", where))
            for (size_t h = 0; h < halls->size() && read.error.empty(); ++h) {
                const Json& e = (*halls)[h];
                const std::string at = fmt::format("{}.halls[{}]", where, h);
                if (!e.is_object()) return Error{at + ": not a record"};
                c.halls.push_back({read.Int(e, "left", at, -kIntLimit, kIntLimit),
                                   read.Int(e, "top", at, -kIntLimit, kIntLimit),
                                   read.Int(e, "right", at, -kIntLimit, kIntLimit),
                                   read.Int(e, "bottom", at, -kIntLimit, kIntLimit), read.Dir(e, at)});
            }
        if (const Json* objects = read.Array(r, "roomObjects", where))
            for (size_t o = 0; o < objects->size() && read.error.empty(); ++o) {
                const Json& e = (*objects)[o];
                const std::string at = fmt::format("{}.roomObjects[{}]", where, o);
                if (!e.is_object()) return Error{at + ": not a record"};
                ProceduralObject object;
                object.index = uint8_t(read.Int(e, "index", at, 0, 255));
                object.verius = uint8_t(read.Int(e, "verius", at, 0, 255));
                object.position = read.Vector(e, "position", at);
                object.rotation = read.Vector(e, "rotation", at);
                c.roomObjects.push_back(object);
            }
        // A room with a failed field is still appended, holding zeros, but the check after the
        // loop discards the whole list, so callers never receive a partial one.
        list.roomContainers.push_back(std::move(c));
    }
    if (!read.error.empty()) return Error{"room list: " + read.error};
    return list;
}

std::vector<uint8_t> ToByteArray(const RoomContainerList& list) {
    return detail::WriteRecordBytes(kRoomListRecord, ToJson(list));
}

// Undecodable bytes are reported with their count and the decoder's own message. Bytes that decode
// are then held to the field rules of RoomContainerListFromJson.
Result<RoomContainerList> RoomContainerListFromBytes(const std::vector<uint8_t>& bytes) {
    auto json = detail::ReadRecordBytes(kRoomListRecord, bytes);
    if (!json) return Error{fmt::format("room list: {} bytes do not decode: {}", bytes.size(), json.error())};
    return RoomContainerListFromJson(*json);
}

// Stops at the first violation and changes nothing. The caller supplies limits that match the
// floor and catalogue the list will be used with.
Result<void> ValidateRoomContainerList(const RoomContainerList& list, const LayoutLimits& limits) {
    const auto& rooms = list.roomContainers;
    if (rooms.empty()) return Error{"room list: no rooms"};
    if (int(rooms.size()) > limits.maxRooms)
        return Error{
            fmt::format("room list: {} rooms, the grid holds at most {}", rooms.size(), limits.maxRooms)};
    const int extent = limits.gridTiles;
    // Takes an origin and a size, not two corners. On a 20-tile grid, left 15 with width 5 fits
    // because it ends at 20, while left 16 with width 5 reaches 21 and fails. Zero sizes are
    // refused.
    const auto inside = [extent](int left, int top, int width, int height) {
        return left >= 0 && top >= 0 && width > 0 && height > 0 && left + width <= extent &&
               top + height <= extent;
    };
    // Grid side in world units. With 50 tiles of 2 units it is 100, and the object test below then
    // accepts x and z from -100 to 200, a margin of one whole floor on each side.
    const float worldExtent = float(extent * limits.worldUnitsPerTile);
    for (size_t k = 0; k < rooms.size(); ++k) {
        const RoomContainer& c = rooms[k];
        const std::string where = fmt::format("room list: room {}", k);
        if (!inside(c.position.x, c.position.y, c.width, c.height))
            return Error{fmt::format("{}: {} x {} at ({}, {}) is not inside the {} x {} tile grid", where,
                                     c.width, c.height, c.position.x, c.position.y, extent, extent)};
        if (!c.completly) return Error{fmt::format("{}: not marked as a published room", where)};
        // A wall on both sides takes two tiles, so 3 is the smallest size that leaves one tile of
        // floor.
        if (c.width < 3 || c.height < 3)
            return Error{
                fmt::format("{}: {} x {} is too small for walls and a floor", where, c.width, c.height)};
        if (c.indexConfig >= limits.configCount)
            return Error{fmt::format("{}: configuration {} does not exist ({} known)", where, c.indexConfig,
                                     limits.configCount)};
        if (c.halls.size() > 4)
            return Error{fmt::format("{}: {} corridors, a room has at most 4", where, c.halls.size())};
        for (size_t h = 0; h < c.halls.size(); ++h) {
            const Rectangle& r = c.halls[h];
            // A corridor's right and bottom are used as width and height, not as far edges. Left
            // 5, top 7, right 4, bottom 1 is a strip four tiles long and one wide; a 4 x 2 area is
            // refused, and a single tile passes.
            if (!inside(r.left, r.top, r.right, r.bottom) || (r.right != 1 && r.bottom != 1))
                return Error{fmt::format("{}: corridor {} ({}, {}, {} x {}) is not a strip inside the grid",
                                         where, h, r.left, r.top, r.right, r.bottom)};
        }
        for (size_t o = 0; o < c.roomObjects.size(); ++o) {
            const ProceduralObject& obj = c.roomObjects[o];
            // This has to come before the variant test, which uses the index as a subscript into
            // variantsPerEntry.
            if (obj.index >= limits.variantsPerEntry.size())
                return Error{fmt::format("{}: object {} names catalogue entry {} of {}", where, o, obj.index,
                                         limits.variantsPerEntry.size())};
            // Variants count from 0, so an entry with 3 of them accepts 0 to 2, and an entry with
            // none accepts no object at all.
            if (obj.verius >= limits.variantsPerEntry[obj.index])
                return Error{fmt::format("{}: object {} names variant {} of {}", where, o, obj.verius,
                                         limits.variantsPerEntry[obj.index])};
            const Vec3 p = obj.position.ToVector3();
            // Only x and z are bounded; the height y is left unrestricted.
            if (p.x < -worldExtent || p.z < -worldExtent || p.x > 2 * worldExtent || p.z > 2 * worldExtent)
                return Error{fmt::format("{}: object {} at ({}, {}, {}) lies outside the floor", where, o,
                                         obj.position.x, obj.position.y, obj.position.z)};
        }
    }
    return Ok();
}

}  // namespace hd::shelter

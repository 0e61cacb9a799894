/*
 * Reads the JSON files of a shelter folder into one ShelterContent and checks them while doing so.
 * Materials come first, then pieces, the object catalogue, room configurations and floors, because
 * each stage looks up names that earlier stages stored. The readers share one error string: the
 * first problem written there stays, later field reads give their fallbacks, and the whole load
 * ends in that error. Catalogue entries and floors keep plain pointers to stored pieces and room
 * configurations, so those entries must stay in place while the content is in use. The remaining
 * methods look up loaded entries and turn a catalogue entry into a compact placement record.
 */
#include "shelter/shelter_content.h"

#include "platform/core/log.h"
#include "platform/resources/resources.h"
#include "shelter/piece_mesh.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace hd::shelter {
namespace {

using Json = nlohmann::ordered_json;

/// Reads fields of one JSON record, keeping the first problem with the file and field named.
class Fields {
public:
    // Keeps references to the JSON value and to the caller's error string, so both must outlive
    // the reader. A value that is not a record is reported here once; the getters then return
    // their fallbacks.
    Fields(const Json& json, std::string where, std::string& error)
        : json_(json), where_(std::move(where)), error_(error) {
        if (!json_.is_object()) Fail("", "is not a record");
    }

    // Tests for a record before asking for the key, so the getters can call it on a value of
    // another kind and simply get false.
    bool Has(const char* key) const { return json_.is_object() && json_.contains(key); }
    const std::string& where() const { return where_; }

    // A missing field is no error and gives the fallback, while a field of the wrong kind, null
    // included, records a problem and also gives the fallback. The kind is chosen at compile time
    // from T.
    template <typename T>
    T Get(const char* key, T fallback) {
        if (!error_.empty() || !Has(key)) return fallback;
        const Json& v = json_.at(key);
        // bool has to be tested before the integral branch, since C++ counts bool as an integral
        // type and would otherwise ask for a whole number.
        if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean()) return Fail(key, "must be true or false"), fallback;
        } else if constexpr (std::is_integral_v<T>) {
            // A number written with a fraction part, such as 2.0, is refused here; the
            // floating-point branch takes both 2 and 2.0.
            if (!v.is_number_integer()) return Fail(key, "must be a whole number"), fallback;
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!v.is_number()) return Fail(key, "must be a number"), fallback;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!v.is_string()) return Fail(key, "must be text"), fallback;
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            if (!v.is_array()) return Fail(key, "must be a list of names"), fallback;
            for (const Json& e : v)
                if (!e.is_string()) return Fail(key, "must be a list of names"), fallback;
        }
        return v.get<T>();
    }
    Vec3 GetVec3(const char* key, Vec3 fallback) {
        if (!error_.empty() || !Has(key)) return fallback;
        const Json& v = json_.at(key);
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            return Fail(key, "must be three numbers"), fallback;
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }
    // Reads a nested record whose missing ends come from the fallback one by one. With a fallback
    // of 1..3, {"min": 2} gives 2..3, but {"min": 5} gives 5..3 and is refused. A missing
    // "infinity" is false whatever the fallback holds.
    Count GetCount(const char* key, Count fallback) {
        if (!error_.empty() || !Has(key)) return fallback;
        Fields range(json_.at(key), where_ + "." + key, error_);
        Count c{range.Get("min", fallback.min), range.Get("max", fallback.max), range.Get("infinity", false)};
        if (error_.empty() && c.min > c.max) Fail(key, "has min above max");
        return c;
    }
    // Unlike Get, this treats a missing field as a problem, so callers test Has first when the
    // field is optional. A null result means that the error string is set, by this call or an
    // earlier one.
    const Json* Child(const char* key, bool array) {
        if (!error_.empty()) return nullptr;
        if (!Has(key) || (array ? !json_.at(key).is_array() : !json_.at(key).is_object()))
            return Fail(key, array ? "must be a list" : "must be a record"), nullptr;
        return &json_.at(key);
    }
    // Keeps only the first message, because later ones are often just consequences of it. An empty
    // key reports the record itself, as in "x.size is not a record"; otherwise the field is named
    // after the place, as in "x.size: "x" must be a whole number".
    void Fail(std::string_view key, std::string_view problem) {
        if (error_.empty())
            error_ = key.empty() ? fmt::format("{} {}", where_, problem)
                                 : fmt::format("{}: \"{}\" {}", where_, key, problem);
    }

private:
    const Json& json_;
    std::string where_;
    // Shared with the nested readers made from the same string, which is how a failure inside a
    // child record also stops reads through its parent.
    std::string& error_;
};

void LoadMaterials(const Json& json, const std::string& file, ShelterContent& content, std::string& error) {
    // Overwriting the error directly loses nothing, as the loader starts a reader only while the
    // string is empty.
    if (!json.is_object()) return void(error = file + " is not a record of materials");
    for (const auto& [name, value] : json.items()) {
        Fields f(value, file + ": material " + name, error);
        auto material = std::make_shared<Material>();
        material->name = name;
        const Vec3 rgb = f.GetVec3("color", Vec3(1));
        material->color = {rgb.x, rgb.y, rgb.z, 1};
        material->unlit = f.Get("unlit", false);
        // A surface kind tints the kind's maps, laid by world position across merged pieces.
        if (auto kind = SurfaceKindFromName(f.Get("surface", std::string("none")))) material->surface = *kind;
        else f.Fail("surface", "names no surface kind");
        // Must follow the surface lookup: without an explicit value, a material with a surface
        // kind is triplanar and one without is not.
        material->triplanar = f.Get("triplanar", material->surface != SurfaceKind::none);
        material->unitsPerRepeat = f.Get("unitsPerRepeat", material->unitsPerRepeat);
        if (!(material->unitsPerRepeat > 0)) f.Fail("unitsPerRepeat", "must be above 0");
        content.materials[name] = material;
    }
}

// Stops at the first bad box and returns what was read so far, so callers must look at the error
// before using the result. A list with no boxes is an error too.
std::vector<BoxPart> ReadBoxes(const Json& list, const std::string& where, const ShelterContent& content,
                               std::string& error) {
    std::vector<BoxPart> boxes;
    for (size_t i = 0; i < list.size() && error.empty(); ++i) {
        Fields f(list[i], fmt::format("{} box {}", where, i), error);
        BoxPart box{f.GetVec3("size", Vec3(1)), f.GetVec3("at", Vec3(0)), f.Get("material", std::string()),
                    f.Get("top", false)};
        // Resolve later fetches materials with at(), which throws on an unknown name, so a wrong
        // name has to be caught here, where the box can still be reported.
        if (error.empty() && !content.materials.count(box.material)) f.Fail("material", "names no material");
        boxes.push_back(box);
    }
    if (error.empty() && boxes.empty()) error = where + " has no boxes";
    return boxes;
}

// Keeps the order of the names, so entry i of the result is the material for name i. Every name
// must already be in the content.
std::vector<std::shared_ptr<Material>> Resolve(const std::vector<std::string>& names,
                                               const ShelterContent& content) {
    std::vector<std::shared_ptr<Material>> out;
    for (const auto& n : names) out.push_back(content.materials.at(n));
    return out;
}

// Builds each piece completely before storing it; on any problem the function returns and the
// unfinished piece is dropped.
void LoadPieces(const Json& json, const std::string& file, ShelterContent& content, std::string& error) {
    if (!json.is_object()) return void(error = file + " is not a record of pieces");
    for (const auto& [name, value] : json.items()) {
        const std::string where = file + ": piece " + name;
        Fields f(value, where, error);
        Piece piece;
        piece.name = name;
        piece.layer = f.Get("layer", kMergeLayer);
        piece.lootTable = f.Get("lootTable", std::string());
        piece.light = f.Get("light", false);
        piece.emergency = f.Get("emergency", false);
        // An emergency light is a light with an extra mark, so the mark alone is refused.
        if (piece.emergency && !piece.light) f.Fail("emergency", "needs \"light\": true");
        piece.stock = f.Get("stock", std::string());
        piece.gifts = f.Get("gifts", std::string());
        piece.workbench = f.Get("workbench", false);
        piece.wayDown = f.Get("wayDown", false);
        if (const Json* boxes = f.Child("boxes", true)) {
            // The mesh is built before the error is looked at, so BuildBoxMesh can receive a
            // partial or empty list after a bad box. The check on the next line then discards the
            // result.
            BuiltMesh built = BuildBoxMesh(name, ReadBoxes(*boxes, where, content, error));
            if (!error.empty()) return;
            piece.mesh = built.mesh;
            piece.materials = Resolve(built.materials, content);
        }
        // The door is optional. Its boxes become a separate leaf mesh with its own materials, and
        // the door size is measured from that mesh instead of being read from the file.
        if (error.empty() && f.Has("door")) {
            const Json* door = f.Child("door", true);
            std::vector<BoxPart> parts =
                door ? ReadBoxes(*door, where + " door", content, error) : std::vector<BoxPart>{};
            // Has to come before the leaf is built: the lines below dereference the mesh, and an
            // absent door list leaves the parts empty.
            if (!error.empty()) return;
            BuiltMesh built = BuildBoxMesh(name + " leaf", parts);
            piece.doorMesh = built.mesh;
            piece.doorMaterials = Resolve(built.materials, content);
            piece.doorSize = built.mesh->ComputeBounds().size();
        }
        if (error.empty() && piece.layer < 0) f.Fail("layer", "must be 0..31");
        if (error.empty() && piece.layer > 31) f.Fail("layer", "must be 0..31");
        // This check and the next tie the loot table and the container layer together: a piece has
        // both or neither. A piece with a loot table but no "layer" falls back to the merge layer
        // and is refused here.
        if (error.empty() && !piece.lootTable.empty() && piece.layer != kContainerLayer)
            f.Fail("layer", "of a loot container must be 13");
        if (error.empty() && piece.lootTable.empty() && piece.layer == kContainerLayer)
            f.Fail("lootTable", "is needed on layer 13 (loot containers)");
        // A trader, a TV or a workbench keeps its own object: merged geometry could not be used.
        if (error.empty() && (!piece.stock.empty() || !piece.gifts.empty() || piece.workbench) && piece.layer == kMergeLayer)
            f.Fail("layer", "of a trader, a TV or a workbench must not be the merged layer 12");
        if (!error.empty()) return;
        content.pieces.emplace(name, std::move(piece));
    }
}

// Returns the address of the stored piece, not a copy, or null for an unknown name. Catalogue
// entries and floors hold on to this address.
const Piece* FindPiece(const ShelterContent& content, const std::string& name) {
    auto it = content.pieces.find(name);
    return it == content.pieces.end() ? nullptr : &it->second;
}

// The order of the list matters, since an object's position becomes the index written into
// placement records. Reordering the file changes what an existing index refers to.
void LoadCatalogue(const Json& json, const std::string& file, ShelterContent& content, std::string& error) {
    if (!json.is_array()) return void(error = file + " is not a list of objects");
    for (size_t i = 0; i < json.size() && error.empty(); ++i) {
        Fields f(json[i], fmt::format("{}: object {}", file, i), error);
        ObjectRoom entry;
        entry.name = f.Get("name", std::string());
        entry.networkObject = f.Get("networkObject", false);
        entry.width = f.Get("width", 1);
        entry.height = f.Get("height", 1);
        for (const std::string& variant : f.Get("verius", std::vector<std::string>())) {
            const Piece* piece = FindPiece(content, variant);
            if (!piece) f.Fail("verius", fmt::format("names the unknown piece \"{}\"", variant));
            // A null may be added here for an unknown name, but the error is set by then and the
            // return below drops the entry, so no stored entry holds a null piece.
            entry.verius.push_back(piece);
        }
        if (!error.empty()) return;
        if (entry.name.empty()) f.Fail("name", "is missing");
        if (entry.verius.empty()) f.Fail("verius", "needs at least one piece");
        // A placement record stores the chosen variant in a uint8_t, so the number of variants has
        // to stay within what a byte can carry.
        if (entry.verius.size() > 255) f.Fail("verius", "has more than 255 pieces");
        if (entry.width < 1 || entry.height < 1) f.Fail("width", "and height must be at least 1");
        // Names must be unique because the name index keeps just the first of two equal names,
        // which would leave the second object unreachable by name.
        for (const ObjectRoom& other : content.catalogue.objectsRoom)
            if (other.name == entry.name) f.Fail("name", "is used twice");
        content.catalogue.objectsRoom.push_back(std::move(entry));
    }
    // Indexes start at 0, so 256 objects use 0..255 and fit the record's uint8_t. Object 257 would
    // have index 256, which narrows to 0 and would be taken for the first object.
    if (error.empty() && content.catalogue.objectsRoom.size() > 256)
        error = file + " has more than 256 objects";
    // Runs once the list is complete, and must run before the rooms are read, because their object
    // names are looked up through the index built here.
    content.catalogue.SetIndexObjects();
}

// Empty names are skipped, since a name is optional while its placement is off. An unknown name is
// also written to the log by GetEntry, besides becoming the load error.
void CheckNames(Fields& f, const char* key, const std::vector<std::string>& names,
                const ShelterContent& content) {
    for (const auto& n : names)
        if (!n.empty() && !content.catalogue.GetEntry(n))
            f.Fail(key, fmt::format("names the unknown object \"{}\"", n));
}

void LoadRooms(const Json& json, const std::string& file, ShelterContent& content, std::string& error) {
    if (!json.is_object()) return void(error = file + " is not a record of room configurations");
    for (const auto& [name, value] : json.items()) {
        Fields f(value, file + ": room " + name, error);
        RoomConfig c;
        c.name = name;
        c.spriteOnMap = f.Get("spriteOnMap", std::string());
        c.startRoom = f.Get("startRoom", false);
        c.endRoom = f.Get("endRoom", false);
        c.withEnemy = f.Get("withEnemy", false);
        c.shopRoom = f.Get("shopRoom", false);
        c.centerObject = f.Get("centerObject", false);
        c.nameCenterPref = f.Get("nameCenterPref", std::string());
        c.centerObjects = f.Get("centerObjects", false);
        c.nameCenterPrefs = f.Get("nameCenterPrefs", std::string());
        c.randomCenterObjects = f.Get("randomCenterObjects", false);
        c.countProcentCenterObjects = f.GetCount("countProcentCenterObjects", c.countProcentCenterObjects);
        c.nameRandomCenterPrefs = f.Get("nameRandomCenterPrefs", std::vector<std::string>());
        c.objectOtherRotate = f.Get("objectOtherRotate", false);
        c.nameOtherRotate = f.Get("nameOtherRotate", std::string());
        c.edgeObjects = f.Get("edgeObjects", false);
        c.countProcentEdgeObjects = f.GetCount("countProcentEdgeObjects", c.countProcentEdgeObjects);
        c.nameEdgePrefs = f.Get("nameEdgePrefs", std::vector<std::string>());
        c.lootObjects = f.Get("lootObjects", false);
        c.countLootObject = f.GetCount("countLootObject", c.countLootObject);
        c.nameLootPrefs = f.Get("nameLootPrefs", std::vector<std::string>());
        c.garbageObjects = f.Get("garbageObjects", false);
        c.countGarbageObject = f.GetCount("countGarbageObject", c.countGarbageObject);
        c.nameGarbagePrefs = f.Get("nameGarbagePrefs", std::vector<std::string>());
        // Leaves before the cross-checks, because after a failed read the remaining values are
        // fallbacks and say nothing about the file.
        if (!error.empty()) return;
        CheckNames(f, "nameCenterPref", {c.nameCenterPref}, content);
        CheckNames(f, "nameCenterPrefs", {c.nameCenterPrefs}, content);
        CheckNames(f, "nameRandomCenterPrefs", c.nameRandomCenterPrefs, content);
        CheckNames(f, "nameOtherRotate", {c.nameOtherRotate}, content);
        CheckNames(f, "nameEdgePrefs", c.nameEdgePrefs, content);
        CheckNames(f, "nameLootPrefs", c.nameLootPrefs, content);
        CheckNames(f, "nameGarbagePrefs", c.nameGarbagePrefs, content);
        // Works in one direction only: "edgeObjects": true without names is refused, while names
        // with the switch off are accepted. The exit room depends on this, as it names its way
        // down in nameCenterPref but may not switch centerObject on.
        const auto needs = [&](bool used, const char* key, bool named) {
            if (used && !named) f.Fail(key, "must name an object when its placement is switched on");
        };
        needs(c.centerObject, "nameCenterPref", !c.nameCenterPref.empty());
        needs(c.centerObjects, "nameCenterPrefs", !c.nameCenterPrefs.empty());
        needs(c.randomCenterObjects, "nameRandomCenterPrefs", !c.nameRandomCenterPrefs.empty());
        needs(c.objectOtherRotate, "nameOtherRotate", !c.nameOtherRotate.empty());
        needs(c.edgeObjects, "nameEdgePrefs", !c.nameEdgePrefs.empty());
        needs(c.lootObjects, "nameLootPrefs", !c.nameLootPrefs.empty());
        needs(c.garbageObjects, "nameGarbagePrefs", !c.nameGarbagePrefs.empty());
        // The start room's centre is where the player appears and the exit's centre holds the way
        // down: nothing may be placed there without the footprint test.
        if ((c.startRoom || c.endRoom) && (c.centerObject || c.centerObjects || c.objectOtherRotate))
            f.Fail(c.startRoom ? "startRoom" : "endRoom",
                   "cannot also place centre objects, a centre group or a pair (they cover the centre)");
        // The start room sleeps and wakes like any other once the player leaves it: enemies
        // created at its first waking would appear behind a player who has already been there.
        if (c.startRoom && c.withEnemy) f.Fail("withEnemy", "a start room cannot hold enemies");
        if (!error.empty()) return;
        content.rooms.emplace(name, std::move(c));
    }
}

// Gives the address of the stored configuration. Null comes back only with the error set, so code
// that runs after an error check can rely on the pointer.
const RoomConfig* FindRoom(Fields& f, const char* key, const std::string& name,
                           const ShelterContent& content) {
    auto it = content.rooms.find(name);
    if (it == content.rooms.end()) {
        f.Fail(key, fmt::format("names the unknown room configuration \"{}\"", name));
        return nullptr;
    }
    return &it->second;
}

// The same promise as FindRoom, for pieces: a null result implies a recorded error.
const Piece* NeedPiece(Fields& f, const char* key, const std::string& name, const ShelterContent& content) {
    const Piece* p = FindPiece(content, name);
    if (!p) f.Fail(key, fmt::format("names the unknown piece \"{}\"", name));
    return p;
}

// Works in two steps: it reads fields and resolves names, then hands the result to
// ValidateFloorSettings for the rules that span several fields. Fields absent from the file mostly
// keep the defaults of FloorSettings.
Result<FloorSettings> LoadFloor(const Json& json, const std::string& file, const std::string& name,
                                const ShelterContent& content) {
    std::string error;
    Fields f(json, file, error);
    FloorSettings s;
    s.name = name;
    s.nameLevel = f.Get("nameLevel", name);
    s.nameLevelStart = f.Get("nameLevelStart", std::string());
    s.nextFloor = f.Get("nextFloor", std::string());
    if (f.Has("size")) {
        Fields size(json.at("size"), file + ".size", error);
        // Inside a given "size", a missing x or y counts as 5; without "size" the default of
        // FloorSettings stands.
        s.size = Point(size.Get("x", 5), size.Get("y", 5));
    }
    s.roomsCount = f.GetCount("roomsCount", s.roomsCount);
    s.leafSize = f.GetCount("leafSize", s.leafSize);
    s.offsetTile = f.Get("offsetTile", s.offsetTile);
    s.offsetWall = f.Get("offsetWall", s.offsetWall);
    s.offsetLeafs = f.Get("offsetLeafs", s.offsetLeafs);
    s.iteration = f.Get("iteration", s.iteration);
    s.bossFloor = f.Get("bossFloor", false);
    s.boss = f.Get("boss", std::string());
    if (const Json* pieces = f.Child("pieces", false)) {
        Fields p(*pieces, file + ".pieces", error);
        s.pieces.planePref = NeedPiece(p, "planePref", p.Get("planePref", std::string()), content);
        s.pieces.planeOnWallPref =
            NeedPiece(p, "planeOnWallPref", p.Get("planeOnWallPref", std::string()), content);
        s.pieces.planeOnAnglePref =
            NeedPiece(p, "planeOnAnglePref", p.Get("planeOnAnglePref", std::string()), content);
        s.pieces.doorPref = NeedPiece(p, "doorPref", p.Get("doorPref", std::string()), content);
        s.pieces.groundPref = NeedPiece(p, "groundPref", p.Get("groundPref", std::string()), content);
        for (const auto& wall : p.Get("wallPrefs", std::vector<std::string>()))
            s.pieces.wallPrefs.push_back(NeedPiece(p, "wallPrefs", wall, content));
        if (error.empty() && s.pieces.wallPrefs.empty()) p.Fail("wallPrefs", "needs at least one piece");
        // The error test guards the dereference: an unknown door piece leaves doorPref null, but
        // also sets the error, so the right-hand side is not evaluated.
        if (error.empty() && !s.pieces.doorPref->doorMesh) p.Fail("doorPref", "must be a piece with a door");
    }
    if (f.Has("enemySet")) {
        if (const Json* sets = f.Child("enemySet", true))
            for (size_t i = 0; i < sets->size(); ++i) {
                Fields g((*sets)[i], fmt::format("{}.enemySet[{}]", file, i), error);
                // A group without "enemy" is stored empty here and refused later by
                // ValidateFloorSettings.
                s.enemySet.push_back({g.Get("enemy", std::vector<std::string>())});
            }
    }
    s.startRoomConfig = FindRoom(f, "startRoomConfig", f.Get("startRoomConfig", std::string()), content);
    s.bossRoomConfig = FindRoom(f, "bossRoomConfig", f.Get("bossRoomConfig", std::string()), content);
    s.endRoomConfig = FindRoom(f, "endRoomConfig", f.Get("endRoomConfig", std::string()), content);
    if (const Json* list = f.Child("roomConfigs", true))
        for (size_t i = 0; i < list->size(); ++i) {
            Fields e((*list)[i], fmt::format("{}.roomConfigs[{}]", file, i), error);
            EnviermentRoom entry;
            entry.config = FindRoom(e, "config", e.Get("config", std::string()), content);
            // Probability is 100 when not given. Zero is accepted; only negative values are
            // refused.
            entry.probability = e.Get("probability", 100);
            entry.once = e.Get("once", false);
            if (error.empty() && entry.probability < 0) e.Fail("probability", "cannot be negative");
            s.roomConfigs.push_back(entry);
        }
    // Reading errors go first, as they already name the file and field. Messages from the
    // validation know only the values, so the file is put in front of them.
    if (!error.empty()) return Error{error};
    if (auto valid = ValidateFloorSettings(s); !valid) return Error{file + ": " + valid.error()};
    return s;
}

}  // namespace

// Narrows the index and variant to bytes, which the limits in LoadCatalogue allow for.
// SetIndexObjects must have run, and the entry needs at least one variant. Each call takes one
// draw from the generator, so the order of calls affects later draws.
ProceduralObject ObjectRoom::GetProceduralObject(Vec3 position, Vec3 eulerDegrees, Random& random) const {
    ProceduralObject record;
    record.index = uint8_t(index);
    record.verius = uint8_t(random.Range(0, int(verius.size())));
    record.position = BrimVector::Truncate(position);
    record.rotation = BrimVector::Truncate(eulerDegrees);
    return record;
}

// Rebuilds positions and the name index from scratch, and must be called again after objectsRoom
// changes. The index stores positions rather than addresses, so it survives the vector moving its
// elements.
void AssetObjectsRoom::SetIndexObjects() {
    objectsByName_.clear();
    for (size_t i = 0; i < objectsRoom.size(); ++i) {
        objectsRoom[i].index = int(i);
        objectsByName_.emplace(objectsRoom[i].name, i);
    }
}

const ObjectRoom* AssetObjectsRoom::GetEntry(const std::string& name) const {
    auto it = objectsByName_.find(name);
    if (it == objectsByName_.end()) {
        log::Error("ERROR! Item with name {} no found", name);
        return nullptr;
    }
    return &objectsRoom[it->second];
}

// Unknown names are logged and left out, so the result can be shorter than the input and positions
// need not match. Order and repeats are kept: {a, unknown, a} gives two pointers to a.
std::vector<const ObjectRoom*> AssetObjectsRoom::GetEntry(const std::vector<std::string>& names) const {
    std::vector<const ObjectRoom*> out;
    for (const auto& n : names)
        if (const ObjectRoom* e = GetEntry(n)) out.push_back(e);
    return out;
}

// After SetIndexObjects an entry's index equals its position, so this reverses the index stored in
// a record. Anything outside the list gives null.
const ObjectRoom* AssetObjectsRoom::GetObjectRoom(int index) const {
    if (index < 0 || size_t(index) >= objectsRoom.size()) return nullptr;
    return &objectsRoom[size_t(index)];
}

const FloorSettings* ShelterContent::Floor(const std::string& name) const {
    auto it = floors.find(name);
    return it == floors.end() ? nullptr : &it->second;
}

// Returns the first broken rule. The order matters, as later checks use values and pointers that
// earlier ones have established.
Result<void> ValidateFloorSettings(const FloorSettings& s) {
    const int largest = s.leafSize.LargestInt();
    const int smallest = s.leafSize.SmallestInt();
    if (s.size.x < 1 || s.size.y < 1)
        return Error{fmt::format("size {} x {} must be at least 1 x 1", s.size.x, s.size.y)};
    // Each room needs its own cell: a 5 x 5 matrix allows 1..25 rooms, and the largest possible
    // count is tested, not the average.
    if (s.roomsCount.SmallestInt() < 1 || s.roomsCount.LargestInt() > s.size.x * s.size.y)
        return Error{fmt::format("roomsCount {}..{} must lie within 1..{} (the cells of a {} x {} matrix)",
                                 s.roomsCount.min, s.roomsCount.max, s.size.x * s.size.y, s.size.x,
                                 s.size.y)};
    if (smallest < 3)
        return Error{
            fmt::format("leafSize {}..{} gives rooms under 3 tiles", s.leafSize.min, s.leafSize.max)};
    if (largest > 255)
        return Error{
            fmt::format("leafSize {}..{} gives rooms over 255 tiles", s.leafSize.min, s.leafSize.max)};
    // With rooms of up to 10 tiles the spacing must be at least 12; 11 is refused.
    if (int(s.offsetLeafs) < largest + 2)
        return Error{fmt::format(
            "offsetLeafs {} leaves no corridor between rooms of up to {} tiles (needs at least {})",
            s.offsetLeafs, largest, largest + 2)};
    // Uses whole-number division. For a largest room of 10 the middle is tile 5, while a 5-tile
    // room starting at the same edge covers tiles 0..4, so 5 is refused and 6 passes. With a
    // largest room of 9 the middle is tile 4, and 5 passes.
    if (largest / 2 >= smallest)
        return Error{
            fmt::format("leafSize {}..{}: a corridor from the middle of a {}-tile room misses a {}-tile room",
                        s.leafSize.min, s.leafSize.max, largest, smallest)};
    if (s.offsetTile <= 0) return Error{fmt::format("offsetTile {} must be above 0", s.offsetTile)};
    if (s.iteration < 0) return Error{fmt::format("iteration {} cannot be negative", s.iteration)};
    if (s.GridTiles() * int(s.offsetTile) > (1 << 20))
        return Error{fmt::format("the floor of {} x {} cells is too large", s.size.x, s.size.y)};
    // This check and the next make the flag and the boss name go together: both are given or
    // neither is.
    if (s.bossFloor && s.boss.empty()) return Error{"bossFloor is set but no boss is named"};
    if (!s.bossFloor && !s.boss.empty())
        return Error{fmt::format("boss \"{}\" is named on a floor without bossFloor", s.boss)};
    // Together with the kFirstOrdinaryConfig numbers reserved ahead of them, the ordinary
    // configurations may take up to 255.
    if (s.roomConfigs.size() > 255 - kFirstOrdinaryConfig)
        return Error{
            fmt::format("{} roomConfigs, at most {}", s.roomConfigs.size(), 255 - kFirstOrdinaryConfig)};
    for (const EnemyCount& group : s.enemySet)
        if (group.enemy.empty()) return Error{"enemySet holds an empty group"};
    // The checks below dereference these three pointers, so the null test has to stay above them.
    const RoomConfig* special[3] = {s.startRoomConfig, s.bossRoomConfig, s.endRoomConfig};
    for (const RoomConfig* c : special)
        if (!c) return Error{"startRoomConfig, bossRoomConfig and endRoomConfig must be named"};
    if (!s.startRoomConfig->startRoom)
        return Error{fmt::format("startRoomConfig \"{}\" is not a start room", s.startRoomConfig->name)};
    if (!s.endRoomConfig->endRoom)
        return Error{fmt::format("endRoomConfig \"{}\" is not an exit room", s.endRoomConfig->name)};
    // Only a floor without a boss needs this name; a boss floor may leave it empty.
    if (!s.bossFloor && s.endRoomConfig->nameCenterPref.empty())
        return Error{
            fmt::format("endRoomConfig \"{}\" names no way down (nameCenterPref)", s.endRoomConfig->name)};
    // Gathers the enemy flag from the three special rooms and the ordinary ones. An empty enemySet
    // is accepted only if none of them takes enemies.
    bool anyEnemies = false;
    for (const RoomConfig* c : special) anyEnemies |= c->withEnemy;
    for (const EnviermentRoom& e : s.roomConfigs) {
        if (!e.config) return Error{"a roomConfigs entry names no configuration"};
        if (e.config->startRoom || e.config->endRoom)
            return Error{fmt::format("roomConfigs entry \"{}\" is a start or exit room", e.config->name)};
        anyEnemies |= e.config->withEnemy;
    }
    if (anyEnemies && s.enemySet.empty()) return Error{"rooms take enemies but enemySet is empty"};
    return Ok();
}

// Builds the content in a shared object and gives it out as const only after everything has
// passed, so a caller gets either the full content or an error, not a partly loaded one.
Result<std::shared_ptr<const ShelterContent>> LoadShelterContent(std::string_view folder) {
    auto content = std::make_shared<ShelterContent>();
    std::string error;
    const auto load = [&](const char* name, auto reader) {
        // Skips the remaining files after a failure; otherwise a broken materials file would be
        // followed by readers looking for names that were never stored.
        if (!error.empty()) return;
        const std::string path = fmt::format("{}/{}", folder, name);
        auto json = resources::LoadJson(path);
        if (!json) return void(error = json.error());
        reader(*json, path, *content, error);
    };
    load("materials", LoadMaterials);
    load("pieces", LoadPieces);
    load("objects", LoadCatalogue);
    load("rooms", LoadRooms);
    if (!error.empty()) return Error{error};
    const std::string floors = fmt::format("{}/Floors", folder);
    for (const std::string& path : resources::List(floors)) {
        auto json = resources::LoadJson(path);
        if (!json) return Error{json.error()};
        // The last part of the path is the floor's key for ShelterContent::Floor, and also its
        // level name when "nameLevel" is absent.
        const std::string name = std::filesystem::path(path).filename().string();
        auto floor = LoadFloor(*json, path, name, *content);
        if (!floor) return Error{floor.error()};
        // The floor's pointers refer to pieces and rooms inside this same content object, so they
        // remain valid when the shared pointer is handed over below.
        content->floors.emplace(name, std::move(*floor));
    }
    if (content->floors.empty()) return Error{fmt::format("{}: no floor settings", floors)};
    return std::shared_ptr<const ShelterContent>(std::move(content));
}

Result<std::shared_ptr<const ShelterContent>> DefaultShelterContent() {
    // Loaded on the first call and kept for the rest of the run. A failure is kept as well, so
    // later calls return the same error without reading the files again. Successful callers share
    // one content object.
    static const Result<std::shared_ptr<const ShelterContent>> content = LoadShelterContent("Shelter");
    return content;
}

}  // namespace hd::shelter

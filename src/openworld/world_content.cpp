/*
 * Turns the world's JSON resource into one constant WorldContent, refused as a whole if a checked
 * field is bad. A shared Reader goes through the sections, substitutes fallbacks for absent keys
 * and remembers the first problem, so reading mostly runs on and LoadWorldContent decides at its
 * end. Sections are read in order of dependency: materials, then the pieces built from them, then
 * monument kinds, then terrain kinds, which refer to all three. Pointers to pieces lead into the
 * content's own map, whose nodes do not move, so they stay valid as long as the returned content
 * lives.
 */
#include "openworld/world_content.h"

#include "platform/resources/resources.h"
#include "shelter/piece_mesh.h"

#include <fmt/format.h>

namespace hd {
namespace {

using Json = nlohmann::ordered_json;

// Collects the outcome of a read: error stays empty until the first failure. The accessors return
// a usable value either way, so callers need not stop at each field, but error must be tested
// before the content is handed out.
struct Reader {
    std::string file;
    std::string error;

    // Keeps the first problem only, since later ones can be mere consequences, such as a kind
    // naming a piece that was not built. Returns false so that a caller can record and return in
    // one expression.
    bool Fail(const std::string& where, const std::string& problem) {
        if (error.empty()) error = fmt::format("{}: {} {}", file, where, problem);
        return false;
    }
    // An absent key, or a json that is not an object, quietly yields the fallback; a present key
    // of the wrong type yields it too but records an error. T is deduced from the fallback unless
    // given, so a literal 1 reads an int.
    template <typename T>
    T Get(const Json& json, const char* key, T fallback, const std::string& where) {
        if (!json.is_object() || !json.contains(key)) return fallback;
        try {
            return json.at(key).get<T>();
        } catch (const std::exception&) {
            Fail(where + "." + key, "has the wrong type");
            return fallback;
        }
    }
    // Two numbers leave z at 0, so [3, 4] reads as (3, 4, 0), which lets flat pairs use the same
    // reader. A wrong length or a non-number records an error and returns zeros.
    Vec3 GetVec3(const Json& json, const std::string& where) {
        if (!json.is_array() || json.size() < 2 || json.size() > 3) {
            Fail(where, "must be a list of 2 or 3 numbers");
            return Vec3(0);
        }
        try {
            return {json[0].get<float>(), json[1].get<float>(), json.size() == 3 ? json[2].get<float>() : 0.f};
        } catch (const std::exception&) {
            Fail(where, "must hold numbers");
            return Vec3(0);
        }
    }
};

// Needs content.materials filled already, because each box must name one of them.
void ReadPieces(const Json& json, Reader& r, WorldContent& content) {
    for (const auto& [name, value] : json.items()) {
        const std::string where = "pieces." + name;
        std::vector<shelter::BoxPart> boxes;
        const Json list = value.contains("boxes") ? value.at("boxes") : Json::array();
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = fmt::format("{}.boxes[{}]", where, i);
            shelter::BoxPart box;
            box.size = r.GetVec3(list[i].value("size", Json::array({1, 1, 1})), at + ".size");
            box.at = r.GetVec3(list[i].value("at", Json::array({0, 0, 0})), at + ".at");
            box.material = r.Get<std::string>(list[i], "material", "", at);
            box.topOnly = r.Get<bool>(list[i], "top", false, at);
            if (!content.materials.count(box.material)) r.Fail(at + ".material", "names no material");
            boxes.push_back(box);
        }
        if (boxes.empty()) r.Fail(where, "has no boxes");
        // Stops at an error from any section read so far: the at() lookup below would throw for a
        // material name that is not in the map.
        if (!r.error.empty()) return;
        shelter::BuiltMesh built = shelter::BuildBoxMesh(name, boxes);
        WorldPiece piece{name, built.mesh, {}};
        // Materials are added in the order the built mesh lists them, so that they line up with
        // its sub-meshes.
        for (const auto& m : built.materials) piece.materials.push_back(content.materials.at(m));
        content.pieces.emplace(name, std::move(piece));
    }
}

// An entry with an unknown piece is still added, with a null pointer. The recorded error makes the
// whole load fail, so such a list does not reach the game, but code that runs before that must
// test the pointer.
std::vector<Enviroment> ReadEnviroments(const Json& json, const std::string& where, Reader& r,
                                        const WorldContent& content) {
    std::vector<Enviroment> list;
    if (!json.is_array()) return r.Fail(where, "must be a list"), list;
    for (size_t i = 0; i < json.size(); ++i) {
        const std::string at = fmt::format("{}[{}]", where, i);
        Enviroment e;
        const std::string piece = r.Get<std::string>(json[i], "piece", "", at);
        auto found = content.pieces.find(piece);
        if (found == content.pieces.end()) r.Fail(at + ".piece", "\"" + piece + "\" names no piece");
        else e.piece = &found->second;
        e.count = r.Get(json[i], "count", 1, at);
        e.spawnAlways = r.Get(json[i], "spawnAlways", true, at);
        e.spawnChance = r.Get(json[i], "spawnChance", 0, at);
        e.size = r.Get(json[i], "size", 1, at);
        e.occupation = r.Get(json[i], "occupation", 1, at);
        if (e.spawnChance < 0 || e.spawnChance > 1000) r.Fail(at + ".spawnChance", "must be 0..1000");
        list.push_back(e);
    }
    return list;
}

// A kind's position in the list is its identity: the map grid's cellType indexes chunkObjects, so
// reordering the JSON list changes what existing maps show.
void ReadKinds(const Json& json, Reader& r, WorldContent& content) {
    if (!json.is_array() || json.empty()) return void(r.Fail("chunkObjects", "must be a non-empty list"));
    for (size_t k = 0; k < json.size(); ++k) {
        const std::string where = fmt::format("chunkObjects[{}]", k);
        const Json& j = json[k];
        ChunkKind kind;
        kind.name = r.Get<std::string>(j, "name", "", where);
        const std::string material = r.Get<std::string>(j, "material", "", where);
        if (auto m = content.materials.find(material); m != content.materials.end()) kind.material = m->second;
        else r.Fail(where + ".material", "\"" + material + "\" names no material");
        const auto color = r.Get<std::vector<float>>(j, "colorOnMap", {1, 1, 1, 1}, where);
        if (color.size() != 4) r.Fail(where + ".colorOnMap", "must hold 4 numbers");
        else kind.colorOnMap = {color[0], color[1], color[2], color[3]};
        // Gives a copy of the list, or an empty one for an absent key, which makes each of these
        // lists optional.
        auto list = [&](const char* key) { return j.contains(key) ? j.at(key) : Json::array(); };
        kind.enviromentObjects = ReadEnviroments(list("enviromentObjects"), where + ".enviromentObjects", r, content);
        kind.enviromentObjectsNonCollider =
            ReadEnviroments(list("enviromentObjectsNonCollider"), where + ".enviromentObjectsNonCollider", r, content);
        kind.monumentObjects = ReadEnviroments(list("monumentObjects"), where + ".monumentObjects", r, content);
        // A monument entry is a piece that also needs a monument kind of the same name for its
        // guards and loot. Null pieces are skipped here because ReadEnviroments has already
        // reported them.
        for (const WorldPiece* piece : [&] {
                 std::vector<const WorldPiece*> v;
                 for (const auto& e : kind.monumentObjects) v.push_back(e.piece);
                 return v;
             }())
            if (piece && !content.monuments.count(piece->name))
                r.Fail(where + ".monumentObjects", "\"" + piece->name + "\" is not a monument kind");
        const Json enemies = list("enemyObjects");
        for (size_t i = 0; i < enemies.size(); ++i) {
            const std::string at = fmt::format("{}.enemyObjects[{}]", where, i);
            EnemyChunk e{r.Get(enemies[i], "spawnChance", 50, at), r.Get<std::string>(enemies[i], "piece", "", at)};
            if (e.piece.empty()) r.Fail(at + ".piece", "is missing");
            kind.enemyObjects.push_back(e);
        }
        content.setting.chunkObjects.push_back(std::move(kind));
    }
}

// The key must equal a piece's name for a terrain kind to place the monument. It also serves as
// textName when none is given.
void ReadMonuments(const Json& json, Reader& r, WorldContent& content) {
    for (const auto& [name, j] : json.items()) {
        const std::string where = "monuments." + name;
        MonumentKind m;
        m.textName = r.Get<std::string>(j, "textName", name, where);
        const int fog = r.Get(j, "typeOnFog", 1, where);
        if (fog < -1 || fog > 1) r.Fail(where + ".typeOnFog", "must be -1, 0 or 1");
        // The enum's values are the JSON numbers themselves, so a cast is enough; a number outside
        // -1..1 has recorded an error by now.
        m.typeOnFog = TypeOnFog(fog);
        m.onceEnemy = r.Get(j, "onceEnemy", false, where);
        m.enemyes = r.Get<std::vector<std::string>>(j, "enemyes", {}, where);
        m.lootPref = r.Get<std::vector<std::string>>(j, "lootPref", {}, where);
        m.countEnemy = r.Get(j, "countEnemy", 0, where);
        m.countLoot = r.Get(j, "countLoot", 0, where);
        auto points = [&](const char* key) {
            std::vector<Vec3> out;
            const Json list = j.contains(key) ? j.at(key) : Json::array();
            for (size_t i = 0; i < list.size(); ++i) out.push_back(r.GetVec3(list[i], fmt::format("{}.{}[{}]", where, key, i)));
            return out;
        };
        m.PointSpawnEnemy = points("PointSpawnEnemy");
        m.pointslootSpawn = points("pointslootSpawn");
        m.barrels = points("barrels");
        content.monuments.emplace(name, std::move(m));
    }
}

}  // namespace

// One entry per kind, in chunkObjects order. Pieces in enviromentObjectsNonCollider are not
// counted.
std::vector<KindCounts> OpenWorldSetting::Counts() const {
    std::vector<KindCounts> counts;
    for (const ChunkKind& k : chunkObjects) counts.push_back({int(k.enviromentObjects.size()), int(k.monumentObjects.size())});
    return counts;
}

// Gives up at once when the resource does not load, but otherwise looks at the collected error
// only at the end. The content is filled while mutable and handed out as const, so its users can
// share one copy.
Result<std::shared_ptr<const WorldContent>> LoadWorldContent(std::string_view path) {
    auto json = resources::LoadJson(path);
    if (!json) return Error{json.error()};
    auto content = std::make_shared<WorldContent>();
    Reader r{std::string(path), {}};
    const Json& j = *json;
    const Json setting = j.value("setting", Json::object());
    OpenWorldSetting& s = content->setting;
    s.worldSize = r.Get(setting, "worldSize", 1024, "setting");
    s.borderEnviroment = r.Get(setting, "borderEnviroment", 16, "setting");
    s.materialSize = r.Get(setting, "materialSize", 6, "setting");
    s.step = r.Get(setting, "step", 4, "setting");
    s.updateChunkLength = r.Get(setting, "updateChunkLength", 128, "setting");
    s.polygonNumber = r.Get(setting, "polygonNumber", 2048, "setting");
    s.border = r.Get(setting, "border", 64, "setting");
    s.maps = r.Get<std::vector<std::string>>(setting, "maps", {}, "setting");
    if (s.worldSize < 16 || s.worldSize > 4096) r.Fail("setting.worldSize", "must be 16..4096");
    if (s.step < 1) r.Fail("setting.step", "must be at least 1");
    if (s.materialSize < 1) r.Fail("setting.materialSize", "must be at least 1");
    if (s.maps.empty()) r.Fail("setting.maps", "must name at least one map");
    const Json materials = j.value("materials", Json::object());
    for (const auto& [name, value] : materials.items()) {
        auto material = std::make_shared<Material>();
        material->name = name;
        const Vec3 rgb = r.GetVec3(value.value("color", Json::array({1, 1, 1})), "materials." + name + ".color");
        material->color = {rgb.x, rgb.y, rgb.z, 1};
        // The chunks' ground keeps its own texture coordinates; pieces may ask for world-mapped ones.
        const std::string where = "materials." + name;
        if (auto kind = SurfaceKindFromName(r.Get<std::string>(value, "surface", "none", where))) material->surface = *kind;
        else r.Fail(where + ".surface", "names no surface kind");
        material->triplanar = r.Get(value, "triplanar", false, where);
        material->unitsPerRepeat = r.Get(value, "unitsPerRepeat", material->unitsPerRepeat, where);
        // Written as a negation so that NaN fails along with zero and negative numbers.
        if (!(material->unitsPerRepeat > 0)) r.Fail(where + ".unitsPerRepeat", "must be above 0");
        content->materials[name] = material;
    }
    ReadPieces(j.value("pieces", Json::object()), r, *content);
    ReadMonuments(j.value("monuments", Json::object()), r, *content);
    ReadKinds(j.value("chunkObjects", Json::array()), r, *content);
    const Json generator = j.value("generator", Json::object());
    if (generator.contains("spawnCenter")) {
        // spawnCenter is a ground position written as x and z, so the second number becomes the
        // world z: [512, 300] gives (512, 0, 300). The two offsets below are plain x, y, z vectors
        // instead.
        const Vec3 c = r.GetVec3(generator["spawnCenter"], "generator.spawnCenter");
        content->spawnCenter = {c.x, 0, c.y};
    }
    if (generator.contains("car")) content->carOffset = r.GetVec3(generator["car"], "generator.car");
    if (generator.contains("shelterEntrance"))
        content->shelterEntranceOffset = r.GetVec3(generator["shelterEntrance"], "generator.shelterEntrance");
    content->shelterLevel = r.Get<std::string>(generator, "shelterLevel", "Shelter1", "generator");
    // These pieces are asked for by fixed names, so an absent one fails the load instead of
    // leaving a null pointer to be met during play.
    auto piece = [&](const char* name) -> const WorldPiece* {
        auto found = content->pieces.find(name);
        if (found == content->pieces.end()) return r.Fail(std::string("pieces.") + name, "is missing"), nullptr;
        return &found->second;
    };
    const Json curve = j.value("LigthCurve", Json::array());
    // Keys keep the order of the file and are not sorted. A third number is accepted but dropped
    // by the cut to Vec2.
    for (size_t i = 0; i < curve.size(); ++i) content->lightCurve.push_back(Vec2(r.GetVec3(curve[i], fmt::format("LigthCurve[{}]", i))));
    content->shelterEntrance = piece("ShelterEntrance");
    content->worldWall = piece("WorldWall");
    content->lootBox = piece("LootBox");
    content->barrel = piece("Barrel");
    // Recorded errors take effect here; the partly filled content is released with its shared
    // pointer.
    if (!r.error.empty()) return Error{r.error};
    return std::shared_ptr<const WorldContent>(std::move(content));
}

Result<std::shared_ptr<const WorldContent>> DefaultWorldContent() {
    // The static keeps the result of the first call, content or error, so a failed load is not
    // tried again in the same run.
    static Result<std::shared_ptr<const WorldContent>> loaded = LoadWorldContent("World/world");
    return loaded;
}

}  // namespace hd

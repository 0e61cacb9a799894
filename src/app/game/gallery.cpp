#include "app/game/gallery.h"

#include "app/game/shelter_levels.h"
#include "combat/effects.h"
#include "enemies/enemy.h"
#include "openworld/world_content.h"
#include "platform/animation/animation.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/render/render.h"
#include "platform/template/template.h"
#include "player/camera_controll.h"
#include "player/player.h"
#include "player/player_character.h"
#include "shelter/shelter_content.h"
#include "shelter/shelter_objects.h"
#include "ui/hud/loading_view.h"

#include <fmt/format.h>

namespace hd::app {
namespace {

enum class Sky { none, day, night };

struct Scene {
    const char* name;
    Vec3 origin;
    Vec3 eye, target;  ///< relative to the origin
    Sky sky;
};

// Far apart: no light of one scene reaches another.
const Scene kScenes[] = {
    {"shelter-room", {0, 0, 0}, {0, 12, -8.5f}, {0, 0, 1}, Sky::none},
    {"dark-corridor", {300, 0, 0}, {0, 8, -3}, {0, 0, 8}, Sky::none},
    {"fight", {600, 0, 0}, {0, 12, -10}, {0, 0, 2}, Sky::none},
    {"characters", {900, 0, 0}, {0, 4.5f, -7}, {0, 1.3f, 0}, Sky::none},
    {"world-day", {1200, 0, 0}, {0, 20, -18}, {0, 0, 2}, Sky::day},
    {"world-night", {1200, 0, 0}, {0, 20, -18}, {0, 0, 2}, Sky::night},
};

const char* const kQualities[] = {"Low", "High"};
constexpr int kQualityLevels[] = {0, 2};
constexpr int kSettleFrames = 4;

class Builder {
public:
    Builder(Engine& engine, const shelter::ShelterContent& shelter) : engine_(engine), shelter_(shelter) {}

    void Piece(const char* name, Vec3 at, float turn = 0) {
        auto it = shelter_.pieces.find(name);
        if (it == shelter_.pieces.end()) return log::Error("gallery: no shelter piece {}", name);
        shelter::CreatePieceObject(engine_, it->second, at, math::EulerDegrees({0, turn, 0}));
    }

    /// Floor tiles and walls of a room `w` x `d` tiles (5 units each) centred on `at`; the
    /// side facing the camera (-z) stays open.
    void Room(Vec3 at, int w, int d) {
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < d; ++j)
                Piece((i + j) % 3 == 1 ? "FloorPlainCracked" : "FloorPlain",
                      at + Vec3((float(i) - float(w - 1) / 2) * 5, 0, (float(j) - float(d - 1) / 2) * 5));
        const float halfW = float(w) * 2.5f, halfD = float(d) * 2.5f;
        for (int i = 0; i < w; ++i)
            Piece(i % 2 ? "WallPipes" : "Wall", at + Vec3((float(i) - float(w - 1) / 2) * 5, 0, halfD));
        for (int j = 0; j < d; ++j) {
            const float z = (float(j) - float(d - 1) / 2) * 5;
            Piece(j % 2 ? "WallStained" : "Wall", at + Vec3(-halfW, 0, z), 90);
            Piece("Wall", at + Vec3(halfW, 0, z), 90);
        }
    }

    GameObject* Enemy(const char* kind, Vec3 at, float turn) {
        auto made = Instantiate(engine_, std::string("Enemy/") + kind, Placement{nullptr, at, math::EulerDegrees({0, turn, 0})});
        if (!made) {
            log::Error("gallery: {}", made.error());
            return nullptr;
        }
        // Posed, not playing: no room or target to act on here.
        if (auto* enemy = (*made)->GetComponent<hd::Enemy>()) enemy->SetEnabled(false);
        return *made;
    }

    Player* Character(Vec3 at, float turn) {
        auto made = CreatePlayerCharacter(engine_, at);
        if (!made) {
            log::Error("gallery: {}", made.error());
            return nullptr;
        }
        Player* player = *made;
        player->transform().SetRotation(math::EulerDegrees({0, turn, 0}));
        // The gallery's own cameras look; the character's rig stays still.
        if (CameraControll* rig = player->cameraControll.get()) {
            rig->SetEnabled(false);
            if (rig->mainCamera) rig->mainCamera->SetEnabled(false);
        }
        return player;
    }

    void Lamp(Vec3 at, Color color, float intensity, float range) {
        GameObject& o = engine_.CreateObject("GalleryLamp");
        o.transform().SetPosition(at);
        auto& l = o.AddComponent<LocalLight>();
        l.color = color;
        l.intensity = intensity;
        l.range = range;
    }

private:
    Engine& engine_;
    const shelter::ShelterContent& shelter_;
};

void BuildWorld(Engine& engine, Vec3 at, const WorldContent& world) {
    auto ground = std::make_shared<Material>(*world.materials.at("Grass"));
    ground->textureScale = {12, 12};
    GameObject& plane = CreatePrimitive(engine, PrimitiveType::Plane, ground, "GalleryGround");
    plane.transform().SetPosition(at);
    plane.transform().SetLocalScale({80, 1, 80});
    struct Placed {
        const char* piece;
        Vec3 offset;
        float turn;
    };
    const Placed placed[] = {{"Tree", {-9, 0, 8}, 0},   {"Tree", {11, 0, 12}, 40},  {"DeadTree", {-14, 0, -2}, 10},
                             {"Rock", {6, 0, 3}, 20},   {"Rock", {-5, 0, -6}, 70},  {"Wreck", {0, 0, 9}, 25},
                             {"Camp", {-6, 0, 2}, 0},   {"Tuft", {3, 0, -4}, 0},    {"Tuft", {-2, 0, 5}, 30},
                             {"Barrel", {9, 0, -3}, 0}, {"Road", {2, 0, -8}, 0},    {"Road", {2, 0, -12}, 0}};
    for (const Placed& p : placed) {
        auto it = world.pieces.find(p.piece);
        if (it == world.pieces.end() || !it->second.mesh) continue;
        GameObject& o = engine.CreateObject(p.piece);
        o.transform().SetPositionAndRotation(at + p.offset, math::EulerDegrees({0, p.turn, 0}));
        o.AddComponent<MeshFilter>().mesh = it->second.mesh;
        o.AddComponent<MeshRenderer>().materials = it->second.materials;
    }
}

void BuildScenes(Engine& engine) {
    auto shelter = shelter::DefaultShelterContent();
    auto world = DefaultWorldContent();
    if (!shelter || !world) {
        log::Error("gallery: {}", shelter ? world.error() : shelter.error());
        return;
    }
    Builder b(engine, **shelter);
    const Color warm{1, 0.85f, 0.65f, 1};

    // A lived-in room under its ceiling lamps.
    Vec3 o = kScenes[0].origin;
    b.Room(o, 3, 3);
    b.Piece("CeilingLamp", o + Vec3(-2.5f, 0, 2));
    b.Piece("CeilingLamp", o + Vec3(3, 0, -2));
    b.Piece("Table", o + Vec3(-3, 0, -1));
    b.Piece("Chair", o + Vec3(-1.3f, 0, -1.2f), 90);
    b.Piece("CrateWood", o + Vec3(5, 0, 4.5f));
    b.Piece("Locker", o + Vec3(-6.2f, 0, 5.8f));
    b.Piece("Barrel", o + Vec3(2.5f, 0, 5.5f));
    b.Piece("ShelfMetal", o + Vec3(6.4f, 0, -4), 0);
    b.Piece("Bed", o + Vec3(-5, 0, -5.5f), 90);
    b.Piece("Papers", o + Vec3(0.5f, 0, 0.5f));

    // A corridor with no lamp: only the torch shows the way.
    o = kScenes[1].origin;
    for (int k = 0; k < 5; ++k) {
        b.Piece(k == 2 ? "FloorPlainCracked" : "FloorPlain", o + Vec3(0, 0, float(k) * 5));
        b.Piece(k % 2 ? "WallPipes" : "Wall", o + Vec3(-2.5f, 0, float(k) * 5), 90);
        b.Piece(k == 3 ? "WallStained" : "Wall", o + Vec3(2.5f, 0, float(k) * 5), 90);
    }
    b.Piece("Wall", o + Vec3(0, 0, 22.5f));
    b.Piece("Rubble", o + Vec3(0.8f, 0, 12));
    b.Piece("EmergencyLamp", o + Vec3(0, 0, 20));
    b.Character(o + Vec3(0, 0, 1), 0);

    // A fight: the player shoots at a zombie while a grenade goes off.
    o = kScenes[2].origin;
    b.Room(o, 3, 2);
    b.Piece("FloorLamp", o + Vec3(-6, 0, 3.5f));
    b.Piece("Barrel", o + Vec3(5, 0, 3));
    b.Character(o + Vec3(-1, 0, -1), 20);
    b.Enemy("Zombie", o + Vec3(1, 0, 3), 200);
    b.Enemy("ZombieRunner", o + Vec3(-2.5f, 0, 4), 170);
    b.Enemy("BossZombie", o + Vec3(-5, 0, 1.5f), 140);
    // One already down: the death pose.
    if (GameObject* fallen = b.Enemy("Raider", o + Vec3(2.8f, 0, 0.2f), 250))
        if (auto* anim = fallen->GetComponent<Animator>()) anim->Play("Dead", 0, 1);
    // What the fight has left so far: holes in the back wall, blood, the last blast's scorch.
    DecalPool& marks = DecalPool::In(engine);
    for (const Vec3 hole : {Vec3(0.6f, 1.4f, 0), Vec3(1.1f, 1.7f, 0), Vec3(0.2f, 1.1f, 0), Vec3(-2.8f, 1.6f, 0)})
        marks.Add(DecalKind::bulletHole, o + Vec3(0, 0, 4.75f) + hole, {0, 0, -1});
    marks.Add(DecalKind::blood, o + Vec3(1.3f, 0, 2.4f), {0, 1, 0});
    marks.Add(DecalKind::blood, o + Vec3(-2.2f, 0, 3.3f), {0, 1, 0}, 0.5f);
    marks.Add(DecalKind::scorch, o + Vec3(4, 0, 1), {0, 1, 0});

    // The cast close up, under a lamp.
    o = kScenes[3].origin;
    b.Room(o, 2, 1);
    b.Lamp(o + Vec3(0, 3.5f, -1.5f), warm, 1.8f, 12);
    // Facing the camera: faces and eyes show. Dressed: a coat with long sleeves, trousers,
    // boots and a cap (each slot's model by its IndexClothes).
    if (Player* dressed = b.Character(o + Vec3(-2.4f, 0, 0), 200)) {
        const int perSlot = Player::kClothesPerSlot;
        for (auto [slot, kind] : {std::pair{1, 1}, {2, 2}, {3, 1}, {4, 3}})
            if (size_t(slot * perSlot + kind) < dressed->clothesAll.size())
                if (GameObject* model = dressed->clothesAll[size_t(slot * perSlot + kind)].get()) model->SetActive(true);
    }
    b.Enemy("Zombie", o + Vec3(-0.8f, 0, 0.3f), 180);
    b.Enemy("Mutant", o + Vec3(1, 0, 0.6f), 165);
    b.Enemy("Raider", o + Vec3(2.8f, 0, 0.2f), 150);

    // The world: day and night share the place; the campfire glows at night.
    o = kScenes[4].origin;
    BuildWorld(engine, o, **world);
    b.Lamp(o + Vec3(-6, 1, 2), {1, 0.5f, 0.2f, 1}, 2.5f, 9);

    for (const Scene& scene : kScenes) {
        // Something to stand on: the pieces themselves carry no colliders here.
        GameObject& floor = engine.CreateObject("GalleryFloor");
        floor.transform().SetPosition(scene.origin + Vec3(0, -0.25f, 0));
        floor.AddComponent<BoxCollider>().SetSize({60, 0.5f, 60});
        GameObject& eye = engine.CreateObject(std::string("GalleryCamera/") + scene.name);
        eye.transform().SetPosition(scene.origin + scene.eye);
        eye.transform().LookAt(scene.origin + scene.target);
        auto& camera = eye.AddComponent<Camera>();
        // Underground nothing shows past the walls; above ground, the sky of the hour.
        camera.backgroundColor = scene.sky == Sky::day     ? Color{0.55f, 0.68f, 0.82f, 1}
                                 : scene.sky == Sky::night ? Color{0.03f, 0.04f, 0.08f, 1}
                                                           : Color{0, 0, 0, 1};
        camera.SetEnabled(false);
    }
    GameObject& sun = engine.CreateObject("GallerySun");
    sun.transform().SetRotation(math::EulerDegrees({55, 35, 0}));
    sun.AddComponent<DirectionalLight>().SetEnabled(false);
    engine.CreateObject("GalleryScenes");
}

// Cameras, sky and quality of one picture.
void Stage(Engine& engine, Renderer& renderer, const Scene& scene, int quality) {
    const std::string wanted = std::string("GalleryCamera/") + scene.name;
    for (Camera* camera : engine.FindComponents<Camera>()) camera->SetEnabled(camera->gameObject().name() == wanted);
    renderer.SetQualityLevel(quality);
    auto* sun = engine.Find("GallerySun") ? engine.Find("GallerySun")->GetComponent<DirectionalLight>() : nullptr;
    if (sun) sun->SetEnabled(scene.sky != Sky::none);
    switch (scene.sky) {
    case Sky::none: renderer.settings = ShelterAmbient(); break;
    case Sky::day:
        renderer.settings = RenderSettings{};
        renderer.settings.grade = ColorGradeFor("worldDay");
        if (sun) {
            sun->color = {1, 0.95f, 0.85f, 1};
            sun->intensity = 1;
            sun->shadowStrength = 0.75f;
        }
        break;
    case Sky::night:
        renderer.settings = {{0.1f, 0.12f, 0.2f, 1}, {0.07f, 0.08f, 0.12f, 1}, {0.04f, 0.04f, 0.05f, 1},
                             ColorGradeFor("worldNight")};
        if (sun) {
            sun->color = {0.55f, 0.62f, 0.85f, 1};
            sun->intensity = 0.25f;
            sun->shadowStrength = 0.4f;
        }
        break;
    }
    // The mutant has just been hit.
    if (std::string_view(scene.name) == "characters") {
        if (GameObject* mutant = engine.Find("Mutant")) {
            HitFlash& flash = HitFlash::On(*mutant);
            flash.seconds = 30;  // held for the picture
            flash.Flash();
        }
    }
}

// The fight's short effects, made on the frame the picture shows and advanced a tenth of a
// second, so they look the same however long the frames before took.
void StageEffects(Engine& engine, const Scene& scene) {
    if (std::string_view(scene.name) == "fight") {
        SpawnBurst(engine, Burst::muzzle, scene.origin + Vec3(-0.6f, 1.4f, 0));
        for (Burst b : {Burst::flash, Burst::fire, Burst::smoke}) SpawnBurst(engine, b, scene.origin + Vec3(4, 0.6f, 1));
        SpawnBurst(engine, Burst::blood, scene.origin + Vec3(1, 1.3f, 2.8f));
        for (Burst b : ImpactBursts(SurfaceKind::concrete)) SpawnBurst(engine, b, scene.origin + Vec3(0.6f, 1.4f, 4.7f));
        // The fighters' feet raise dust off the floor.
        if (const GameObject* marker = engine.Find("GalleryScenes"))
            for (const Vec3 feet : {Vec3(-1, 0, -1), Vec3(-2.5f, 0, 4), Vec3(1, 0, 3), Vec3(-5, 0, 1.5f)})
                StepPuff(engine, scene.origin + feet, *marker);
    }
    for (ParticleSystem* effect : engine.FindComponents<ParticleSystem>()) effect->Simulate(0.1f);
}

}  // namespace

const std::vector<std::string>& GalleryScenes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Scene& s : kScenes) n.push_back(s.name);
        return n;
    }();
    return names;
}

void RegisterGalleryLevel(Engine& engine) { engine.scenes().Register(kGalleryLevel, BuildScenes); }

void GalleryDirector::Update() {
    if (!renderer) return;
    if (!engine().Find("GalleryScenes")) {
        if (++waited_ > 600) {
            log::Error("gallery: the gallery level did not come up");
            exitCode = 1;
            engine().RequestQuit();
        }
        return;
    }
    // The pictures show the scenes alone: no loading overlay over them.
    LoadingView::levelCoversScreen = true;
    const size_t total = std::size(kScenes) * std::size(kQualities);
    if (shot_ >= total) return;
    const Scene& scene = kScenes[shot_ / 2];
    if (settle_ == 0) Stage(engine(), *renderer, scene, kQualityLevels[shot_ % 2]);
    // Drawn at the end of this frame, the one the picture shows.
    if (settle_ == kSettleFrames - 2) StageEffects(engine(), scene);
    if (++settle_ < kSettleFrames) return;
    const auto file = folder / fmt::format("{}-{}.png", scene.name, kQualities[shot_ % 2]);
    if (auto saved = renderer->SaveScreenshot(file); saved) {
        log::Info("Gallery: {} written", file.string());
    } else {
        log::Error("{}", saved.error());
        exitCode = 1;
    }
    settle_ = 0;
    if (++shot_ == total) engine().RequestQuit();
}

}  // namespace hd::app

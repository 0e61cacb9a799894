#include "shelter/procedural_generate.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_merge.h"
#include "shelter/procedural_room.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace hd::shelter {

bool ProceduralGenerate::online() const {
    ShelterNetwork* net = services().network();
    return net && net->inRoom();
}

bool ProceduralGenerate::isMaster() const {
    return !online() || services().network()->isMaster();
}

void ProceduralGenerate::Start() {
    ShelterHost& h = services();
    h.SetGenerator(this);
    h.SetLoading(true);
    StopAllRoutines();
    random.Seed(seed);
    if (!content || !settings) return Fail("the generator has no floor settings");
    ResetRoomWeights();
    if (isMaster())
        StartRoutine(LoadScene());
    else
        StartRoutine(LoadSceneRPC());
}

void ProceduralGenerate::OnDestroy() {
    services().SetGenerator(nullptr);
}

void ProceduralGenerate::Fail(std::string message) {
    failure_ = message;
    services().FloorFailed(message);
}

Routine ProceduralGenerate::MapGenerator() {
    dungeon = std::make_unique<Dungeon>(settings->size, settings->roomsCount.GetInt(random),
                                        settings->offsetLeafs, random);
    layoutResult_ = dungeon->Calculate(settings->iteration, settings->leafSize);
    co_await Wait::Frame();
    if (layoutResult_) leafs = dungeon->GetLeafs();
}

Routine ProceduralGenerate::LoadScene() {
    ShelterHost& h = services();
    if (online()) h.network()->OnStartCreateRooms();
    Status(h, "OpenWorld.BuildingGrid");
    co_await MapGenerator();
    if (!layoutResult_) {
        Fail(fmt::format("floor \"{}\": {}", settings->name, layoutResult_.error()));
        co_return;
    }
    Status(h, "OpenWorld.BuildingRooms");
    co_await BuildFloor();
    co_await Wait::EndOfFrame();
    co_await WaitForNavigation();
    if (online() && isMaster()) SendRooms();
    if (GameObject* camera = SceneCamera.get()) engine().Destroy(*camera);
    SpawnPlayer();
    DisactiveRooms();
    ready_ = true;
}

Routine ProceduralGenerate::LoadSceneRPC() {
    ShelterHost& h = services();
    ShelterNetwork& net = *h.network();
    Status(h, "OpenWorld.WaitServer");
    const auto published = [&net] {
        const auto created = net.isCreated();
        return created && *created;
    };
    // A master that leaves before publishing hands the floor to the next one, which builds it.
    co_await Wait::Until([&] { return published() || net.isMaster(); });
    if (!published()) {
        co_await LoadScene();
        co_return;
    }
    Status(h, "OpenWorld.BuildingGrid");
    const auto bytes = net.rooms();
    if (!bytes) {
        Fail("the room property \"Rooms\" is missing although \"isCreated\" is set");
        co_return;
    }
    auto list = RoomContainerListFromBytes(*bytes);
    if (!list) {
        Fail(list.error());
        co_return;
    }
    if (auto valid = ValidateRoomContainerList(*list, Limits()); !valid) {
        Fail(valid.error());
        co_return;
    }
    leafs.clear();
    for (RoomContainer& c : list->roomContainers) leafs.push_back(std::make_shared<Leaf>(std::move(c)));
    Status(h, "OpenWorld.BuildingRooms");
    co_await BuildFloor();
    co_await Wait::EndOfFrame();
    co_await WaitForNavigation();
    if (GameObject* camera = SceneCamera.get()) engine().Destroy(*camera);
    SpawnPlayer();
    ready_ = true;
}

Routine ProceduralGenerate::BuildFloor() {
    // The floor is built over three frames so that no one frame holds it all. The rooms, their
    // contents and the navigation input they give are made in one frame, before any of them
    // starts; the ground fill around them, which nothing walks on, follows.
    {
        // The rooms' merges combine their vertices side by side once every room is placed.
        MergeBatch merges;
        ShowRooms();
        SettingRooms();
    }
    navigation_ = services().StartNavigation(gameObject());
    co_await Wait::Frame();
    PlaceGround();
    co_await Wait::Frame();
    MergeGround();
}

Routine ProceduralGenerate::WaitForNavigation() {
    // The tiles and the floor's collision trees are built on worker threads over the loading
    // frames; the player is spawned only on a finished mesh standing on finished colliders.
    ShelterHost& h = services();
    PhysicsWorld* physics = PhysicsWorld::Of(engine());
    while ((navigation_ && !navigation_->isDone) || (physics && physics->BuildsPending())) {
        h.ShowLoadingProgress(navigation_ && !navigation_->isDone ? navigation_->progress.load() : 1.0f);
        co_await Wait::Frame();
    }
    navigation_.reset();
}

LayoutLimits ProceduralGenerate::Limits() const {
    LayoutLimits limits;
    limits.gridTiles = settings->GridTiles();
    limits.maxRooms = (settings->size.x + 3) * (settings->size.y + 3);
    // The extra index past the ordinary entries is the empty room used when none can be drawn.
    limits.configCount = kFirstOrdinaryConfig + int(settings->roomConfigs.size()) + 1;
    for (const ObjectRoom& e : catalogue().objectsRoom)
        limits.variantsPerEntry.push_back(int(e.verius.size()));
    return limits;
}

RoomContainerList ProceduralGenerate::PublishedList() const {
    std::vector<RoomContainer> containers;
    for (const auto& leaf : leafs) containers.push_back(leaf->roomContainer);
    return RoomContainerList(std::move(containers));
}

void ProceduralGenerate::SendRooms() {
    const RoomContainerList list = PublishedList();
    for (const auto& leaf : leafs) leaf->roomContainer.completly = true;
    services().network()->OnCreateShelterRooms(ToByteArray(list));
}

void ProceduralGenerate::SpawnPlayer() {
    services().SetLoading(false);
    services().RaiseSpawnPlayer();
}

void ProceduralGenerate::DisactiveRooms() {
    for (size_t k = 1; k < rooms.size(); ++k) rooms[k]->SetActive(false);
}

void ProceduralGenerate::ActiveNearRoom(ProceduralRoom& room) {
    const float step = settings->offsetLeafs;
    const auto cell = [step](const ProceduralRoom& r) {
        const Point p = r.leaf->position();
        return IVec2(int(std::lround(float(p.x) / step)), int(std::lround(float(p.y) / step)));
    };
    // The master makes every player's enemies, so a team-mate's room and its neighbours wake
    // there as the local player's do; elsewhere only the local player's surroundings matter.
    const bool everyPlayer = online() && isMaster();
    std::vector<const ProceduralRoom*> held, around;
    for (RoomPlayer* player : engine().FindComponents<RoomPlayer>())
        if (ProceduralRoom* r = player->CurentRoom()) {
            held.push_back(r);
            if (player->IsLocalPlayer() || everyPlayer) around.push_back(r);
        }
    // The rooms around the local player stay awake whoever entered a room; before the local
    // player is in one, the entered room's neighbours wake.
    if (around.empty()) around.push_back(&room);
    const auto holds = [&](const ProceduralRoom* r) { return std::find(held.begin(), held.end(), r) != held.end(); };
    for (ProceduralRoom* other : rooms) {
        if ((other == &room && !everyPlayer) || !other->leaf) continue;
        const bool near = std::any_of(around.begin(), around.end(), [&](const ProceduralRoom* r) {
            const IVec2 d = cell(*other) - cell(*r);
            return other == r || std::abs(d.x) + std::abs(d.y) == 1;
        });
        if (near || (everyPlayer && holds(other)))
            other->SetActive(true);
        else if (!holds(other))
            other->SetActive(false);
    }
}

// --- rooms ---------------------------------------------------------------------------

const RoomConfig* ProceduralGenerate::ConfigByIndex(int indexConfig) const {
    switch (indexConfig) {
        case kStartConfig:
            return settings->startRoomConfig;
        case kBossConfig:
            return settings->bossRoomConfig;
        case kExitConfig:
            return settings->endRoomConfig;
        default:
            break;
    }
    const int n = indexConfig - kFirstOrdinaryConfig;
    if (n >= 0 && n < int(settings->roomConfigs.size())) return settings->roomConfigs[size_t(n)].config;
    return nullptr;
}

void ProceduralGenerate::AddRoom(Leaf& leaf, uint8_t indexConfig, const RoomConfig* config) {
    GameObject* roomObject = leaf.roomGO.get();
    if (!roomObject) return;
    leaf.roomContainer.indexConfig = indexConfig;
    auto& room = roomObject->AddComponent<ProceduralRoom>();
    room.generator = this;
    room.SetRoom(leaf, config);
    rooms.push_back(&room);
}

void ProceduralGenerate::SettingRooms() {
    rooms.clear();
    if (leafs.empty()) return;
    // A received layout has no builder of its own; its rooms name their configurations. They
    // are listed in the builder's order (start, boss, exit, then the rest), so the first room is
    // the start on every peer.
    if (leafs.front()->roomContainer.completly || !dungeon) {
        for (uint8_t special : {kStartConfig, kBossConfig, kExitConfig})
            for (const auto& leaf : leafs)
                if (leaf->roomContainer.indexConfig == special) AddRoom(*leaf, special, ConfigByIndex(special));
        for (const auto& leaf : leafs)
            if (leaf->roomContainer.indexConfig >= kFirstOrdinaryConfig)
                AddRoom(*leaf, leaf->roomContainer.indexConfig, ConfigByIndex(leaf->roomContainer.indexConfig));
        return;
    }
    std::vector<Leaf*> done;
    const auto add = [&](Leaf* leaf, uint8_t index, const RoomConfig* config) {
        if (!leaf) return;
        AddRoom(*leaf, index, config);
        done.push_back(leaf);
    };
    add(dungeon->start.get(), kStartConfig, settings->startRoomConfig);
    if (settings->bossFloor) add(dungeon->boss.get(), kBossConfig, settings->bossRoomConfig);
    add(dungeon->finish.get(), kExitConfig, settings->endRoomConfig);
    for (const auto& leaf : leafs) {
        if (std::find(done.begin(), done.end(), leaf.get()) != done.end()) continue;
        const int n = GetRandomIndexConfig();
        add(leaf.get(), uint8_t(kFirstOrdinaryConfig + n), ConfigByIndex(kFirstOrdinaryConfig + n));
    }
}

int ProceduralGenerate::GetSumConfig() const {
    int total = 0;
    for (const EnviermentRoom& e : roomWeights_) total += e.probability;
    return total;
}

int ProceduralGenerate::GetRandomIndexConfig() {
    const int total = GetSumConfig();
    if (total > 0) {
        const int r = random.Range(0, total);
        int sum = 0;
        for (size_t i = 0; i < roomWeights_.size(); ++i) {
            if (roomWeights_[i].probability == 0) continue;
            sum += roomWeights_[i].probability;
            if (sum >= r) {
                if (roomWeights_[i].once) roomWeights_[i].probability = 0;
                return int(i);
            }
        }
    }
    // Nothing left to draw: every weight is zero or the one-time entries are used up.
    for (size_t i = 0; i < roomWeights_.size(); ++i)
        if (!roomWeights_[i].once) {
            log::Info("Floor \"{}\": no room configuration left to draw, using \"{}\"", settings->name,
                      roomWeights_[i].config->name);
            return int(i);
        }
    log::Info("Floor \"{}\": no room configuration left to draw, the room stays empty", settings->name);
    return int(roomWeights_.size());
}

int ProceduralGenerate::GetRandomSetEnemy() {
    return random.Range(0, int(settings->enemySet.size()));
}

}  // namespace hd::shelter

/*
 * Fills one room with objects and enemies and runs it during play. SetRoom builds the tile lists,
 * then RoomSetting either replays the objects recorded in the room's container or generates new
 * ones, recording them for publishing as it goes. Placements take tiles from shared lists and add
 * them to blocked_, so each step depends on the ones before it. Enemies are only buffered at that
 * stage and are created when the room first wakes. After that, the trigger volume reports who
 * enters, doors close around a fight, and Update opens them once no enemy is left.
 */
#include "shelter/procedural_room.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "shelter/procedural_door.h"
#include "shelter/procedural_generate.h"

#include <algorithm>
#include <deque>

namespace hd::shelter {
namespace {

/// World units per tile for room contents (fixed, independent of the floor's tile setting).
constexpr float kObjectTile = 5;

// Tile y becomes world z, so tile (3, 4) lies at (15, 0, 20).
Vec3 TileToWorld(Point p) {
    return {kObjectTile * float(p.x), 0, kObjectTile * float(p.y)};
}

void RemoveTiles(std::vector<Point>& list, const std::vector<Point>& tiles) {
    list.erase(std::remove_if(
                   list.begin(), list.end(),
                   [&](const Point& p) { return std::find(tiles.begin(), tiles.end(), p) != tiles.end(); }),
               list.end());
}

// CheckGrid looks up tiles built without a direction in edge lists whose points carry one, so edge
// placement depends on how Point's == treats the direction.
bool Holds(const std::vector<Point>& list, Point p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

}  // namespace

void ProceduralRoom::Start() {
    gameObject().SetLayer(2);
}

// Destroyed enemies leave empty references, which have to go before the list can count as empty.
// The doors are then told to open every frame, which costs little because Open returns at once on
// an open door. This is what ends the lock that PlayerEntered starts.
void ProceduralRoom::Update() {
    std::erase_if(enemyOnRoom, [](const Ref<GameObject>& e) { return !e; });
    if (enemyOnRoom.empty())
        for (ProceduralDoor* door : proceduralDoors) door->Open();
}

// --- tile lists -------------------------------------------------------------------------

Direction ProceduralRoom::GetDirection(const Leaf& leaf, int x, int y) {
    // The order of the tests settles the corners. In a 5×4 room at (0, 0), corner (0, 0) gives Up
    // because the x test comes first, (4, 0) gives Right and (4, 3) gives Down. Left is what
    // remains, which is the top row only as long as callers pass border tiles.
    const Point p = leaf.position();
    if (x == p.x) return Direction::Up;
    if (y == p.y) return Direction::Right;
    if (x == p.x + leaf.width() - 1) return Direction::Down;
    return Direction::Left;
}

// Lists the border tiles column by column, each with the direction that RandomPlacement later
// turns into a yaw. Mouth tiles are left out so that no piece drawn from this list stands in a
// doorway. A 5×4 room has 14 border tiles, so two mouths leave 12.
std::vector<Point> ProceduralRoom::GetPointsEdge(const Leaf& leaf) {
    std::vector<Point> out;
    const Point p = leaf.position();
    const int w = leaf.width(), h = leaf.height();
    for (int i = p.x; i < p.x + w; ++i)
        for (int j = p.y; j < p.y + h; ++j) {
            const bool border = i == p.x || i == p.x + w - 1 || j == p.y || j == p.y + h - 1;
            if (border && !leaf.IsStartHall(i, j)) out.emplace_back(i, j, GetDirection(leaf, i, j));
        }
    return out;
}

// Indices are local to the room while the stored points are floor tiles. In a room at (10, 20),
// out[1][1] holds (11, 21). Point::zero marks a border or mouth cell, and callers must skip it.
std::vector<std::vector<Point>> ProceduralRoom::GetPointsMatrixCenter(const Leaf& leaf) {
    const Point p = leaf.position();
    const int w = leaf.width(), h = leaf.height();
    std::vector<std::vector<Point>> out(size_t(w), std::vector<Point>(size_t(h), Point::zero));
    for (int i = 1; i < w - 1; ++i)
        for (int j = 1; j < h - 1; ++j)
            if (!leaf.IsStartHall(p.x + i, p.y + j)) out[size_t(i)][size_t(j)] = Point(p.x + i, p.y + j);
    return out;
}

// The same inner tiles as the matrix, as a flat list. Placement draws from this list and shrinks
// it, while the matrix keeps its full size for lookup by local index.
std::vector<Point> ProceduralRoom::GetPointsCenter(const Leaf& leaf) {
    std::vector<Point> out;
    const Point p = leaf.position();
    for (int i = p.x + 1; i < p.x + leaf.width() - 1; ++i)
        for (int j = p.y + 1; j < p.y + leaf.height() - 1; ++j)
            if (!leaf.IsStartHall(i, j)) out.emplace_back(i, j);
    return out;
}

// Tests whether a piece anchored at points[index] fits on listed tiles, and collects the tiles it
// covers. Quarter turns swap width and height, and sx or sy picks the side the piece extends to. A
// piece 1 wide and 2 high anchored at (4, 4) covers (4, 4) and (4, 5) at angle 0, but (4, 4) and
// (3, 4) at 270.
bool ProceduralRoom::CheckGrid(int index, int width, int height, int angle, const std::vector<Point>& points,
                               std::vector<Point>& reserved) {
    reserved.clear();
    const Point p = points.at(size_t(index));
    int columns = 0, rows = 0, sx = 1, sy = 1;
    switch (angle) {
        case 0:
            columns = width, rows = height;
            break;
        case 90:
            columns = height, rows = width;
            break;
        case 180:
            columns = width, rows = height, sy = -1;
            break;
        case 270:
            columns = height, rows = width, sx = -1;
            break;
        default:
            return true;
    }
    for (int dx = 0; dx < columns; ++dx)
        for (int dy = 0; dy < rows; ++dy) {
            const Point tile(p.x + sx * dx, p.y + sy * dy);
            if (!Holds(points, tile)) {
                // A partial footprint must not reach the caller, so a failed fit leaves the list
                // empty.
                reserved.clear();
                return false;
            }
            reserved.push_back(tile);
        }
    return true;
}

// Scans the whole room, since a mouth is defined by the halls and is not stored. The first tile
// found is where KeepsRoomWalkable starts its search.
std::vector<Point> ProceduralRoom::Mouths() const {
    std::vector<Point> out;
    const Point p = leaf->position();
    for (int i = p.x; i < p.x + leaf->width(); ++i)
        for (int j = p.y; j < p.y + leaf->height(); ++j)
            if (leaf->IsStartHall(i, j)) out.emplace_back(i, j);
    return out;
}

// --- set-up -------------------------------------------------------------------------------

void ProceduralRoom::SetRoom(Leaf& roomLeaf, const RoomConfig* roomConfig) {
    leaf = &roomLeaf;
    config = roomConfig;
    const Point p = leaf->position();
    // Measured in tiles, not world units, so users multiply it by kObjectTile. The integer
    // division rounds down: a room 6 wide at x 10 has its centre at 12, the same tile that
    // CenterTile gives.
    center = Vec3(float(p.x + (leaf->width() - 1) / 2), 0, float(p.y + (leaf->height() - 1) / 2));
    pointsEdge = GetPointsEdge(*leaf);
    pointsCenter = GetPointsMatrixCenter(*leaf);
    Content = generator->CreateEmptyObject("Content", gameObject());
    Models = generator->CreateEmptyObject("Models", *Content);
    if (!Content->transform().Find("Enemy")) Enemies = generator->CreateEmptyObject("Enemy", *Content);
    centerPoint = GetPointsCenter(*leaf);
    // Both reserved tiles must be set before ProceduralGenerteRoom runs, because every random
    // placement is checked against them. The start room keeps its centre clear for the player, who
    // is spawned there.
    if (config && config->startRoom) keepFree_ = leaf->CenterTile();
    // Without a boss floor the exit room gets an object on its centre. That tile is kept free of
    // other pieces, and at least one tile beside it must stay reachable.
    if (config && config->endRoom && !generator->settings->bossFloor) keepReach_ = leaf->CenterTile();
    roomSetting = &gameObject().AddComponent<RoomSetting>();
    roomSetting->ProceduralGenerteRoom(config, *this);
    // The merge has to wait until all pieces are under Models, so it follows the room setting.
    generator->CreateSubMesh(*Models, true);
    CreateTrigger();
}

void ProceduralRoom::CreateTrigger() {
    const float tile = generator->settings->offsetTile;
    // The volume is half a tile smaller than the room along each side: 6 tiles of 5 units give
    // 27.5 instead of 30.
    const Vec3 size(tile * (float(leaf->width()) - 0.5f), 5, tile * (float(leaf->height()) - 0.5f));
    if (GameObject* volume = generator->services().AddRoomTrigger(gameObject(), size, Vec3(0, 2.5f, 0)))
        volume->AddComponent<RoomVolume>().room = this;
}

// --- activation, doors, enemies -----------------------------------------------------------

void ProceduralRoom::SetActive(bool value) {
    // Only the Content child is switched. The room object itself, with its trigger, its doors and
    // its Update, stays as it was, so a sleeping room can still notice someone entering. The early
    // return also means the map and enemy work below runs only on a real change from inactive to
    // active.
    if (!Content || Content->activeSelf() == value) return;
    Content->SetActive(value);
    if (!value) return;
    StartRoutine(SetRoomOnMap());
    GenerateEnemyinActive();
}

// Asks again each frame until the host accepts the room, so a map that is not ready yet only
// delays the entry.
Routine ProceduralRoom::SetRoomOnMap() {
    while (!generator->services().AddRoomToMap(*this)) co_await Wait::Frame();
}

void ProceduralRoom::GenerateEnemyinActive() {
    if (enemiesGenerated) return;
    // Set before the checks below, so that a peer which is not the master also counts this as done
    // and does not create the enemies here if it becomes master later.
    enemiesGenerated = true;
    // Another peer's enemies arrive as the master's shared objects.
    if (!generator->isMaster()) return;
    EnsureContent();
    ShelterHost& host = generator->services();
    if (!host.MakesEnemies()) return;
    // The two buffers run in parallel: entry k of one names the enemy and entry k of the other
    // gives its position. The loop stops at the shorter one.
    for (size_t k = 0; k < enemiesBuffer.size() && k < enemiesPosBuffer.size(); ++k) {
        const Quat rotation = math::EulerDegrees({0, float(generator->random.Range(0, 360)), 0});
        GameObject* enemy = nullptr;
        if (generator->online())
            enemy = host.network()->InstantiateSceneObject("Enemy/" + enemiesBuffer[k], enemiesPosBuffer[k],
                                                           rotation);
        else
            enemy = host.CreateEnemy(enemiesBuffer[k], enemiesPosBuffer[k], rotation, *Enemies);
        if (!enemy) continue;
        // Registers the enemy at once, so the room already counts it when a player steps in,
        // without waiting for a hit box to touch the volume.
        AddRoomObject(*enemy);
    }
}

// Players are recognised by tag and enemies by the hit box layer, and the component is then looked
// up through the parents because the collider may sit on a child. An enemy with several hit boxes
// can arrive here several times; AddRoomObject ignores the repeats.
void ProceduralRoom::OnVolumeEnter(Collider& other) {
    GameObject& body = other.gameObject();
    if (body.CompareTag("Player")) {
        if (auto* player = body.GetComponentInParent<RoomPlayer>()) PlayerEntered(*player);
        return;
    }
    if (body.layer() != kHitBoxLayer) return;
    if (auto* enemy = body.GetComponentInParent<RoomEnemy>()) AddRoomObject(enemy->RoomEnemyObject());
}

void ProceduralRoom::PlayerEntered(RoomPlayer& player) {
    StartRoutine(SetRoomOnMap());
    isOpened = true;
    // Empty references must go first: they would keep the doors closing for a finished fight, and
    // the loop below dereferences each entry.
    std::erase_if(enemyOnRoom, [](const Ref<GameObject>& e) { return !e; });
    // Doors close, targets are set and bars are shown only for the player of this machine. A
    // team-mate entering merely updates the map and the active rooms.
    if (player.IsLocalPlayer() && !enemyOnRoom.empty()) {
        for (ProceduralDoor* door : proceduralDoors) door->Close();
        player.SetTargets(enemyOnRoom);
        for (const Ref<GameObject>& e : enemyOnRoom)
            if (auto* enemy = e->GetComponent<RoomEnemy>(); enemy && enemy->IndividualHP()) enemy->ShowBar();
    }
    // Must come before ActiveNearRoom, which reads each player's current room to decide which
    // rooms wake and which sleep.
    player.SetCurentRoom(this);
    generator->ActiveNearRoom(*this);
}

// Creates whatever is missing and can be called repeatedly. Content comes first because the other
// two are its children.
void ProceduralRoom::EnsureContent() {
    if (!Content) Content = generator->CreateEmptyObject("Content", gameObject());
    if (!Enemies) Enemies = generator->CreateEmptyObject("Enemy", *Content);
    if (!Models) Models = generator->CreateEmptyObject("Models", *Content);
}

void ProceduralRoom::AddRoomObject(GameObject& object) {
    EnsureContent();
    auto* enemy = object.GetComponent<RoomEnemy>();
    // Objects without a RoomEnemy component and enemies already dead are refused, since either
    // would keep the doors shut with nothing left to fight.
    if (!enemy || !enemy->IsAlive()) return;
    if (std::find(enemyOnRoom.begin(), enemyOnRoom.end(), Ref<GameObject>(object)) != enemyOnRoom.end()) return;
    object.transform().SetParent(&Enemies->transform(), true);
    enemyOnRoom.emplace_back(object);
    // The listener may outlive the room, so it holds a Ref that turns empty instead of a bare this
    // pointer.
    Ref<ProceduralRoom> self(this);
    enemy->AddRemoveListener([self](GameObject& o) {
        if (self) self->RemoveEnemy(o);
    });
    enemy->SetCurentRoom(this);
}

void ProceduralRoom::RemoveEnemy(GameObject& object) {
    // Drops empty references in the same pass, so the list is clean even if an enemy vanished
    // without telling the room.
    std::erase_if(enemyOnRoom, [&](const Ref<GameObject>& e) { return !e || e.get() == &object; });
}

void RoomVolume::OnTriggerEnter(Collider& other) {
    if (room) room->OnVolumeEnter(other);
}

// Called from the door's own Start. The door goes under the room object and not under Content, so
// putting the room to sleep does not switch it off.
void ProceduralRoom::AddDoor(ProceduralDoor& door) {
    proceduralDoors.push_back(&door);
    door.transform().SetParent(&transform(), true);
}

void ProceduralRoom::OpenFakeDoors() {
    for (ProceduralDoor* door : proceduralDoors) door->StartRoutine(door->FakeOpenDoor());
}

std::vector<Vec3> ProceduralRoom::GetPointsExit() const {
    // Gives one point per hall, including the one-tile entry pieces that a neighbour's corridor
    // added. These scale with the floor's offsetTile, not with kObjectTile.
    std::vector<Vec3> out;
    for (const Rectangle& hall : leaf->halls())
        out.push_back(hall.GetCenter() * generator->settings->offsetTile);
    return out;
}

// --- placement ------------------------------------------------------------------------------

GameObject* ProceduralRoom::InstantiateRecord(const ProceduralObject& record, GameObject& parent) {
    const ObjectRoom* entry = generator->catalogue().GetObjectRoom(record.index);
    // A record can come from a received layout, so an unknown entry or a variant outside the
    // entry's list yields null instead of an object.
    if (!entry || record.verius >= entry->verius.size()) return nullptr;
    GameObject& o = generator->InstantiatePiece(*entry->GetObject(record.verius), record.position.ToVector3(),
                                                math::EulerDegrees(record.rotation.ToVector3()), parent);
    GO = o;
    if (o.layer() == kContainerLayer) lootObject.push_back(o);
    return &o;
}

GameObject* ProceduralRoom::Place(const ObjectRoom& entry, Vec3 position, float yaw, GameObject& parent) {
    const ProceduralObject record = entry.GetProceduralObject(position, {0, yaw, 0}, generator->random);
    // A network object made by the master online reaches the other peers as a shared object. It is
    // deliberately not added to roomObjects, because peers that rebuild the room from its records
    // would then have it twice.
    if (generator->online() && generator->isMaster() && entry.networkObject) {
        const Piece& piece = *entry.GetObject(record.verius);
        GameObject* shared = generator->services().network()->InstantiateSceneObject(
            "Loot/" + piece.name, record.position.ToVector3(),
            math::EulerDegrees(record.rotation.ToVector3()));
        if (!shared) return nullptr;
        shared->transform().SetParent(&parent.transform(), true);
        GO = shared;
        if (shared->layer() == kContainerLayer) lootObject.push_back(shared);
        return shared;
    }
    // Recorded before it is built, so the published container lists the piece with its chosen
    // variant and pose, and other peers can repeat it through SpawnObjects without drawing random
    // numbers.
    leaf->roomContainer.roomObjects.push_back(record);
    return InstantiateRecord(record, parent);
}

bool ProceduralRoom::SpawnObjects(const std::vector<ProceduralObject>& records,
                                  const std::vector<const ObjectRoom*>& garbage) {
    // False tells ProceduralGenerteRoom that nothing was recorded and that it should generate the
    // contents itself.
    if (records.empty()) return false;
    GameObject* scattered = nullptr;
    for (const ProceduralObject& record : records) {
        const ObjectRoom* entry = generator->catalogue().GetObjectRoom(record.index);
        const bool litter = entry && std::find(garbage.begin(), garbage.end(), entry) != garbage.end();
        // Litter gets its own group, made on first need, because it is merged without a collider.
        // Everything else goes to Models, which SetRoom merges afterwards.
        if (litter && !scattered) scattered = &generator->CreateEmptyObject("Garbage", *Content);
        InstantiateRecord(record, litter ? *scattered : *Models);
    }
    if (scattered) generator->CreateSubMeshWithoutCollider(*scattered);
    return true;
}

void ProceduralRoom::Block(const std::vector<Point>& tiles) {
    blocked_.insert(blocked_.end(), tiles.begin(), tiles.end());
}

// Decides whether the room stays passable if the given tiles are filled too, using a flood fill
// from one mouth. In a 5×3 room with mouths in the middle of the left and right sides, a piece on
// the centre tile alone passes because the rows above and below stay open. A piece across all
// three tiles of the middle column cuts off the second mouth and is refused.
bool ProceduralRoom::KeepsRoomWalkable(const std::vector<Point>& tiles) const {
    if ((keepFree_ && Holds(tiles, *keepFree_)) || (keepReach_ && Holds(tiles, *keepReach_))) return false;
    const Point origin = leaf->position();
    const int w = leaf->width(), h = leaf->height();
    std::vector<char> open(size_t(w * h), 1), seen(size_t(w * h), 0);
    // Tiles are stored column by column: with h = 5, local tile (2, 3) has index 13. The point
    // must lie in the room, so callers test Contains first.
    const auto at = [&](Point p) { return size_t((p.x - origin.x) * h + (p.y - origin.y)); };
    // Every tile of the room is open but the blocked ones, the new ones and the one to reach.
    const auto close = [&](Point p) {
        if (leaf->Contains(p.x, p.y)) open[at(p)] = 0;
    };
    for (const Point& p : blocked_) close(p);
    for (const Point& p : tiles) close(p);
    // The tile to reach will hold an object, so it is closed here; otherwise the search could
    // count a path that runs through it.
    if (keepReach_) close(*keepReach_);
    const std::vector<Point> mouths = Mouths();
    std::optional<Point> from;
    if (!mouths.empty())
        from = mouths.front();
    else if (keepFree_)
        from = keepFree_;
    // A room with neither mouths nor a start tile has nowhere to walk from, so there is nothing to
    // keep open.
    if (!from) return true;
    std::deque<Point> queue{*from};
    seen[at(*from)] = 1;
    while (!queue.empty()) {
        const Point p = queue.front();
        queue.pop_front();
        // Only side neighbours count, so two blocked tiles touching at a corner close the gap
        // between them.
        for (const Point n :
             {Point(p.x + 1, p.y), Point(p.x - 1, p.y), Point(p.x, p.y + 1), Point(p.x, p.y - 1)})
            if (leaf->Contains(n.x, n.y) && open[at(n)] && !seen[at(n)]) {
                // Marked when queued rather than when taken out, so that no tile enters the queue
                // twice.
                seen[at(n)] = 1;
                queue.push_back(n);
            }
    }
    for (const Point& m : mouths)
        if (!seen[at(m)]) return false;
    if (keepFree_ && !seen[at(*keepFree_)]) return false;
    if (keepReach_) {
        const Point c = *keepReach_;
        bool reached = false;
        // The tile itself is closed and never marked, so reaching it means that at least one side
        // neighbour was marked.
        for (const Point n :
             {Point(c.x + 1, c.y), Point(c.x - 1, c.y), Point(c.x, c.y + 1), Point(c.x, c.y - 1)})
            reached |= leaf->Contains(n.x, n.y) && seen[at(n)];
        if (!reached) return false;
    }
    return true;
}

void ProceduralRoom::GenerateCenterObject(const ObjectRoom& entry) {
    Place(entry, center * kObjectTile, 0, *Models);
    // Later random placements count this tile as an obstacle when they check the paths.
    Block({Point(center)});
}

void ProceduralRoom::GenerateCenterObjects(const ObjectRoom& entry) {
    const int w = leaf->width(), h = leaf->height();
    // Picks an inner cell and fills the 3×3 block around it. The block may overlap the border,
    // where the matrix holds zero and nothing is placed. In a 6×6 room with a = 1 and b = 3,
    // column 0 is skipped and six pieces remain.
    const int a = generator->random.Range(1, w - 1), b = generator->random.Range(1, h - 1);
    for (int i = a - 1; i <= a + 1; ++i)
        for (int j = b - 1; j <= b + 1; ++j) {
            if (i < 0 || j < 0 || i >= w || j >= h) continue;
            const Point tile = pointsCenter[size_t(i)][size_t(j)];
            if (tile == Point::zero) continue;
            Place(entry, TileToWorld(tile), 0, *Models);
            RemoveTiles(centerPoint, {tile});
            Block({tile});
        }
}

// Places up to two copies in a line, turned opposite ways. In a room 6 high with vertical set and
// b = 1, step -1 hits the border and is skipped, then the pieces stand at j = 1 with yaw 270 and
// at j = 2 with yaw 90.
void ProceduralRoom::GenerateCenterObjectOtherRotate(const ObjectRoom& entry) {
    const int w = leaf->width(), h = leaf->height();
    Random& random = generator->random;
    const int a = random.Range(1, w - 1), b = random.Range(1, h - 1);
    const bool vertical = random.Range(0, 2) == 0;
    const float yaws[2] = {vertical ? 270.0f : 0.0f, vertical ? 90.0f : 180.0f};
    int placed = 0;
    for (int step = -1; step <= 1 && placed < 2; ++step) {
        const int i = vertical ? a : a + step, j = vertical ? b + step : b;
        if (i < 0 || j < 0 || i >= w || j >= h) continue;
        const Point tile = pointsCenter[size_t(i)][size_t(j)];
        if (tile == Point::zero) continue;
        Place(entry, TileToWorld(tile), yaws[placed], *Models);
        RemoveTiles(centerPoint, {tile});
        Block({tile});
        // Counts placed pieces and not steps, so a skipped cell does not use up a yaw.
        ++placed;
    }
}

void ProceduralRoom::RandomPlacement(const std::vector<const ObjectRoom*>& entries, int count,
                                     std::vector<Point>& list, bool edge) {
    if (entries.empty()) return;
    Random& random = generator->random;
    std::vector<Point> reserved;
    // count is the number of attempts, not of pieces. A draw that does not fit or would block a
    // path is dropped without another try, so a crowded room ends up with fewer.
    for (int k = 0; k < count; ++k) {
        if (list.empty()) return;
        const ObjectRoom& entry = *entries[size_t(random.Range(0, int(entries.size())))];
        const int index = random.Range(0, int(list.size()));
        // Edge pieces take the yaw stored with their border tile, while centre pieces get a random
        // quarter turn. CheckGrid needs one of those right angles to work out the footprint.
        const float yaw = edge ? list[size_t(index)].Yaw() : Point(0, 0, Direction(random.Range(0, 4))).Yaw();
        if (!CheckGrid(index, entry.width, entry.height, int(yaw), list, reserved)) continue;
        if (!KeepsRoomWalkable(reserved)) continue;
        // Placing comes before RemoveTiles, because index points into the list that the removal
        // changes.
        Place(entry, TileToWorld(list[size_t(index)]), yaw, *Models);
        RemoveTiles(list, reserved);
        Block(reserved);
    }
}

void ProceduralRoom::GenerateRandomCenterObject(const std::vector<const ObjectRoom*>& entries, int count) {
    RandomPlacement(entries, count, centerPoint, false);
}

void ProceduralRoom::GenerateRandomEdgeObject(const std::vector<const ObjectRoom*>& entries, int count) {
    RandomPlacement(entries, count, pointsEdge, true);
}

void ProceduralRoom::GenerateGarbage(const std::vector<const ObjectRoom*>& entries, int count) {
    GameObject& garbage = generator->CreateEmptyObject("Garbage", *Content);
    // Litter may also lie along the walls, so the edge tiles still free join the list.
    centerPoint.insert(centerPoint.end(), pointsEdge.begin(), pointsEdge.end());
    Random& random = generator->random;
    for (int k = 0; k < count && !entries.empty(); ++k) {
        if (centerPoint.empty()) break;
        const ObjectRoom& entry = *entries[size_t(random.Range(0, int(entries.size())))];
        // The tile is neither removed nor blocked: several pieces can share one, and litter does
        // not count as an obstacle.
        const Point tile = centerPoint[size_t(random.Range(0, int(centerPoint.size())))];
        Place(entry, TileToWorld(tile), float(random.Range(0, 360)), garbage);
    }
    generator->CreateSubMeshWithoutCollider(garbage);
}

void ProceduralRoom::GenerateEnemy() {
    const auto& sets = generator->settings->enemySet;
    if (sets.empty()) return;
    const EnemyCount& group = sets[size_t(generator->GetRandomSetEnemy())];
    // Enemies can stand on any inner or edge tile still in the lists, so they are drawn after the
    // furniture has taken its tiles.
    centerPoint.insert(centerPoint.end(), pointsEdge.begin(), pointsEdge.end());
    if (centerPoint.empty()) return;
    Random& random = generator->random;
    for (int k = 0; k < group.Count(); ++k) {
        const Point tile = centerPoint[size_t(random.Range(0, int(centerPoint.size())))];
        const int jx = random.Range(-1, 1), jz = random.Range(-1, 1);
        // Only the name and position are stored; GenerateEnemyinActive creates the enemy when the
        // room first wakes. The two lists must grow together, because they are matched by index.
        enemiesBuffer.push_back(group[k]);
        enemiesPosBuffer.push_back(TileToWorld(tile) + Vec3(float(jx), 0, float(jz)));
    }
}

// Buffers a single named enemy, used for the boss. With no tile left in centerPoint, nothing is
// added.
void ProceduralRoom::GenerateEnemy(const std::string& piece) {
    if (centerPoint.empty()) return;
    const Point tile = centerPoint[size_t(generator->random.Range(0, int(centerPoint.size())))];
    enemiesBuffer.push_back(piece);
    enemiesPosBuffer.push_back(TileToWorld(tile));
}

// --- room setting ----------------------------------------------------------------------------

void RoomSetting::OnDestroy() {
    // The subscribed callback captures this component, so it must be removed before the component
    // is gone. A value of 0 means no subscription is held, as after SpwanPlayer.
    if (spawnSubscription_ && host_) host_->UnsubscribeSpawnPlayer(spawnSubscription_);
}

void RoomSetting::ProceduralGenerteRoom(const RoomConfig* roomConfig, ProceduralRoom& room) {
    config = roomConfig;
    proceduralRoom = &room;
    if (!config) return;  // an empty room
    ProceduralGenerate& gen = *room.generator;
    host_ = &gen.services();
    // When the host does not set up the start room itself, the player is spawned here later, once
    // the generator raises the spawn event at the end of loading.
    if (config->startRoom && !host_->SetupStartRoom(gameObject(), proceduralRoom->center * kObjectTile))
        spawnSubscription_ = host_->SubscribeSpawnPlayer([this] { SpwanPlayer(); });
    const AssetObjectsRoom& catalogue = gen.catalogue();
    const std::vector<const ObjectRoom*> garbage =
        config->garbageObjects ? catalogue.GetEntry(config->nameGarbagePrefs) : std::vector<const ObjectRoom*>();
    // Recorded objects replace generation completely, so a rebuilt room does not draw a second
    // set.
    if (room.SpawnObjects(room.leaf->roomContainer.roomObjects, garbage)) return;

    const auto share = [&](const Count& c) {
        // Takes a percentage of the edge tiles free at the moment of the call, for centre pieces
        // as well. With 14 tiles and 20 percent, 2.8 is cut to 2. Edge pieces placed earlier lower
        // the number that later calls get.
        return int(float(room.pointsEdge.size()) / 100.0f * c.GetCount(gen.random));
    };
    // Looks up one named entry and hands it to the given placement method; a name the catalogue
    // does not know places nothing.
    const auto single = [&](const std::string& name, void (ProceduralRoom::*place)(const ObjectRoom&)) {
        if (const ObjectRoom* entry = catalogue.GetEntry(name)) (room.*place)(*entry);
    };
    if (config->centerObject) single(config->nameCenterPref, &ProceduralRoom::GenerateCenterObject);
    if (config->centerObjects) single(config->nameCenterPrefs, &ProceduralRoom::GenerateCenterObjects);
    if (config->randomCenterObjects)
        room.GenerateRandomCenterObject(catalogue.GetEntry(config->nameRandomCenterPrefs),
                                        share(config->countProcentCenterObjects));
    if (config->objectOtherRotate)
        single(config->nameOtherRotate, &ProceduralRoom::GenerateCenterObjectOtherRotate);
    if (config->edgeObjects)
        room.GenerateRandomEdgeObject(catalogue.GetEntry(config->nameEdgePrefs),
                                      share(config->countProcentEdgeObjects));
    if (config->withEnemy) room.GenerateEnemy();
    if (config->lootObjects)
        room.GenerateRandomEdgeObject(catalogue.GetEntry(config->nameLootPrefs),
                                      share(config->countLootObject));
    // On a boss floor the exit room gets the boss instead of its centre object, and only the
    // master buffers it.
    if (config->endRoom) {
        if (!gen.settings->bossFloor)
            single(config->nameCenterPref, &ProceduralRoom::GenerateCenterObject);
        else if (gen.isMaster())
            room.GenerateEnemy(gen.settings->boss);
    }
    // Litter comes last because it adds the edge tiles to centerPoint, which would otherwise let
    // centre pieces land on the border.
    if (config->garbageObjects) room.GenerateGarbage(garbage, share(config->countGarbageObject));
}

void RoomSetting::SpwanPlayer() {
    // Unsubscribing first makes this a one-time spawn, and clearing the number keeps OnDestroy
    // from unsubscribing again.
    host_->UnsubscribeSpawnPlayer(spawnSubscription_);
    spawnSubscription_ = 0;
    host_->SpawnPlayer(proceduralRoom->center * kObjectTile, Quat(1, 0, 0, 0));
}

}  // namespace hd::shelter

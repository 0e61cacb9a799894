/*
 * Turns the shelter's tile grid into walks for the local player. A flood fill over the grid finds
 * the rooms connected to the start, PathIntoRoom asks the navigation system for a path to a free
 * tile of a given room, and PathSteering turns that path's corners into "Move" stick input. Follow
 * comes before Step, and Step has to be called repeatedly, since each call aims the stick at the
 * current corner only.
 */
#include "app/game/bot_paths.h"

#include "app/game/bot_steering.h"
#include "app/game/shelter_levels.h"
#include "core/core.h"
#include "player/player.h"
#include "shelter/shelter.h"
#include "ui/controls/controls.h"

#include <algorithm>
#include <deque>

namespace hd::app {

Player* LocalCharacter() { return dynamic_cast<Player*>(Core::player.get()); }

bool ShelterFloorWithPlayer() {
    auto* floor = CurrentShelterFloor();
    return floor && floor->ready() && LocalCharacter();
}

using shelter::Point;
using shelter::ProceduralGenerate;
using shelter::ProceduralRoom;

std::vector<ProceduralRoom*> JoinedRooms(const ProceduralGenerate& floor) {
    if (floor.rooms.empty()) return {};
    const auto& grid = floor.wordGrid;
    const int w = int(grid.size()), h = w ? int(grid.front().size()) : 0;
    // One flag per tile at index i * h + j: with h = 10, tile (2, 3) is cell 23.
    std::vector<char> seen(size_t(w * h), 0);
    std::deque<Point> queue;
    const auto visit = [&](int i, int j) {
        // A tile is marked when queued, not when taken out, so neighbours that share it cannot
        // queue it twice.
        if (i < 0 || j < 0 || i >= w || j >= h || seen[size_t(i * h + j)] || grid[size_t(i)][size_t(j)] != 1) return;
        seen[size_t(i * h + j)] = 1;
        queue.emplace_back(i, j);
    };
    // A floor built from the master's records lists its rooms in another order: the start is
    // the room of the start configuration, not the first one.
    const auto startRoom = std::find_if(floor.rooms.begin(), floor.rooms.end(),
                                        [](const ProceduralRoom* r) { return r->config && r->config->startRoom; });
    const ProceduralRoom& start = startRoom != floor.rooms.end() ? **startRoom : *floor.rooms.front();
    const Point s = start.leaf->position();
    for (int i = s.x; i < s.x + start.leaf->width(); ++i)
        for (int j = s.y; j < s.y + start.leaf->height(); ++j) visit(i, j);
    while (!queue.empty()) {
        const Point p = queue.front();
        queue.pop_front();
        visit(p.x + 1, p.y);
        visit(p.x - 1, p.y);
        visit(p.x, p.y + 1);
        visit(p.x, p.y - 1);
    }
    std::vector<ProceduralRoom*> out;
    for (ProceduralRoom* room : floor.rooms) {
        // The tile at the room's position stands for the whole room: the room counts as joined
        // when the fill reached that tile.
        const Point p = room->leaf->position();
        if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h && seen[size_t(p.x * h + p.y)]) out.push_back(room);
    }
    return out;
}

bool InsideRoom(const ProceduralRoom& room, float tile, Vec3 p) {
    const Point at = room.leaf->position();
    // Tiles are centred on multiples of `tile`, so the bounds lie half a tile further out: with
    // tile 4, position 2 and width 3, x runs from 6 to 18.
    const float half = tile / 2;
    return p.x >= at.x * tile - half && p.x <= (at.x + room.leaf->width() - 1) * tile + half &&
           p.z >= at.y * tile - half && p.z <= (at.y + room.leaf->height() - 1) * tile + half;
}

std::optional<NavPath> PathIntoRoom(const NavigationSystem& navigation, const ProceduralRoom& room, float tile,
                                    Vec3 from) {
    const Point at = room.leaf->position();
    const Point centre = room.leaf->CenterTile();
    std::vector<Point> tiles;
    for (int i = at.x; i < at.x + room.leaf->width(); ++i)
        for (int j = at.y; j < at.y + room.leaf->height(); ++j) {
            const Point p(i, j);
            const auto& blocked = room.blockedTiles();
            if (std::find(blocked.begin(), blocked.end(), p) == blocked.end()) tiles.push_back(p);
        }
    // Squared distance is enough for ordering, and the stable sort keeps equally distant tiles in
    // scan order.
    std::stable_sort(tiles.begin(), tiles.end(), [&](Point a, Point b) {
        const auto d = [&](Point p) { return (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y); };
        return d(a) < d(b);
    });
    for (const Point& p : tiles) {
        const Vec3 goal(tile * float(p.x), 0, tile * float(p.y));
        NavPath path = navigation.CalculatePath(from, goal);
        if (path.status != NavPathStatus::Complete || path.corners.empty()) continue;
        const Vec3 end = path.corners.back();
        // Complete status alone is not enough: the last corner must also lie in the room and,
        // height ignored, less than half a tile from the goal (under 2 units with tile 4).
        if (InsideRoom(room, tile, end) && glm::distance(Vec3(end.x, 0, end.z), goal) < tile / 2) return path;
    }
    return std::nullopt;
}

void PathSteering::Follow(NavPath path) {
    path_ = std::move(path);
    corner_ = 0;
}

bool PathSteering::Step(const Player& player) {
    // With no path the stick is left untouched, while running out of corners below lets it go.
    if (path_.corners.empty()) return false;
    const Vec3 p = player.transform().position();
    const auto flat = [](Vec3 v) { return Vec3(v.x, 0, v.z); };
    // Passes every corner already within reach, so close-set corners do not cost a step each.
    while (corner_ < path_.corners.size() && glm::distance(flat(p), flat(path_.corners[corner_])) < kCornerReached)
        ++corner_;
    if (corner_ >= path_.corners.size()) {
        Release();
        return false;
    }
    JoystickManager::SetAxis("Move", StickFor(player, path_.corners[corner_] - p), true);
    return true;
}

void PathSteering::Release() {
    JoystickManager::SetAxis("Move", Vec2(0), false);
}

}  // namespace hd::app

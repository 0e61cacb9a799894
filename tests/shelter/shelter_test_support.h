/*
 * Replaces what rooms and floor generation talk to with fakes that keep what they are told in
 * public fields. RunFloor wires content, settings, seed and host into a generator and steps the
 * engine, while the host passes on whichever network a test has set, or none. Rooms reach players
 * and enemies through the RoomPlayer and RoomEnemy interfaces, which the two fake components
 * implement with plain fields that tests read and change. The ray check works on its own, on any
 * mesh and matrix.
 */
#pragma once
// Shared helpers of the shelter tests: a host that records what generation asks of it, a
// fake room network, and a runner that drives a floor to the end of loading.
#include "platform/core/engine.h"
#include "shelter/shelter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hd::shelter::test {

// Uses EXPECT because the ASSERT macros return void and cannot stand in a function that returns a
// value.
inline std::shared_ptr<const ShelterContent> Content() {
    auto content = DefaultShelterContent();
    EXPECT_TRUE(content.ok()) << (content.ok() ? "" : content.error());
    return content.ok() ? *content : nullptr;
}

/// Room properties shared by the peers of one test room.
struct RoomProperties {
    // Has three states: empty before any peer starts, false while rooms are being made, true once
    // their bytes are stored.
    std::optional<bool> isCreated;
    std::optional<std::vector<uint8_t>> rooms;
};

// Keeps only a reference to the properties, so they must outlive it, and two instances built over
// the same properties see each other's writes at once.
class FakeNetwork : public ShelterNetwork {
public:
    FakeNetwork(RoomProperties& props, bool master) : props_(props), master_(master) {}
    bool inRoom() const override { return true; }
    bool isMaster() const override { return master_; }
    void OnStartCreateRooms() override { props_.isCreated = false; }
    void OnCreateShelterRooms(const std::vector<uint8_t>& bytes) override {
        props_.isCreated = true;
        props_.rooms = bytes;
    }
    std::optional<bool> isCreated() const override { return props_.isCreated; }
    std::optional<std::vector<uint8_t>> rooms() const override { return props_.rooms; }
    // Records the resource name alone and returns null, so no object appears in the scene.
    GameObject* InstantiateSceneObject(const std::string& resource, Vec3, Quat) override {
        shared.push_back(resource);
        return nullptr;
    }
    std::vector<std::string> shared;

private:
    RoomProperties& props_;
    bool master_;
};

class RecordingHost : public ShelterHost {
public:
    ShelterNetwork* network() override { return net; }
    void ShowStatusLoading(std::string_view key) override { statuses.emplace_back(key); }
    void SetLoading(bool value) override { loading = value; }
    void FloorFailed(std::string_view message) override {
        failures.emplace_back(message);
        // Passes the message on after recording it, so the base class still does its own part.
        ShelterHost::FloorFailed(message);
    }
    void SpawnPlayer(Vec3 position, Quat) override { spawns.push_back(position); }
    void AddMeshCollider(GameObject& object, std::shared_ptr<Mesh> mesh) override {
        // The matrix is taken at the time of the call, so moving the object later does not change
        // the record.
        colliders.push_back({object.name(), std::move(mesh), object.transform().localToWorld()});
    }
    void BuildNavigation(GameObject&) override { ++navigationBuilds; }

    struct MeshColliderRecord {
        std::string owner;
        std::shared_ptr<Mesh> mesh;
        Mat4 toWorld{1};
    };
    // Not owned, and null by default, which means playing without a network. A test that sets it
    // must keep the network alive while the host is in use.
    ShelterNetwork* net = nullptr;
    std::vector<std::string> statuses;
    std::vector<std::string> failures;
    std::vector<Vec3> spawns;
    std::vector<MeshColliderRecord> colliders;
    // Empty until SetLoading is first called, which tells "never told" apart from "told false".
    std::optional<bool> loading;
    int navigationBuilds = 0;
};

/// An enemy as simple as a room needs: alive until killed, then it tells its listeners.
class FakeEnemy : public Component, public RoomEnemy {
public:
    bool alive = true;
    bool individual = false;
    int barsShown = 0;
    ProceduralRoom* room = nullptr;
    std::vector<std::function<void(GameObject&)>> listeners;

    GameObject& RoomEnemyObject() override { return gameObject(); }
    bool IsAlive() const override { return alive; }
    ProceduralRoom* CurentRoom() const override { return room; }
    void SetCurentRoom(ProceduralRoom* r) override { room = r; }
    void AddRemoveListener(std::function<void(GameObject&)> l) override { listeners.push_back(std::move(l)); }
    bool IndividualHP() const override { return individual; }
    void ShowBar() override { ++barsShown; }
    // Clears alive before calling the listeners, so one that asks IsAlive already gets false.
    // Listeners run at once, in the order they were added, and must not add another to the same
    // enemy, as that could move the vector during the loop.
    void Kill() {
        alive = false;
        for (auto& l : listeners) l(gameObject());
    }
};

// Local unless a test clears the flag to make a team-mate. The target list is a copy from the last
// SetTargets call, so it does not shrink by itself when the room's own list does.
class FakePlayer : public Component, public RoomPlayer {
public:
    bool local = true;
    ProceduralRoom* room = nullptr;
    std::vector<Ref<GameObject>> targets;

    bool IsLocalPlayer() const override { return local; }
    ProceduralRoom* CurentRoom() const override { return room; }
    void SetCurentRoom(ProceduralRoom* r) override { room = r; }
    void SetTargets(const std::vector<Ref<GameObject>>& enemies) override { targets = enemies; }
};

/// Makes fake enemies and counts them.
class EnemyHost : public RecordingHost {
public:
    GameObject* CreateEnemy(const std::string& name, Vec3 position, Quat, GameObject& parent) override {
        created.push_back(name);
        GameObject& o = parent.engine().CreateObject(name);
        o.transform().SetParent(&parent.transform(), false);
        // Set after parenting, so the change of parent cannot disturb the requested position. The
        // rotation is ignored.
        o.transform().SetPosition(position);
        o.AddComponent<FakeEnemy>();
        return &o;
    }
    std::vector<std::string> created;
};

/// Creates a generator for `floor` and runs frames until it is ready or failed.
inline ProceduralGenerate& RunFloor(Engine& engine, const std::string& floor, uint64_t seed,
                                    ShelterHost* host, int maxFrames = 20) {
    auto& generator = engine.CreateObject("Generator").AddComponent<ProceduralGenerate>();
    generator.content = Content();
    generator.settings = generator.content->Floor(floor);
    generator.seed = seed;
    generator.host = host;
    // Stops after maxFrames even if the floor is neither ready nor failed, so callers check
    // ready() on the result.
    for (int frame = 0; frame < maxFrames && !generator.ready() && !generator.failure(); ++frame)
        engine.Frame();
    return generator;
}

/// True when the ray from `origin` (world) along `direction` hits a triangle of `mesh` within `maxDistance`.
inline bool RayHitsMesh(const Mesh& mesh, const Mat4& toWorld, Vec3 origin, Vec3 direction,
                        float maxDistance) {
    // The fourth component of 1 makes the matrix's translation count.
    const auto world = [&](uint32_t i) { return Vec3(toWorld * Vec4(mesh.vertices[i], 1)); };
    for (const auto& indices : mesh.subMeshes)
        for (size_t k = 0; k + 2 < indices.size(); k += 3) {
            const Vec3 a = world(indices[k]), b = world(indices[k + 1]), c = world(indices[k + 2]);
            // Möller–Trumbore test: u and v place the hit within the triangle and t along the ray.
            // For corners (0,0,5), (1,0,5), (0,1,5) and a ray from (0.25,0.25,0) along +z, det is
            // -1, u and v are 0.25 and t is 5.
            const Vec3 e1 = b - a, e2 = c - a, p = glm::cross(direction, e2);
            const float det = glm::dot(e1, p);
            // A determinant near zero means the ray runs parallel to the triangle or the triangle
            // has no area, and dividing by it would give meaningless values. Either sign passes,
            // so both faces count as hits.
            if (std::abs(det) < 1e-8f) continue;
            const Vec3 s = origin - a;
            const float u = glm::dot(s, p) / det;
            const Vec3 q = glm::cross(s, e1);
            const float v = glm::dot(direction, q) / det;
            const float t = glm::dot(e2, q) / det;
            // t is measured in lengths of direction, so maxDistance is a true distance only when
            // direction has unit length.
            if (u >= 0 && v >= 0 && u + v <= 1 && t >= 0 && t <= maxDistance) return true;
        }
    return false;
}

}  // namespace hd::shelter::test

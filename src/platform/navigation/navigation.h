#pragma once
// Navigation: navmeshes built at run time from level geometry (tiled, so one floor or
// world region can be rebuilt), path and nearest-point queries, and agents that walk
// their Transform along the mesh, avoiding each other.
//
//   auto& nav = NavigationSystem::Of(engine);
//   auto build = nav.BuildAsync(nav.CollectGeometry(), {}, "Floor 3");
//   co_await Wait::Until([build] { return build->isDone; });
//   enemy.GetComponent<NavMeshAgent>()->Warp(spawnPoint);
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/render/mesh.h"

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hd {

/// How the navmesh is voxelised. Lengths in world units, the slope in degrees.
struct NavMeshBuildSettings {
    float cellSize = 0.25f;      ///< horizontal voxel size
    float cellHeight = 0.2f;     ///< vertical voxel size
    float agentRadius = 0.5f;    ///< walls are kept this far from the walkable area
    float agentHeight = 2.0f;    ///< lowest ceiling an agent walks under
    float agentMaxClimb = 0.4f;  ///< highest step an agent climbs
    float agentMaxSlope = 45;    ///< steepest walkable slope
    int tileSize = 64;           ///< cells per tile side
    float minRegionArea = 2;     ///< islands smaller than this (square units) are dropped
};

/// World-space triangles the navmesh is built from.
struct NavGeometry {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;  ///< three per triangle

    size_t triangleCount() const { return indices.size() / 3; }
    Bounds ComputeBounds() const;
    /// Appends triangles given in local space, moved by `toWorld`.
    void AddTriangles(const std::vector<Vec3>& localVertices, const std::vector<uint32_t>& triangles,
                      const Mat4& toWorld = Mat4(1));
    /// Appends every sub-mesh of `mesh`.
    void AddMesh(const Mesh& mesh, const Mat4& toWorld);
    /// Appends every mesh of a list, with room made for all of them at once.
    void AddMeshes(const std::vector<std::pair<const Mesh*, Mat4>>& meshes);
    /// Appends a solid box of `size` centred on the origin of `toWorld`.
    void AddBox(const Mat4& toWorld, Vec3 size);
};

/// Progress of a navmesh build. Read on the main thread.
struct NavMeshBuildOperation {
    std::string label;                ///< what is being built (names the object or level in errors)
    std::atomic<float> progress = 0;  ///< 0..1, written by the builder thread
    bool isDone = false;              ///< set on the main thread once the result is applied (or failed)
    bool ok = false;
    std::string error;  ///< why it failed, naming `label`
};

struct NavHit {
    Vec3 position{0};
    float distance = 0;
};

enum class NavPathStatus { Complete, Partial, Invalid };

/// Corner points from start to end; Partial when the goal cannot be reached (ends nearest to it).
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;
    float Length() const;
};

class NavMeshAgent;
}  // namespace hd
class dtCrowd;
namespace hd {
namespace detail {
struct NavWorld;
}

/// Owns the navmesh, its queries and the crowd that moves the agents.
/// Agents are moved in the animate stage of the frame, before animation controllers.
class NavigationSystem final : public EngineSystem {
public:
    explicit NavigationSystem(Engine& engine);
    ~NavigationSystem() override;

    /// The engine's navigation system, added on first use.
    static NavigationSystem& Of(Engine& engine);

    int order() const override { return -10; }
    void BeginFrame() override;
    void Animate(float dt) override;
    void EndFrame() override;
    void Shutdown() override;

    /// Extra geometry gathered by CollectGeometry (colliders register here).
    using GeometrySource = std::function<void(Engine&, NavGeometry&)>;
    void AddGeometrySource(GeometrySource source);
    /// Set once the level's colliders are a source (UseCollidersForNavigation).
    bool usesColliders = false;
    /// Worker builds end at the start of the next frame, waiting for the worker if need be, so
    /// a run sees them done after the same number of frames whatever the machine's speed.
    /// Off by default: builds take the frames they need.
    bool finishBuildsNextFrame = false;
    /// World triangles of every active MeshRenderer marked `navigationInput` (only those under
    /// `root` when given), plus the sources. Main thread only.
    NavGeometry CollectGeometry(const Transform* root = nullptr) const;

    /// Replaces the whole navmesh with one built from `geometry` on a worker thread.
    /// The result is applied on the main thread at the start of a later frame; then
    /// `isDone` turns true. A newer whole build supersedes an older one still running.
    std::shared_ptr<NavMeshBuildOperation> BuildAsync(NavGeometry geometry, NavMeshBuildSettings settings,
                                                      std::string label);
    /// Rebuilds only the tiles that overlap `region` (in x and z) from `geometry`, with the
    /// settings of the current mesh. Tiles outside the current mesh's area are left out.
    std::shared_ptr<NavMeshBuildOperation> RebuildRegionAsync(NavGeometry geometry, Bounds region,
                                                              std::string label);
    /// Whole build on the calling thread, applied before returning.
    Result<void> Build(NavGeometry geometry, const NavMeshBuildSettings& settings, const std::string& label);
    /// Removes the navmesh; agents drop off it.
    void Clear();

    bool hasNavMesh() const;
    /// Bumped whenever the mesh changes (whole build, region rebuild, clear).
    uint64_t version() const { return version_; }
    const NavMeshBuildSettings& settings() const { return settings_; }

    /// Nearest point on the mesh within `maxDistance` of `point`, if any.
    std::optional<NavHit> SamplePosition(Vec3 point, float maxDistance) const;
    /// Path between the points nearest to `from` and `to` on the mesh.
    NavPath CalculatePath(Vec3 from, Vec3 to) const;
    /// The Detour crowd behind the agents (null without a mesh), for measuring the glue around it.
    dtCrowd* crowdForMeasuring() const;

private:
    friend class NavMeshAgent;
    struct Worker;
    struct TileResult;

    std::shared_ptr<NavMeshBuildOperation> StartBuild(NavGeometry geometry, NavMeshBuildSettings settings,
                                                      std::optional<Bounds> region, std::string label,
                                                      bool onWorker);
    void Apply(TileResult& result, NavMeshBuildOperation& operation);
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    void RejoinAgents();

    Engine& engine_;
    std::unique_ptr<detail::NavWorld> world_;
    NavMeshBuildSettings settings_;
    uint64_t version_ = 0;
    uint64_t wholeBuildSerial_ = 0;
    std::vector<GeometrySource> sources_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::shared_ptr<NavigationSystem*> self_;  // cleared on destruction so late results are dropped
    std::vector<NavMeshAgent*> agents_;
};

/// The navmesh of a level, built from the geometry under (or, with `wholeLevel`, around)
/// its object. Put it on the generator or world object and call BuildNavMesh when the
/// geometry is in place.
class NavMeshSurface : public Component {
public:
    NavMeshBuildSettings settings;
    bool wholeLevel = true;  ///< every navigation input in the level, not only this object's children

    /// Starts a whole build on a worker thread; wait for the result's `isDone`.
    std::shared_ptr<NavMeshBuildOperation> BuildNavMesh();
    /// Rebuilds the tiles over `region` from the current geometry.
    std::shared_ptr<NavMeshBuildOperation> RebuildRegion(Bounds region);
};

/// Walks its object over the navmesh toward a destination.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;          ///< top speed, units per second
    float acceleration = 8;      ///< units per second squared
    float angularSpeed = 120;    ///< turning, degrees per second
    float stoppingDistance = 0;  ///< stops this far before the destination
    float radius = 0.5f;
    float height = 2;
    float baseOffset = 0;        ///< the transform sits this high above the mesh
    bool updatePosition = true;  ///< move the Transform
    bool updateRotation = true;  ///< turn the Transform toward the motion
    bool avoidOthers = true;     ///< steer around other agents

    /// Asks for a path to the mesh point nearest `target`. False (and logged) when the agent
    /// is not on the mesh or no mesh point is near the target.
    bool SetDestination(Vec3 target);
    Vec3 destination() const { return destination_; }
    /// Puts the agent at the mesh point nearest `position`; the path is cleared. False (and
    /// logged) when no mesh point is close enough; the agent then stays where it was.
    bool Warp(Vec3 position);
    /// Stopped agents halt at once and keep their path; Resume walks on.
    bool isStopped() const { return stopped_; }
    void SetStopped(bool stopped) { stopped_ = stopped; }
    void Stop() { SetStopped(true); }
    void Resume() { SetStopped(false); }
    /// Drops the destination.
    void ResetPath();

    bool isOnNavMesh() const { return slot_ >= 0; }
    bool pathPending() const;
    bool hasPath() const;
    /// Distance left along the path; 0 without a destination, infinity when no path is known.
    /// While a path is pending the part not yet found counts as a straight line.
    float remainingDistance() const;
    Vec3 velocity() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    /// Joins the crowd at the mesh point nearest `position` within `search` units.
    bool Place(Vec3 position, float search);
    void Leave();
    bool RequestTarget();
    /// True while the agent slows to rest at its stopping distance.
    bool Braking();

    NavigationSystem* system_ = nullptr;
    int slot_ = -1;  // crowd slot, -1 when off the mesh
    bool stopped_ = false;
    bool hasDestination_ = false;
    bool braking_ = false;
    float brakeFrom_ = 0;  // distance left when braking began
    Vec3 destination_{0};
    Vec3 writtenPosition_{0};  // where we last put the transform, to notice outside moves
};

}  // namespace hd

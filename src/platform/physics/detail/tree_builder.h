#pragma once
// Collision trees of large static triangle meshes, built on a worker thread so a level's
// geometry does not stall the frame that adds it. Only the physics module includes this.
#include "platform/render/mesh.h"

#include <btBulletCollisionCommon.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hd::physics_detail {

/// A triangle mesh and the tree built over it. The arrays live here because Bullet's shape
/// points into them.
struct TriangleTree {
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btCollisionShape> shape;
    /// When set, Build first fills the arrays from this mesh, scaled: a floor's large meshes are
    /// copied on the worker too, checked on the main thread before.
    std::shared_ptr<const Mesh> source;
    Vec3 sourceScale{1};

    /// The mesh's vertices, scaled, and the triangles of every sub-mesh (indices checked).
    void Fill(const Mesh& mesh, Vec3 scale);
    /// Builds the shape over the arrays (the costly part: the tree over every triangle).
    void Build();
};

/// One worker that builds trees in the order they were asked for. A job whose result is no
/// longer wanted is still finished and then dropped with its last owner.
class TreeBuilder {
public:
    struct Job {
        TriangleTree tree;
        std::atomic<bool> done{false};
    };

    TreeBuilder() = default;
    ~TreeBuilder();
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    /// Queues `tree` (its arrays filled, no shape yet); the worker starts on first use.
    std::shared_ptr<Job> Start(TriangleTree tree);
    /// Blocks until `job` is done.
    void Wait(const Job& job);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace hd::physics_detail

// The worker that builds triangle-mesh collision trees.
#include "platform/physics/detail/tree_builder.h"

namespace hd::physics_detail {

// Multiplies the scale into the vertices, so the tree is built at its final size. Sub-mesh indices
// are appended without an offset, as they all refer to the one vertex list.
void TriangleTree::Fill(const Mesh& mesh, Vec3 scale) {
    vertices.clear();
    vertices.reserve(mesh.vertices.size());
    for (Vec3 v : mesh.vertices) vertices.push_back(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z));
    size_t indexCount = 0;
    // Counts whole triangles only, matching the loop below: 7 indices give 7 / 3 * 3 = 6.
    for (const auto& sub : mesh.subMeshes) indexCount += sub.size() / 3 * 3;
    indices.clear();
    indices.reserve(indexCount);
    for (const auto& sub : mesh.subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3)
            for (int k = 0; k < 3; ++k) indices.push_back(int(sub[i + k]));
}

void TriangleTree::Build() {
    if (source) {
        Fill(*source, sourceScale);
        source.reset();
    }
    // Bullet keeps pointers into both arrays instead of copying them, so they must stay unchanged
    // while the shape is in use. At least one vertex is required, since vertices[0] is read.
    triangles = std::make_unique<btTriangleIndexVertexArray>(
        int(indices.size() / 3), indices.data(), int(3 * sizeof(int)), int(vertices.size()),
        vertices[0].m_floats, int(sizeof(btVector3)));
    shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
}

TreeBuilder::~TreeBuilder() {
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and sleeping. Queued jobs are dropped with done still false; a build in
        // progress finishes before the join.
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::shared_ptr<TreeBuilder::Job> TreeBuilder::Start(TriangleTree tree) {
    auto job = std::make_shared<Job>();
    job->tree = std::move(tree);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        // The thread starts with the first job, so a builder that is never used costs none.
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
    return job;
}

void TreeBuilder::Wait(const Job& job) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return job.done.load(); });
}

void TreeBuilder::Run() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Built outside the lock, so Start can queue more work during a long build.
        job->tree.Build();
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex that Wait holds while testing it, so the wake-up cannot be lost.
            job->done = true;
        }
        finished_.notify_all();
    }
}

}  // namespace hd::physics_detail

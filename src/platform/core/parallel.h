#pragma once
// Splits a loop over a few worker threads and the calling thread, for work on the load frames
// (mesh merges, occlusion) that would otherwise hold the main thread alone. Each chunk is done
// by whichever thread takes it first, so the work must write disjoint outputs per index; the
// result does not depend on which thread did a chunk.
#include <cstddef>
#include <functional>

namespace hd {

/// Calls `body(begin, end)` for consecutive chunks of at most `grain` indices covering
/// [0, count) and returns when all are done. A call made while another is running (from a
/// worker, or a second thread) runs on the calling thread alone.
void ParallelFor(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body);

}  // namespace hd

/*
 * Runs one loop at a time on a pool of sleeping threads that starts with the first loop large
 * enough to split. Run publishes a job under the mutex, wakes the workers and joins in; all of
 * them draw chunk numbers from one atomic counter. Run returns only when no worker is active,
 * since the job points at the caller's `body`.
 */
#include "platform/core/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace hd {
namespace {

/// Threads that sleep until a loop is handed out. The caller takes chunks too, so a loop ends
/// even when the workers are slow to be scheduled on a busy machine.
class LoopPool {
public:
    static LoopPool& Get() {
        static LoopPool pool;
        return pool;
    }

    ~LoopPool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    bool Run(size_t count, size_t grain, const std::function<void(size_t, size_t)>& body) {
        // Refuses instead of waiting: a worker whose chunk starts another loop would otherwise
        // wait for the outer loop, which is itself waiting for that worker.
        std::unique_lock running(running_, std::try_to_lock);
        if (!running.owns_lock()) return false;
        {
            std::lock_guard lock(mutex_);
            if (threads_.empty() && !stop_) Start();
            // The chunk count rounds up: 10 indices with a grain of 4 give 3 chunks, the last
            // being [8, 10).
            job_ = {&body, count, grain, (count + grain - 1) / grain};
            next_.store(0);
            ++generation_;
        }
        wake_.notify_all();
        Work(job_);
        // A worker that took this loop is counted as active until it has no chunk left.
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return active_ == 0; });
        // A worker that wakes late finds no body and goes back to waiting, rather than calling one
        // whose caller has returned.
        job_ = {};
        return true;
    }

private:
    struct Job {
        const std::function<void(size_t, size_t)>* body = nullptr;
        size_t count = 0, grain = 1, chunks = 0;
    };

    void Start() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        // The caller is a thread too, so 8 cores give 3 workers and a single core gives none,
        // leaving every chunk to the caller.
        const unsigned workers = std::min(cores - 1, 3u);
        for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Loop(); });
    }

    void Loop() {
        uint64_t seen = 0;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) return;
                seen = generation_;
                if (!job_.body) continue;
                job = job_;
                // Counted under the same lock as the copy of the job, so Run cannot see zero
                // active workers between the two.
                ++active_;
            }
            Work(job);
            {
                std::lock_guard lock(mutex_);
                --active_;
            }
            done_.notify_all();
        }
    }

    void Work(const Job& job) {
        for (size_t c = next_.fetch_add(1); c < job.chunks; c = next_.fetch_add(1)) {
            const size_t begin = c * job.grain;
            (*job.body)(begin, std::min(job.count, begin + job.grain));
        }
    }

    std::mutex running_;  // one loop at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    Job job_;
    std::atomic<size_t> next_{0};
    uint64_t generation_ = 0;
    int active_ = 0;
    bool stop_ = false;
};

}  // namespace

void ParallelFor(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body) {
    if (count == 0) return;
    grain = std::max<size_t>(grain, 1);
    // Short loops, and those the pool refuses, run here as a single chunk.
    if (count <= grain || !LoopPool::Get().Run(count, grain, body)) body(0, count);
}

}  // namespace hd

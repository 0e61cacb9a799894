/*
 * Passes work between threads through one locked list.
 */
#include "platform/core/main_queue.h"

namespace hd {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(pending_);
    }
    // The lock is already released, so work may call Post without deadlocking.
    for (auto& work : ready) work();
}

}  // namespace hd

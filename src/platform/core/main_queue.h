#pragma once
// Work finished on a worker or library thread is posted here and run on the main
// thread when the engine drains the queue, once a frame. Nothing else may touch
// game objects off the main thread.
#include <functional>
#include <mutex>
#include <vector>

namespace hd {

class MainThreadQueue {
public:
    /// Thread-safe. `work` runs on the main thread at the next Drain.
    void Post(std::function<void()> work);
    /// Main thread only: runs everything posted so far, in posting order.
    /// Work posted while draining runs at the next Drain.
    void Drain();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace hd

#pragma once
// The store on its own thread. Jobs queued while a transaction commits are run together in
// the next one (a group commit), so one disk flush acknowledges many saves. A job's answer
// is given only after its transaction is durable.
#include "cloud/store.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace hd::cloud {

class StoreWorker {
public:
    /// Called on the worker's thread once the job's transaction ended: `durable` is false
    /// when the job failed or the commit did.
    using Done = std::function<void(bool durable)>;
    /// What a job leaves: the answer to call after the commit and whether to undo its changes
    /// (the others' in the group are kept; the answer then hears `durable` = false).
    struct Outcome {
        Done done;
        bool undo = false;
    };
    /// Runs inside the group transaction.
    using Job = std::function<Outcome(Store&)>;

    explicit StoreWorker(std::unique_ptr<Store> store, size_t maxJobsPerCommit = 512);
    /// Runs what is queued, then stops.
    ~StoreWorker();

    void Post(Job job);

    /// Runs `work` in a transaction of its own group and waits for it (tests, tools).
    template <typename F>
    auto Call(F work) -> decltype(work(std::declval<Store&>())) {
        using R = decltype(work(std::declval<Store&>()));
        auto answer = std::make_shared<std::promise<std::optional<R>>>();
        auto result = std::make_shared<std::optional<R>>();
        Post([work, result, answer](Store& store) {
            result->emplace(work(store));
            return Outcome{[result, answer](bool durable) {
                if (durable) answer->set_value(std::move(*result));
                else answer->set_value(std::nullopt);
            }};
        });
        auto value = answer->get_future().get();
        if (value) return std::move(*value);
        return R(Error{"the store did not commit"});
    }

    /// Transactions committed so far.
    uint64_t Commits() const;

private:
    void Loop();

    std::unique_ptr<Store> store_;
    size_t maxJobsPerCommit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    uint64_t commits_ = 0;
    std::thread thread_;
};

}  // namespace hd::cloud

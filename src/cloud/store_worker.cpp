/*
 * Runs jobs against the store on one thread, many to a transaction. Post queues a job under the
 * mutex; Loop takes a batch, gives each job its own savepoint inside one shared transaction,
 * commits, and then calls the answers the jobs left. The queue, the stop flag and the commit count
 * are shared under the mutex, while the store is used by Loop without it.
 */
#include "cloud/store_worker.h"

#include "platform/core/log.h"

#include <chrono>

namespace hd::cloud {

// At least one job per commit: with 0, Loop would take empty batches and the queue would never
// shrink. The thread is the last member, so Loop starts with the mutex and queue already built.
StoreWorker::StoreWorker(std::unique_ptr<Store> store, size_t maxJobsPerCommit)
    : store_(std::move(store)), maxJobsPerCommit_(std::max<size_t>(1, maxJobsPerCommit)), thread_([this] { Loop(); }) {}

StoreWorker::~StoreWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StoreWorker::Post(Job job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

uint64_t StoreWorker::Commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

void StoreWorker::Loop() {
    for (;;) {
        std::vector<Job> batch;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, nothing left
            // With the default limit of 512, 1000 waiting jobs go as 512 and then 488. The lock
            // ends with this block, so Post need not wait for the database.
            while (!queue_.empty() && batch.size() < maxJobsPerCommit_) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        std::vector<Done> done;
        std::vector<Done> undone;
        bool open = bool(store_->Begin());
        for (Job& job : batch) {
            if (!open || !store_->Savepoint()) {
                open = false;
                break;
            }
            Outcome outcome = job(*store_);
            if (outcome.undo) {
                open = bool(store_->RollbackToSavepoint());
                // Kept apart from the others because these answers hear false even when the commit
                // succeeds.
                undone.push_back(std::move(outcome.done));
            } else {
                open = bool(store_->ReleaseSavepoint());
                done.push_back(std::move(outcome.done));
            }
        }
        // Jobs a broken transaction never reached go back to the queue's front, tried again
        // after a pause (the database may be restarting).
        if (!open && done.size() + undone.size() < batch.size()) {
            log::Error("Services store: the transaction broke; trying again");
            std::lock_guard lock(mutex_);
            // Each job that ran left one entry in either list, so their sum is the index of the
            // first job not run. Going backwards keeps the order: with 5 jobs and 2 run, 4, 3 and
            // 2 are pushed, and the queue starts 2, 3, 4.
            for (size_t i = batch.size(); i-- > done.size() + undone.size();) queue_.push_front(std::move(batch[i]));
        }
        bool durable = false;
        if (open) {
            auto committed = store_->Commit();
            durable = bool(committed);
            if (!committed) log::Error("Services store: commit failed: {}", committed.error());
        }
        if (!durable) {
            (void)store_->Rollback();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        {
            // Counted before the answers go out, so whoever an answer wakes already sees this
            // commit in Commits(). The answers then run without the lock, so they may call Post.
            std::lock_guard lock(mutex_);
            if (durable) ++commits_;
        }
        for (Done& answer : done)
            if (answer) answer(durable);
        for (Done& answer : undone)
            if (answer) answer(false);
    }
}

}  // namespace hd::cloud

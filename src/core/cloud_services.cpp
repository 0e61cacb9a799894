/*
 * Sends game-service requests from one worker thread and hands their results back to the thread
 * that calls Poll. A public request queues a job; Loop runs the jobs in the order queued, and a
 * job with a result to give queues an answer. The mutex guards both queues and the two flags,
 * while the client and the retry time belong to the worker and need no lock. Authenticate has to
 * come first, since the other requests reach no server until it has made the client.
 */
#include "core/cloud_services.h"

#include "platform/core/log.h"

namespace hd {

using nlohmann::json;

namespace {
// Jobs call this as they run, so time spent waiting in the queue does not use up a request's
// limit.
cloud::Deadline In(std::chrono::milliseconds time) { return std::chrono::steady_clock::now() + time; }
}  // namespace

// The worker starts in the last initializer, and thread_ is also declared last in the class, so
// the mutex and queues exist before Loop touches them.
CloudServices::CloudServices(std::string address, std::filesystem::path keyFile, std::string linkCode,
                             std::function<std::string()> nickname, ServicesTimeouts timeouts)
    : address_(std::move(address)), keyFile_(std::move(keyFile)), linkCode_(std::move(linkCode)),
      nickname_(std::move(nickname)), timeouts_(timeouts), thread_([this] { Loop(); }) {}

CloudServices::~CloudServices() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Loop returns only once the queue is empty, so this join can last as long as the queued
    // requests do.
    thread_.join();
}

void CloudServices::Run(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void CloudServices::Answer(std::function<void()> answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

void CloudServices::Poll() {
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard lock(mutex_);
        answers.swap(answers_);
    }
    // Answers run with the mutex released, so one may start a new request, which takes the same
    // mutex and would otherwise deadlock.
    for (auto& answer : answers) answer();
}

void CloudServices::Finish() {
    {
        std::unique_lock lock(mutex_);
        // The last job has already left the queue while it is still at work, hence the test of
        // running_. Its answer is queued before that flag drops, so the Poll below delivers it.
        idle_.wait(lock, [this] { return jobs_.empty() && !running_; });
    }
    Poll();
}

void CloudServices::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Queued work still goes out at quit: the last save's commit among it.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            running_ = true;
        }
        // Only a link that was up before the job and down after it starts the pause here; a failed
        // renewed sign-in starts it in Connected.
        const bool wasUp = client_ && client_->SignedIn();
        job();
        // A request that failed or timed out closed the link: do not wait on it again soon.
        if (wasUp && (!client_ || !client_->SignedIn()))
            retryAfter_ = std::chrono::steady_clock::now() + timeouts_.retryPause;
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        idle_.notify_all();
    }
}

bool CloudServices::Connected() {
    if (!client_) return false;  // the sign-in at start was refused
    if (client_->SignedIn()) return true;
    // With the default 30-second pause, a link lost at second 0 makes a request at second 10 fail
    // at once, while one at second 31 tries a new sign-in for up to 5 seconds.
    if (std::chrono::steady_clock::now() < retryAfter_) return false;
    auto again = client_->SignIn("", In(timeouts_.signIn));
    if (!again) {
        log::Error("Services: cannot sign in again: {}", again.error());
        retryAfter_ = std::chrono::steady_clock::now() + timeouts_.retryPause;
    }
    return bool(again);
}

void CloudServices::Authenticate(std::function<void(bool)> done) {
    Run([this, done] {
        auto key = cloud::DeviceKey::LoadOrCreate(keyFile_);
        if (!key) {
            log::Error("Services: {}", key.error());
            return Answer([done] { done(false); });
        }
        client_.emplace(address_, std::move(*key));
        auto account = client_->SignIn(linkCode_, In(timeouts_.signIn));
        if (!account) {
            log::Error("Services at {}: sign-in refused: {}", address_, account.error());
            // Device only for the rest of the run: later requests do not try the services again.
            client_.reset();
        } else {
            log::Info("Services: signed in to account {}{}", *account, linkCode_.empty() ? "" : " (this device is now linked)");
        }
        linkCode_.clear();
        const bool ok = bool(account);
        // The flag is written inside the answer, on the polling thread, so IsAuthenticated can
        // read it there without the lock. It records this sign-in and stays true if the link drops
        // later.
        Answer([this, done, ok] {
            authenticated_ = ok;
            done(ok);
        });
    });
}

void CloudServices::LoadCloud(std::function<void(Result<cloud::RemoteCopy>)> done) {
    Run([this, done]{
        auto copy = Connected() ? client_->Load(In(timeouts_.request)) : Result<cloud::RemoteCopy>(Error{"not signed in"});
        // A std::function needs a copyable callable, so the result sits behind a shared pointer;
        // the single call of the answer then moves it out to done.
        auto shared = std::make_shared<Result<cloud::RemoteCopy>>(std::move(copy));
        Answer([done, shared] { done(std::move(*shared)); });
    });
}

void CloudServices::CommitCloud(std::string text, int64_t base, bool replacesLoser,
                                std::function<void(Result<cloud::CommitAnswer>)> done) {
    Run([this, text = std::move(text), base, replacesLoser, done]{
        auto answer = Connected() ? client_->Commit(text, base, replacesLoser, In(timeouts_.request))
                                        : Result<cloud::CommitAnswer>(Error{"not signed in"});
        auto shared = std::make_shared<Result<cloud::CommitAnswer>>(std::move(answer));
        Answer([done, shared] { done(std::move(*shared)); });
    });
}

void CloudServices::RequestLinkCode(std::function<void(Result<std::string>)> done) {
    Run([this, done]{
        auto code = Connected() ? client_->LinkDevice(In(timeouts_.request)) : Result<std::string>(Error{"not signed in"});
        auto shared = std::make_shared<Result<std::string>>(std::move(code));
        Answer([done, shared] { done(std::move(*shared)); });
    });
}

void CloudServices::FetchAchievements(std::function<void(Result<json>)> done) {
    Run([this, done]{
        auto list = Connected() ? client_->Request({{"op", "achievements"}}, In(timeouts_.request)) : Result<json>(Error{"not signed in"});
        auto shared = std::make_shared<Result<json>>(std::move(list));
        Answer([done, shared] { done(std::move(*shared)); });
    });
}

void CloudServices::FetchLeaderboard(const std::string& id, std::function<void(Result<json>)> done) {
    Run([this, id, done]{
        auto board = Connected() ? client_->Request({{"op", "leaderboard"}, {"id", id}}, In(timeouts_.request))
                                       : Result<json>(Error{"not signed in"});
        auto shared = std::make_shared<Result<json>>(std::move(board));
        Answer([done, shared] { done(std::move(*shared)); });
    });
}

namespace {
// Reports are fire-and-forget: a refusal is logged, never retried.
void Report(cloud::ServicesClient& client, const json& request, cloud::Deadline deadline) {
    if (auto answer = client.Request(request, deadline); !answer)
        log::Error("Services: {} not taken: {}", request.value("op", ""), answer.error());
}
}  // namespace

void CloudServices::ReportAchievement(const std::string& id, double percent) {
    Run([this, id, percent]{
        if (Connected()) Report(*client_, {{"op", "achievement"}, {"id", id}, {"percent", percent}}, In(timeouts_.request));
    });
}

void CloudServices::IncrementAchievement(const std::string& id, int steps) {
    Run([this, id, steps]{
        if (Connected()) Report(*client_, {{"op", "increment"}, {"id", id}, {"steps", steps}}, In(timeouts_.request));
    });
}

void CloudServices::ReportScore(int64_t score, const std::string& leaderboard) {
    // Called here rather than inside the job, so the callback runs on the caller's thread and the
    // score carries the name held at this moment.
    const std::string nickname = nickname_ ? nickname_() : std::string();
    Run([this, score, leaderboard, nickname]{
        if (Connected())
            Report(*client_, {{"op", "score"}, {"leaderboard", leaderboard}, {"score", score}, {"nickname", nickname}},
                   In(timeouts_.request));
    });
}


}  // namespace hd

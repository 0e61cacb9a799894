// The services store on both databases: SQLite in a temporary file and a throwaway local
// PostgreSQL cluster. The same cases run on each.
#include "cloud/store_worker.h"
#include "postgres_cluster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace hd::cloud {
namespace {

enum class Backend { SQLite, PostgreSQL };

class StoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::PostgreSQL) {
            auto& cluster = testing::SharedCluster();
            ASSERT_TRUE(cluster.running()) << cluster.failure();
            address_ = cluster.NewDatabase();
        } else {
            folder_ = std::filesystem::temp_directory_path() / ("hd-store-" + std::to_string(::getpid()));
            std::filesystem::create_directories(folder_);
            address_ = (folder_ / "services.db").string();
        }
    }
    void TearDown() override {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    Result<std::unique_ptr<SqlConnection>> Connect() {
        return GetParam() == Backend::SQLite ? OpenSqlite(address_) : OpenPostgres(address_);
    }
    std::unique_ptr<Store> OpenStore(int version = Store::LatestVersion()) {
        auto connection = Connect();
        EXPECT_TRUE(connection) << connection.error();
        if (!connection) return nullptr;
        auto store = Store::Open(std::move(*connection), version);
        EXPECT_TRUE(store) << store.error();
        return store ? std::move(*store) : nullptr;
    }

    std::string address_;
    std::filesystem::path folder_;
};

// Runs `work` in one committed transaction.
template <typename F>
auto InTransaction(Store& store, F work) {
    EXPECT_TRUE(store.Begin());
    auto result = work();
    EXPECT_TRUE(store.Commit());
    return result;
}

constexpr int64_t noLimit = int64_t(1) << 40;

TEST_P(StoreTest, MigratesFromEmptyAndFromTheFirstVersionKeepingData) {
    int64_t account = 0;
    {
        auto first = OpenStore(1);
        ASSERT_TRUE(first);
        EXPECT_EQ(*first->SchemaVersion(), 1);
        account = *InTransaction(*first, [&] { return first->CreateAccount("key-a", "127.0.0.1", 100); });
    }
    {
        // A save as a server of the first version wrote it.
        auto raw = Connect();
        ASSERT_TRUE(raw);
        auto inserted = (*raw)->Query("INSERT INTO saves (account, name, revision, data, saved_at) VALUES ($1, $2, 1, $3, 100)",
                                      {account, std::string("GameState"), std::string("AAAA")});
        ASSERT_TRUE(inserted) << inserted.error();
    }
    auto latest = OpenStore();
    ASSERT_TRUE(latest);
    EXPECT_EQ(*latest->SchemaVersion(), Store::LatestVersion());
    auto copy = latest->LoadSave(account, "GameState");
    ASSERT_TRUE(copy && *copy);
    EXPECT_EQ((*copy)->data, "AAAA");
    EXPECT_TRUE(InTransaction(*latest, [&] { return latest->ReportAchievement(account, "a", 100, 5); }));
    auto next = InTransaction(*latest, [&] { return latest->CommitSave(account, "GameState", 1, "BBBB", 200, true, noLimit); });
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(next->revision, 2);
    // Opening again changes nothing.
    latest.reset();
    auto again = OpenStore();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again->SchemaVersion(), Store::LatestVersion());
}

TEST_P(StoreTest, AccountsOwnTheirDeviceKeys) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Begin());
    const int64_t first = *store->CreateAccount("key-a", "10.0.0.1", 100);
    const int64_t second = *store->CreateAccount("key-b", "10.0.0.1", 200);
    EXPECT_NE(first, second);
    EXPECT_TRUE(store->AddDeviceKey(first, "key-c", 300));
    EXPECT_EQ(**store->AccountOfKey("key-a"), first);
    EXPECT_EQ(**store->AccountOfKey("key-c"), first);
    EXPECT_EQ(**store->AccountOfKey("key-b"), second);
    EXPECT_FALSE(*store->AccountOfKey("key-unknown"));
    EXPECT_EQ(*store->AccountsCreatedFrom("10.0.0.1", 0), 2);
    EXPECT_EQ(*store->AccountsCreatedFrom("10.0.0.1", 150), 1);
    EXPECT_EQ(*store->AccountsCreatedFrom("10.0.0.2", 0), 0);
    ASSERT_TRUE(store->Commit());
    // One key, one account.
    ASSERT_TRUE(store->Begin());
    EXPECT_FALSE(store->AddDeviceKey(second, "key-a", 400));
    ASSERT_TRUE(store->Rollback());
}

TEST_P(StoreTest, CommitsNameTheirBaseAndKeepAShortHistory) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Begin());
    const int64_t account = *store->CreateAccount("key", "a", 0);
    struct Case {
        int64_t base;
        std::string data;
        CommitKind kind;
        int64_t revision;
    };
    const Case cases[] = {
        {1, "x", CommitKind::Stale, 0},       // nothing saved yet: only base 0 fits
        {0, "r1", CommitKind::Committed, 1},
        {0, "y", CommitKind::Stale, 1},       // a device that never saw r1
        {1, "r2", CommitKind::Committed, 2},
        {1, "z", CommitKind::Stale, 2},       // a replayed or late commit
        {2, "r3", CommitKind::Committed, 3},
    };
    for (const Case& c : cases) {
        auto outcome = store->CommitSave(account, "GameState", c.base, c.data, 10, false, noLimit);
        ASSERT_TRUE(outcome) << outcome.error();
        EXPECT_EQ(outcome->kind, c.kind) << c.data;
        EXPECT_EQ(outcome->revision, c.revision) << c.data;
    }
    EXPECT_EQ((*store->LoadSave(account, "GameState"))->data, "r3");
    for (int64_t revision = 3; revision < 10; ++revision)
        ASSERT_EQ(store->CommitSave(account, "GameState", revision, "r" + std::to_string(revision + 1), 10, false, noLimit)->kind,
                  CommitKind::Committed);
    auto history = *store->History(account, "GameState");
    ASSERT_EQ(history.size(), size_t(Store::historyDepth));
    EXPECT_EQ(history.front().data, "r9");
    EXPECT_EQ(history.back().data, "r5");
    EXPECT_TRUE(store->Conflicts(account, "GameState")->empty());
    ASSERT_TRUE(store->Commit());
}

TEST_P(StoreTest, ConflictLosersAreKeptAndRestorable) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Begin());
    const int64_t account = *store->CreateAccount("key", "a", 0);
    ASSERT_EQ(store->CommitSave(account, "GameState", 0, "cloud copy", 1, false, noLimit)->kind, CommitKind::Committed);
    ASSERT_EQ(store->CommitSave(account, "GameState", 1, "device copy", 2, true, noLimit)->kind, CommitKind::Committed);
    // Many later saves push the loser out of the history, not out of the kept losers.
    for (int64_t revision = 2; revision < 12; ++revision)
        ASSERT_EQ(store->CommitSave(account, "GameState", revision, "later", 3, false, noLimit)->kind, CommitKind::Committed);
    auto losers = *store->Conflicts(account, "GameState");
    ASSERT_EQ(losers.size(), 1u);
    EXPECT_EQ(losers[0].data, "cloud copy");
    auto restored = store->RestoreConflict(account, "GameState", losers[0].revision, 4, noLimit);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(restored->kind, CommitKind::Committed);
    EXPECT_EQ((*store->LoadSave(account, "GameState"))->data, "cloud copy");
    EXPECT_FALSE(store->RestoreConflict(account, "GameState", 999, 4, noLimit));
    ASSERT_TRUE(store->Commit());
}

TEST_P(StoreTest, AnAccountOverItsBytesIsRefusedWithNothingChanged) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Begin());
    const int64_t account = *store->CreateAccount("key", "a", 0);
    ASSERT_EQ(store->CommitSave(account, "GameState", 0, std::string(60, 'a'), 1, false, 100)->kind, CommitKind::Committed);
    auto over = store->CommitSave(account, "GameState", 1, std::string(60, 'b'), 2, false, 100);
    ASSERT_TRUE(over) << over.error();
    EXPECT_EQ(over->kind, CommitKind::OverBudget);
    EXPECT_EQ((*store->LoadSave(account, "GameState"))->data, std::string(60, 'a'));
    EXPECT_TRUE(store->History(account, "GameState")->empty());
    ASSERT_TRUE(store->Commit());
}

TEST_P(StoreTest, AchievementsAndLeaderboards) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Begin());
    const int64_t a = *store->CreateAccount("key-a", "x", 0);
    const int64_t b = *store->CreateAccount("key-b", "x", 0);
    const int64_t c = *store->CreateAccount("key-c", "x", 0);
    ASSERT_TRUE(store->ReportAchievement(a, "boss", 50, 10));
    ASSERT_TRUE(store->ReportAchievement(a, "boss", 30, 11));  // progress never goes back
    ASSERT_TRUE(store->IncrementAchievement(a, "steps", 2, 3, 12));
    auto list = *store->Achievements(a);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "boss");
    EXPECT_DOUBLE_EQ(list[0].percent, 50);
    EXPECT_FALSE(list[0].unlockedAt);
    EXPECT_FALSE(list[1].unlockedAt);
    ASSERT_TRUE(store->ReportAchievement(a, "boss", 100, 13));
    ASSERT_TRUE(store->ReportAchievement(a, "boss", 100, 14));
    ASSERT_TRUE(store->IncrementAchievement(a, "steps", 1, 3, 15));
    list = *store->Achievements(a);
    EXPECT_EQ(list[0].unlockedAt, 13);  // the first unlock is the one kept
    EXPECT_EQ(list[1].steps, 3);
    EXPECT_EQ(list[1].unlockedAt, 15);

    ASSERT_TRUE(store->ReportScore(a, "level", 5, "Ann", 1));
    ASSERT_TRUE(store->ReportScore(b, "level", 9, "Bob", 2));
    ASSERT_TRUE(store->ReportScore(c, "level", 5, "Cid", 3));
    ASSERT_TRUE(store->ReportScore(a, "level", 3, "Anna", 4));  // a lower score keeps the best
    ASSERT_TRUE(store->ReportScore(a, "other", 100, "Anna", 4));
    auto top = *store->TopScores("level", 10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].nickname, "Bob");
    EXPECT_EQ(top[0].rank, 1);
    EXPECT_EQ(top[1].nickname, "Anna");
    EXPECT_EQ(top[1].best, 5);
    EXPECT_EQ(top[1].rank, 2);
    EXPECT_EQ(top[2].rank, 2);  // equal scores share a rank
    EXPECT_EQ(store->TopScores("level", 1)->size(), 1u);
    EXPECT_EQ((*store->RankOf(c, "level"))->rank, 2);
    EXPECT_EQ((*store->RankOf(b, "level"))->rank, 1);
    EXPECT_FALSE(*store->RankOf(b, "other"));
    ASSERT_TRUE(store->Commit());
}

TEST_P(StoreTest, TheWorkerGroupsCommitsAndUndoesOnlyTheFailedJob) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    StoreWorker worker(std::move(store));
    const int64_t account = *worker.Call([](Store& s) { return s.CreateAccount("key", "a", 0); });

    constexpr int jobs = 200;
    std::atomic<int> durable{0}, notDurable{0};
    std::promise<void> allDone;
    std::atomic<int> left{jobs};
    for (int i = 0; i < jobs; ++i)
        worker.Post([&, i](Store& s) {
            // Every fifth job breaks a rule after writing; only its writes go.
            (void)s.ReportScore(account, "board" + std::to_string(i), i, "n", 0);
            const bool undo = i % 5 == 0;
            return StoreWorker::Outcome{[&, undo](bool ok) {
                                            (ok ? durable : notDurable)++;
                                            if (--left == 0) allDone.set_value();
                                        },
                                        undo};
        });
    allDone.get_future().wait();
    EXPECT_EQ(durable, jobs - jobs / 5);
    EXPECT_EQ(notDurable, jobs / 5);
    EXPECT_LT(worker.Commits(), uint64_t(jobs));
    EXPECT_FALSE(*worker.Call([&](Store& s) { return s.RankOf(account, "board5"); }));
    EXPECT_TRUE(*worker.Call([&](Store& s) { return s.RankOf(account, "board6"); }));
}

INSTANTIATE_TEST_SUITE_P(Databases, StoreTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL"; });

TEST(PostgresAddress, APasswordInTheAddressIsRefusedBeforeConnecting) {
    auto opened = OpenPostgres("postgresql://user:secret@127.0.0.1:1/db");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("PGPASSWORD"), std::string::npos);
    EXPECT_EQ(opened.error().find("secret"), std::string::npos);
}

}  // namespace
}  // namespace hd::cloud

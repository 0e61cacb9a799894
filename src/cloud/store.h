#pragma once
// The services' tables: accounts and their device keys, saved games with a short history and
// the copies that lost a conflict, achievements and leaderboards. One class over either
// database; every call runs inside the caller's transaction (the store worker groups them).
#include "cloud/sql_connection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hd::cloud {

struct SavedCopy {
    int64_t revision = 0;  ///< 0: nothing saved yet
    std::string data;
    int64_t savedAt = 0;   ///< seconds since 1970 (UTC), the server's clock
};

enum class CommitKind { Committed, Stale, OverBudget };

struct CommitOutcome {
    CommitKind kind;
    int64_t revision;  ///< the new revision, or the current one when stale
};

struct AchievementRow {
    std::string id;
    double percent = 0;
    int64_t steps = 0;
    std::optional<int64_t> unlockedAt;
};

struct ScoreRow {
    int64_t account = 0;
    int64_t best = 0;
    std::string nickname;
    int64_t rank = 0;  ///< 1 for the best score
};

class Store {
public:
    /// Saves kept behind the current copy, and conflict losers kept per save name.
    static constexpr int historyDepth = 5;
    static constexpr int conflictsKept = 5;
    /// The newest schema this build knows.
    static int LatestVersion();

    /// Brings the schema up to `targetVersion` (the latest unless a test says otherwise), each
    /// numbered migration in its own transaction.
    static Result<std::unique_ptr<Store>> Open(std::unique_ptr<SqlConnection> connection, int targetVersion = LatestVersion());

    Result<int> SchemaVersion();

    Result<void> Begin();
    Result<void> Commit();
    Result<void> Rollback();
    Result<void> Savepoint();
    Result<void> ReleaseSavepoint();
    Result<void> RollbackToSavepoint();

    Result<std::optional<int64_t>> AccountOfKey(const std::string& publicKey);
    /// A new account owning `publicKey`.
    Result<int64_t> CreateAccount(const std::string& publicKey, const std::string& address, int64_t now);
    Result<int64_t> AccountsCreatedFrom(const std::string& address, int64_t since);
    Result<void> AddDeviceKey(int64_t account, const std::string& publicKey, int64_t now);

    Result<std::optional<SavedCopy>> LoadSave(int64_t account, const std::string& name);
    /// Replaces the copy when `base` is its current revision (0 for none); the replaced copy
    /// goes to the history, and also among the conflict losers when `replacedLostConflict`.
    /// Refused, changing nothing, when the account would then hold more than `maxAccountBytes`.
    Result<CommitOutcome> CommitSave(int64_t account, const std::string& name, int64_t base, const std::string& data,
                                     int64_t now, bool replacedLostConflict, int64_t maxAccountBytes);
    Result<std::vector<SavedCopy>> History(int64_t account, const std::string& name);
    Result<std::vector<SavedCopy>> Conflicts(int64_t account, const std::string& name);
    /// Makes a kept conflict loser the current copy again (a new revision).
    Result<CommitOutcome> RestoreConflict(int64_t account, const std::string& name, int64_t revision, int64_t now,
                                          int64_t maxAccountBytes);

    Result<void> ReportAchievement(int64_t account, const std::string& id, double percent, int64_t now);
    /// Adds steps; `stepsToUnlock` > 0 unlocks it once reached.
    Result<void> IncrementAchievement(int64_t account, const std::string& id, int64_t steps, int64_t stepsToUnlock,
                                      int64_t now);
    Result<std::vector<AchievementRow>> Achievements(int64_t account);

    /// Keeps the best score of the account on the board (and its latest nickname).
    Result<void> ReportScore(int64_t account, const std::string& leaderboard, int64_t score, const std::string& nickname,
                             int64_t now);
    Result<std::vector<ScoreRow>> TopScores(const std::string& leaderboard, int limit);
    Result<std::optional<ScoreRow>> RankOf(int64_t account, const std::string& leaderboard);

    SqlDialect Dialect() const { return db_->Dialect(); }

private:
    explicit Store(std::unique_ptr<SqlConnection> db) : db_(std::move(db)) {}
    Result<void> Migrate(int targetVersion);
    Result<std::vector<SqlRow>> Query(std::string_view sql, const std::vector<SqlValue>& params = {});
    Result<void> Exec(std::string_view sql, const std::vector<SqlValue>& params = {});
    Result<int64_t> AccountBytes(int64_t account);
    Result<std::vector<SavedCopy>> Copies(std::string_view table, int64_t account, const std::string& name);

    std::unique_ptr<SqlConnection> db_;
};

}  // namespace hd::cloud

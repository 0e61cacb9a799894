// What the game services answer, request by request.
#include "app/server/services_server.h"
#include "app/server/services_session.h"
#include "app/server/text_rules.h"
#include "platform/core/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace hd::server {
namespace {

using nlohmann::json;

// Wall-clock seconds, for the times handed to the store. Deadlines within the running server use
// cloud::Clock instead.
int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A missing key and a value of another type both come back as an empty string, so callers compare
// or test for empty and need no separate type check. On a message that is not an object, find
// returns end(), which ends up here as empty text too.
std::string Text(const json& message, const char* key) {
    auto found = message.find(key);
    return found != message.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Empty when the key is missing or the value is not an integer; 5.0 and "5" both count as not an
// integer.
std::optional<int64_t> Integer(const json& message, const char* key) {
    auto found = message.find(key);
    if (found == message.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<int64_t>();
}

// The result of a store job whose changes must not stay. Ask looks for the "undo" key and hands it
// to the worker as a flag, while the reason travels in the same JSON to the answer callback.
json Undo(std::string reason) { return {{"undo", true}, {"reason", std::move(reason)}}; }

// Store jobs return JSON, so a saved copy crosses back to the session in this form. CopyFromJson
// is its inverse and reads with at(), which throws on a missing key, so the two must keep the same
// keys.
json CopyJson(const cloud::SavedCopy& copy) {
    return {{"revision", copy.revision}, {"data", copy.data}, {"savedAt", copy.savedAt}};
}

cloud::SavedCopy CopyFromJson(const json& copy) {
    return {copy.at("revision").get<int64_t>(), copy.at("data").get<std::string>(), copy.at("savedAt").get<int64_t>()};
}

}  // namespace

// Sorts one decoded message to its handler. The order of the first checks is a rule the handlers
// rely on: sign-in is the one request served without an account, and whatever comes after that
// check may dereference session.account without testing it.
void ServicesServer::Handle(Session& session, const json& message) {
    const std::string op = Text(message, "op");
    // The upload stays open: the stray request is logged and counted but not answered, and further
    // chunks can still complete the save.
    if (session.upload && op != "chunk") return Bad(session, "a request in the middle of an upload");
    if (op == "sign-in") return HandleSignIn(session, message);
    if (!session.account) return Refuse(session, "not signed in", true);
    if (op == "link-device") {
        // Answered from memory, with no store job. The code is redeemed in HandleSignIn, where a
        // second device presents it to join this account.
        const std::string code = linkCodes_.Issue(*session.account, cloud::Clock::now());
        log::Info("Services: account {} asked for a linking code", *session.account);
        return Send(session, {{"op", "link-code"}, {"code", code}, {"minutes", cloud::LinkCodes::lifetime.count()}});
    }
    if (op == "load") {
        if (Text(message, "name") != cloud::saveName) return Refuse(session, "unknown save name");
        // Jobs capture values, not the session, because the session may be dropped before the job
        // runs. Ask finds it again by id for the answer.
        const int64_t account = *session.account;
        return Ask(
            session,
            [account](cloud::Store& store) -> json {
                auto copy = store.LoadSave(account, std::string(cloud::saveName));
                if (!copy) return Undo(copy.error());
                // An account with no save yet is answered with a default SavedCopy, not with an
                // error.
                return CopyJson(copy->value_or(cloud::SavedCopy{}));
            },
            [this](Session& s, bool durable, json& result) {
                if (!durable) return Refuse(s, "the store failed");
                StartDownload(s, CopyFromJson(result), "copy");
            });
    }
    if (op == "save") return HandleSave(session, message);
    if (op == "chunk") return HandleChunk(session, message);
    if (op == "achievement" || op == "increment") return HandleAchievement(session, message);
    if (op == "score") return HandleScore(session, message);
    if (op == "achievements" || op == "leaderboard" || op == "kept-copies" || op == "restore")
        return HandleLists(session, message);
    // Bad logs and counts but sends nothing, so Refuse follows to give the client an answer. The
    // name comes from the client, hence the cut to 40 bytes before it is logged.
    Bad(session, fmt::format("an unknown request \"{}\"", op.substr(0, 40)));
    Refuse(session, "unknown request");
}

// Signs a session in by its device key. The signature must answer the challenge sent on accept;
// then a single store job links the key to an account, finds the account it already has, or
// creates one. session.account is set only in the answer, once the result is durable, so a refused
// or failed sign-in leaves the session without an account.
void ServicesServer::HandleSignIn(Session& session, const json& message) {
    if (session.account) return Refuse(session, "already signed in");
    const std::string key = Text(message, "key");
    const std::string linkCode = Text(message, "linkCode");
    // Checked before Redeem, so a sign-in with a bad signature never touches the linking codes.
    if (!session.challenge.Answer(key, Text(message, "signature"), cloud::Clock::now())) {
        log::Info("Services: a sign-in from {} did not answer its challenge", session.address);
        return Refuse(session, "sign-in refused", true);
    }
    std::optional<int64_t> linkTo;
    if (!linkCode.empty()) {
        linkTo = linkCodes_.Redeem(linkCode, cloud::Clock::now());
        if (!linkTo) return Refuse(session, "the linking code is wrong, used or expired", true);
    }
    const std::string address = session.address;
    const int perDay = settings_.accountsPerAddressPerDay;
    Ask(
        session,
        [key, linkTo, address, perDay](cloud::Store& store) -> json {
            const int64_t now = UnixNow();
            auto owner = store.AccountOfKey(key);
            if (!owner) return Undo(owner.error());
            if (linkTo) {
                // A key that already belongs to the very account being linked is no error: nothing
                // is added and the sign-in is reported as linked.
                if (*owner && **owner != *linkTo) return Undo("this device already belongs to another account");
                if (!*owner)
                    if (auto added = store.AddDeviceKey(*linkTo, key, now); !added) return Undo(added.error());
                return {{"account", *linkTo}, {"linked", true}};
            }
            if (*owner) return {{"account", **owner}, {"linked", false}};
            // Only creating an account counts against the limit; a known key has returned above.
            // The window is the last 86400 seconds, not a calendar day. With a limit of 5, a sixth
            // new account from the address within that time is refused.
            auto recent = store.AccountsCreatedFrom(address, now - 24 * 3600);
            if (!recent) return Undo(recent.error());
            if (*recent >= perDay) return Undo("too many new accounts from this address today");
            auto made = store.CreateAccount(key, address, now);
            if (!made) return Undo(made.error());
            return {{"account", *made}, {"linked", false}, {"created", true}};
        },
        [](Session& s, bool durable, json& result) {
            // An undone job carries its own reason; a store failure without one gets the general
            // text. The session closes either way, but the loop keeps it until the refusal in out
            // has been sent.
            if (!durable) {
                const std::string reason = result.value("reason", std::string("the store failed"));
                s.out += cloud::EncodeMessage({{"op", "refused"}, {"reason", reason}});
                s.closing = true;
                return;
            }
            s.account = result["account"].get<int64_t>();
            log::Info("Services: account {} signed in from {}{}", *s.account, s.address,
                      result.value("linked", false) ? " (a newly linked device)" : "");
            s.out += cloud::EncodeMessage({{"op", "signed-in"}, {"account", *s.account}, {"linked", result["linked"]}});
        });
}

// Opens an upload and stores nothing yet. On success nothing is sent back; the client goes on with
// chunks until the declared length is reached, and HandleChunk does the rest.
void ServicesServer::HandleSave(Session& session, const json& message) {
    const auto length = Integer(message, "length");
    const auto base = Integer(message, "base");
    const std::string sha = Text(message, "sha256");
    if (Text(message, "name") != cloud::saveName) return Refuse(session, "unknown save name");
    // 64 is the length of a SHA-256 hash in hex digits. Malformed fields go to Bad, which does not
    // reply, while a well-formed save of the wrong size gets a refusal.
    if (!length || !base || *base < 0 || sha.size() != 64) return Bad(session, "a save without length, base or hash");
    // The length must be bounded here, because it is used below to reserve memory before any data
    // has arrived.
    if (*length <= 0 || *length > settings_.maxSaveBytes)
        return Refuse(session, fmt::format("a save must be 1 to {} bytes", settings_.maxSaveBytes));
    if (uploading_.contains(*session.account)) return Refuse(session, "another upload of this account is under way");
    // One upload at a time per account, across all its sessions. Whatever ends an upload has to
    // erase this entry, as HandleChunk and Drop do; a leftover entry would block the account's
    // saves while the server runs.
    uploading_.insert(*session.account);
    session.upload = Session::Upload{*base, size_t(*length), sha, message.value("lostConflict", false), {}};
    session.upload->data.reserve(size_t(*length));
}

// Gathers chunks until the length declared in HandleSave is reached, then checks the hash and
// commits. A chunk that fits gets no answer of its own; the client hears back after the last one
// or on a refusal.
void ServicesServer::HandleChunk(Session& session, const json& message) {
    if (!session.upload) return Bad(session, "a chunk outside an upload");
    const std::string data = Text(message, "data");
    Session::Upload& upload = *session.upload;
    // The last test keeps the data from growing past the declared length: with 90 of 100 bytes
    // held, a chunk of 20 would make 110 and ends the upload. An empty chunk is refused as well,
    // as it would bring the upload no further.
    if (data.empty() || data.size() > cloud::chunkBytes || !cloud::IsPrintableAscii(data) ||
        upload.data.size() + data.size() > upload.length) {
        uploading_.erase(*session.account);
        session.upload.reset();
        return Refuse(session, "a save chunk that does not fit", true);
    }
    upload.data += data;
    if (upload.data.size() < upload.length) return;
    // The upload is moved out first because the reference points into session.upload, which the
    // next line resets. The account's slot is freed before the commit is queued, so another device
    // may start uploading meanwhile; the base passed to CommitSave shows whether its copy is still
    // current.
    Session::Upload whole = std::move(upload);
    session.upload.reset();
    uploading_.erase(*session.account);
    // The connection stays open after this refusal, so the client can send the whole save again.
    if (cloud::Sha256Hex(whole.data) != whole.sha256) return Refuse(session, "the save did not arrive whole");
    const int64_t account = *session.account;
    const int64_t budget = settings_.maxAccountBytes;
    Ask(
        session,
        [account, budget, whole = std::move(whole)](cloud::Store& store) -> json {
            auto outcome = store.CommitSave(account, std::string(cloud::saveName), whole.base, whole.data, UnixNow(),
                                            whole.replacedLostConflict, budget);
            if (!outcome) return Undo(outcome.error());
            if (outcome->kind == cloud::CommitKind::OverBudget) return Undo("the account holds too much");
            if (outcome->kind == cloud::CommitKind::Committed) return {{"saved", outcome->revision}};
            // What remains is a commit that was not made because the base is stale. The current
            // copy is read in the same job and returned without "undo", so the job counts as a
            // normal result and not as a failure.
            auto current = store.LoadSave(account, std::string(cloud::saveName));
            if (!current) return Undo(current.error());
            return {{"stale", CopyJson(current->value_or(cloud::SavedCopy{}))}};
        },
        [this](Session& s, bool durable, json& result) {
            if (!durable) return Refuse(s, result.value("reason", std::string("the store failed")));
            if (result.contains("saved")) return Send(s, {{"op", "saved"}, {"revision", result["saved"]}});
            // The device's base is old: it gets the current copy and decides.
            const json& copy = result["stale"];
            StartDownload(s, CopyFromJson(copy), "stale");
        });
}

// Sends a header with length and hash, then the data in chunks. The first chunks are put in the
// out buffer here and Write adds more as it drains, so a large save does not fill the buffer at
// once.
void ServicesServer::StartDownload(Session& session, cloud::SavedCopy copy, const char* op) {
    Send(session, {{"op", op},
                   {"revision", copy.revision},
                   {"length", copy.data.size()},
                   {"sha256", cloud::Sha256Hex(copy.data)},
                   {"savedAt", copy.savedAt}});
    // For an empty copy the header with length 0 is the whole answer; no chunk follows.
    if (copy.data.empty()) return;
    // The move has to come after Send, which still reads the data for its size and hash.
    session.download = Session::Download{std::move(copy.data), 0};
    session.FillDownload(settings_.outgoingBudgetBytes);
}

// Serves two requests that differ only in the store job: "achievement" reports a percentage,
// "increment" adds steps. Both check the id against the server's own list first, so the store only
// gets ids that the settings define.
void ServicesServer::HandleAchievement(Session& session, const json& message) {
    const std::string id = Text(message, "id");
    auto known = std::find_if(settings_.achievements.begin(), settings_.achievements.end(),
                              [&](const AchievementDefinition& a) { return a.id == id; });
    if (known == settings_.achievements.end()) return Refuse(session, "unknown achievement");
    const int64_t account = *session.account;
    // The two lambdas have different types, so std::function holds whichever one was chosen for
    // the single Ask below.
    std::function<json(cloud::Store&)> work;
    if (Text(message, "op") == "achievement") {
        auto percent = message.find("percent");
        if (percent == message.end() || !percent->is_number()) return Bad(session, "an achievement without percent");
        const double value = percent->get<double>();
        work = [account, id, value](cloud::Store& store) -> json {
            auto done = store.ReportAchievement(account, id, value, UnixNow());
            return done ? json::object() : Undo(done.error());
        };
    } else {
        const auto steps = Integer(message, "steps");
        if (!steps || *steps < 1 || *steps > 1000000) return Refuse(session, "steps must be 1 to 1000000");
        // The number of steps that unlocks it comes from the server's settings, not from the
        // message.
        const int64_t toUnlock = known->stepsToUnlock;
        work = [account, id, steps = *steps, toUnlock](cloud::Store& store) -> json {
            auto done = store.IncrementAchievement(account, id, steps, toUnlock, UnixNow());
            return done ? json::object() : Undo(done.error());
        };
    }
    Ask(session, std::move(work), [this](Session& s, bool durable, json&) {
        durable ? Send(s, {{"op", "ok"}}) : Refuse(s, "the store failed");
    });
}

void ServicesServer::HandleScore(Session& session, const json& message) {
    const std::string board = Text(message, "leaderboard");
    const auto score = Integer(message, "score");
    // Cleaned before the length is checked, so the limit of 64 bytes applies to the text that is
    // stored.
    const std::string nickname = CleanNickname(Text(message, "nickname"));
    if (std::find(settings_.leaderboards.begin(), settings_.leaderboards.end(), board) == settings_.leaderboards.end())
        return Refuse(session, "unknown leaderboard");
    if (!score) return Bad(session, "a score that is not a whole number");
    if (nickname.size() > 64) return Refuse(session, "the nickname is too long");
    const int64_t account = *session.account;
    Ask(
        session,
        [account, board, score = *score, nickname](cloud::Store& store) -> json {
            auto done = store.ReportScore(account, board, score, nickname, UnixNow());
            return done ? json::object() : Undo(done.error());
        },
        [this](Session& s, bool durable, json&) { durable ? Send(s, {{"op", "ok"}}) : Refuse(s, "the store failed"); });
}

// Four requests share one job and one answer. Every input is read here and copied into the job,
// though each branch uses only some of them, so the job needs neither the message nor settings_.
void ServicesServer::HandleLists(Session& session, const json& message) {
    const std::string op = Text(message, "op");
    const int64_t account = *session.account;
    std::vector<std::string> ids;
    for (const auto& a : settings_.achievements) ids.push_back(a.id);
    const std::string board = Text(message, "id");
    if (op == "leaderboard" &&
        std::find(settings_.leaderboards.begin(), settings_.leaderboards.end(), board) == settings_.leaderboards.end())
        return Refuse(session, "unknown leaderboard");
    // Only restore uses the revision; a missing one becomes 0 and is left for RestoreConflict to
    // judge.
    const int64_t revision = Integer(message, "revision").value_or(0);
    const int64_t budget = settings_.maxAccountBytes;
    Ask(
        session,
        [op, account, ids, board, revision, budget](cloud::Store& store) -> json {
            json answer{{"op", op}};
            if (op == "achievements") {
                auto rows = store.Achievements(account);
                if (!rows) return Undo(rows.error());
                answer["list"] = json::array();
                for (const std::string& id : ids) {  // every known one, unlocked or not
                    // Starts as an untouched achievement and is replaced when the account has a
                    // row for it. With ids a and b and a row only for b, the list still has both,
                    // a with 0 percent and locked.
                    json entry{{"id", id}, {"percent", 0}, {"steps", 0}, {"unlocked", false}};
                    for (const auto& row : *rows)
                        if (row.id == id) entry = {{"id", id}, {"percent", row.percent}, {"steps", row.steps}, {"unlocked", bool(row.unlockedAt)}};
                    answer["list"].push_back(entry);
                }
            } else if (op == "leaderboard") {
                auto top = store.TopScores(board, 10);
                // Looked up apart from the top ten, since the account's own rank may lie below it.
                auto own = store.RankOf(account, board);
                if (!top || !own) return Undo(!top ? top.error() : own.error());
                answer["top"] = json::array();
                for (const auto& row : *top)
                    answer["top"].push_back({{"rank", row.rank}, {"nickname", row.nickname}, {"best", row.best}, {"own", row.account == account}});
                // Left out when the account has no rank on this board.
                if (*own) answer["own"] = {{"rank", (*own)->rank}, {"best", (*own)->best}};
            } else if (op == "kept-copies") {
                auto kept = store.Conflicts(account, std::string(cloud::saveName));
                if (!kept) return Undo(kept.error());
                answer["list"] = json::array();
                // Only the length is listed, not the data, which keeps the answer small; the
                // client names a revision in a later restore request.
                for (const auto& copy : *kept)
                    answer["list"].push_back({{"revision", copy.revision}, {"savedAt", copy.savedAt}, {"length", copy.data.size()}});
            } else {
                // This is the restore request, reached only because Handle lets four names
                // through. A fifth name added there without a branch here would run a restore.
                auto restored = store.RestoreConflict(account, std::string(cloud::saveName), revision, UnixNow(), budget);
                if (!restored) return Undo(restored.error());
                if (restored->kind != cloud::CommitKind::Committed) return Undo("the account holds too much");
                answer["revision"] = restored->revision;
            }
            return answer;
        },
        [this](Session& s, bool durable, json& result) {
            if (!durable) return Refuse(s, result.value("reason", std::string("the store failed")));
            // The result already carries the request's name as "op", so it goes out as it is.
            Send(s, result);
        });
}

}  // namespace hd::server

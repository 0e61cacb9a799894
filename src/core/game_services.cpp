#include "core/game_services.h"

#include "cloud/reconcile.h"
#include "cloud/wire.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "platform/core/log.h"
#include "platform/prefs/atomic_file.h"
#include "platform/prefs/prefs.h"

namespace hd {
namespace {

// What the device last agreed on with the services.
constexpr const char* syncedRevisionKey = "CloudRevision";
constexpr const char* syncedHashKey = "CloudSynced";

cloud::CopyFacts Facts(const std::optional<std::string>& text) {
    if (!text || text->empty()) return {};
    auto state = PlayerInformationStatic::GetJsonController().GetGameState<GameState>(*text);
    if (!state) return {cloud::CopyState::Unreadable, ""};
    return {cloud::CopyState::Readable, state->date};
}

/// Keeps a device copy about to be replaced as a file in the profile (saves can be megabytes:
/// too big for a preference). Only the latest of each kind is kept.
void KeepReplaced(const std::string& text, bool readable) {
    const auto file = Prefs().file().parent_path() / (readable ? "GameState.replaced" : "GameState.unreadable");
    if (auto written = WriteFileAtomically(file, text); !written)
        log::Error("The replaced saved game could not be kept: {}", written.error());
    else log::Info("The replaced device copy is kept in {}", file.string());
}

}  // namespace

void BrimSocialPlatforms::SetProvider(std::unique_ptr<GameServicesProvider> provider) {
    if (provider) provider_ = std::move(provider);
}

void BrimSocialPlatforms::Start() {
    // Answers run only from this component's own Poll and Finish calls, so it is alive then.
    BrimSocialPlatforms* self = this;
    provider_->Authenticate([self](bool success) {
        self->OnProcessAuthentication(success);
    });
    // The saved game loads in this frame whatever the services do: sign-in is bounded (5 s).
    if (!signInAnswered_) provider_->Finish();
}

void BrimSocialPlatforms::Update() {
    provider_->Poll();
    if (holding_ && std::chrono::steady_clock::now() - holdSince_ > startupWait) {
        log::Info("The cloud copy did not come in time: the device copy is used; the next save goes to the cloud");
        ReleaseHold();
    }
}

void BrimSocialPlatforms::FinishRequests() {
    BrimSocialPlatforms* social = Core::social.get();
    // A commit's answer may start the next one (a newer copy waited): a few rounds at most.
    for (int round = 0; social && round < 3; ++round) {
        social->provider_->Finish();
        if (social->CloudIdle()) break;
    }
}

void BrimSocialPlatforms::OnProcessAuthentication(bool success) {
    log::Info("onProcessAuthentication: {}", success ? "True" : "False");
    signInAnswered_ = true;
    if (!success) UseCloudSave = false;
    LoadData();
}

bool BrimSocialPlatforms::UsesCloud() const { return UseCloudSave && Authenticated() && provider_->HasCloudSaves(); }

void BrimSocialPlatforms::LoadData() {
    if (!UsesCloud()) {
        if (!UseCloudSave || !Authenticated()) log::Info("Load local file. Without social");
        PlayerInformationStatic::LoadLocal();
        return;
    }
    // The game starts on the device copy; nothing is written until the cloud copy is in (a
    // save the load itself asks for waits for it).
    holding_ = true;
    holdSince_ = std::chrono::steady_clock::now();
    startingUp_ = true;
    PlayerInformationStatic::LoadLocal();
    startingUp_ = false;
    isSaving = false;
    // Answers run only from this component's own Poll and Finish calls, so it is alive then.
    BrimSocialPlatforms* self = this;
    provider_->LoadCloud([self](Result<cloud::RemoteCopy> copy) {
        if (!copy) {
            log::Info("The cloud copy could not be read ({}): the device copy is used", copy.error());
            self->ReleaseHold();
            return;
        }
        self->ReconcileWith(std::move(*copy));
    });
}

void BrimSocialPlatforms::RememberSync(int64_t revision, const std::string& text) {
    Prefs().SetInt(syncedRevisionKey, int(revision));
    Prefs().SetString(syncedHashKey, cloud::Sha256Hex(text));
    if (auto flushed = Prefs().Flush(); !flushed) log::Error("Preferences not saved: {}", flushed.error());
}

void BrimSocialPlatforms::ReconcileWith(cloud::RemoteCopy copy) {
    const std::optional<std::string> device = PlayerInformationStatic::GetJsonController().LoadText();
    const cloud::CopyFacts deviceFacts = Facts(device);
    const cloud::CopyFacts cloudFacts = Facts(copy.revision ? std::optional(copy.data) : std::nullopt);
    if (deviceFacts.state != cloud::CopyState::Missing && cloudFacts.state != cloud::CopyState::Missing)
        log::Info("Cloud data and Local data");
    const cloud::SyncFacts sync{copy.revision != Prefs().GetInt(syncedRevisionKey, 0),
                                cloud::Sha256Hex(device.value_or("")) != Prefs().GetString(syncedHashKey)};
    const cloud::Reconciled result = cloud::Reconcile(deviceFacts, cloudFacts, sync);
    log::Info("{}", result.choice.log);
    if (result.choice.winner == cloud::Winner::Cloud) {
        if (device && !device->empty()) KeepReplaced(*device, deviceFacts.state == cloud::CopyState::Readable);
        if (auto stored = JsonCore::detail::StoreAndFlush(Prefs(), PlayerInformationStatic::key, copy.data); !stored) {
            log::Error("The cloud copy could not be stored: {}", stored.error());
            ReleaseHold();
            return;
        }
        RememberSync(copy.revision, copy.data);
        ReleaseHold();
        PlayerInformationStatic::LoadFile();
        return;
    }
    // The device copy stays. The services get it unless they hold it already.
    Prefs().SetInt(syncedRevisionKey, int(copy.revision));
    const bool same = device && copy.revision && *device == copy.data;
    if (same) RememberSync(copy.revision, copy.data);
    // This commit goes before any save that waited for the reconcile: it is the one that tells
    // the services the copy it replaces lost, so they keep that copy.
    if (device && !device->empty() && !same) CommitDeviceCopy(result.diverged && cloudFacts.state == cloud::CopyState::Readable);
    ReleaseHold();
}

void BrimSocialPlatforms::ReleaseHold() {
    holding_ = false;
    if (saveWaiting_) {
        saveWaiting_ = false;
        SaveData();
    }
}

void BrimSocialPlatforms::SaveData() {
    if (!UsesCloud()) {
        if (!UseCloudSave || !Authenticated()) log::Info("Save local file. Without social");
        PlayerInformationStatic::SaveLocal();
        return;
    }
    if (holding_) {
        // Nothing is written before the cloud copy is reconciled: wait for it (bounded by the
        // provider's timeouts), or go on with the device copy.
        log::Info("The save waits for the cloud copy");
        saveWaiting_ = true;
        if (startingUp_) return;  // the request is not even sent yet; it runs once reconciled
        provider_->Finish();
        if (!holding_) return;  // reconciled; the waiting save ran
        saveWaiting_ = false;
        log::Info("The cloud copy did not come: the device copy is used");
        holding_ = false;
    }
    // The device copy first: a quit or a lost connection never loses this save.
    PlayerInformationStatic::SaveLocal();
    CommitDeviceCopy(false);
}

void BrimSocialPlatforms::CommitDeviceCopy(bool replacesLoser) {
    if (committing_) {
        commitWaiting_ = true;  // the newest device copy goes when this commit ends
        return;
    }
    const std::optional<std::string> text = PlayerInformationStatic::GetJsonController().LoadText();
    if (!text || text->empty()) return;
    committing_ = true;
    isSaving = true;
    // Answers run only from this component's own Poll and Finish calls, so it is alive then.
    BrimSocialPlatforms* self = this;
    const std::string sent = *text;
    provider_->CommitCloud(sent, Prefs().GetInt(syncedRevisionKey, 0), replacesLoser,
                           [self, sent](Result<cloud::CommitAnswer> answer) {
                               self->OnCommitted(sent, std::move(answer));
                           });
}

void BrimSocialPlatforms::OnCommitted(const std::string& text, Result<cloud::CommitAnswer> answer) {
    committing_ = false;
    if (!answer) {
        log::Error("Cloud save failed ({}); the device copy is kept", answer.error());
    } else if (answer->committed) {
        log::Info("Cloud save committed (revision {})", answer->revision);
        RememberSync(answer->revision, text);
    } else {
        // Another device saved meanwhile: the rule decides between its copy and ours.
        log::Info("The cloud holds a newer revision {}", answer->revision);
        commitWaiting_ = false;
        ReconcileWith(std::move(answer->current));
        return;
    }
    if (commitWaiting_) {
        commitWaiting_ = false;
        CommitDeviceCopy(false);
    }
}

void BrimSocialPlatforms::UnlickAchievments(const std::string& id) {
    if (BrimSocialPlatforms* social = Core::social.get()) social->provider_->ReportAchievement(id, 100);
}

void BrimSocialPlatforms::IncrementAchievments(const std::string& id, int steps) {
    if (BrimSocialPlatforms* social = Core::social.get()) social->provider_->IncrementAchievement(id, steps);
}

void BrimSocialPlatforms::AddScoreToLeaderboard(const std::string& id, int64_t score) {
    if (BrimSocialPlatforms* social = Core::social.get()) social->provider_->ReportScore(score, id);
}

void BrimSocialPlatforms::ShowAchievmentsUI() {
    BrimSocialPlatforms* social = Core::social.get();
    if (!social) return;
    social->provider_->ShowAchievementsUI();
    social->provider_->FetchAchievements([](Result<nlohmann::json> list) {
        if (!list) return log::Info("Achievements not shown: {}", list.error());
        if (openAchievements) openAchievements(*list);
    });
}

void BrimSocialPlatforms::ShowLeaderboardUI() {
    BrimSocialPlatforms* social = Core::social.get();
    if (!social) return;
    social->provider_->ShowLeaderboardUI();
    social->provider_->FetchLeaderboard(social->ids.levelLeaderboard, [](Result<nlohmann::json> board) {
        if (!board) return log::Info("Leaderboard not shown: {}", board.error());
        if (openLeaderboard) openLeaderboard(*board);
    });
}

}  // namespace hd

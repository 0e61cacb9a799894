#include "core/game_services.h"

#include "core/core.h"
#include "core/player_information_static.h"
#include "platform/core/log.h"

namespace hd {

void BrimSocialPlatforms::SetProvider(std::unique_ptr<GameServicesProvider> provider) {
    if (provider) provider_ = std::move(provider);
}

void BrimSocialPlatforms::Start() {
    Ref<BrimSocialPlatforms> self(this);
    provider_->Authenticate([self](bool success) {
        if (self) self->OnProcessAuthentication(success);
    });
}

void BrimSocialPlatforms::OnProcessAuthentication(bool success) {
    log::Info("onProcessAuthentication: {}", success ? "True" : "False");
    if (!success) UseCloudSave = false;
    LoadData();
}

// The providers so far keep no cloud copy, so the device copy is the saved game either way.
bool BrimSocialPlatforms::UsesCloud() const { return UseCloudSave && Authenticated(); }

void BrimSocialPlatforms::LoadData() {
    if (!UsesCloud()) log::Info("Load local file. Without social");
    PlayerInformationStatic::LoadLocal();
}

void BrimSocialPlatforms::SaveData() {
    if (!UsesCloud()) log::Info("Save local file. Without social");
    PlayerInformationStatic::SaveLocal();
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
    if (BrimSocialPlatforms* social = Core::social.get()) social->provider_->ShowAchievementsUI();
}

void BrimSocialPlatforms::ShowLeaderboardUI() {
    if (BrimSocialPlatforms* social = Core::social.get()) social->provider_->ShowLeaderboardUI();
}

}  // namespace hd

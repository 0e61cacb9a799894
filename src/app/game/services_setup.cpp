#include "app/game/services_setup.h"

#include "cloud/services_client.h"
#include "core/cloud_services.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

#include <cstdio>

namespace hd::app {
namespace {

constexpr const char* servicesSettingKey = "ServicesServer";

std::filesystem::path KeyFile(const GameOptions& options) { return options.profile / "device_key.pem"; }

}  // namespace

std::string ServicesAddress(const GameOptions& options) {
    if (!options.servicesServer.empty()) {
        Prefs().SetString(servicesSettingKey, options.servicesServer);
        (void)Prefs().Flush();
    }
    const std::string address = Prefs().GetString(servicesSettingKey);
    return address == "off" ? std::string() : address;
}

std::function<std::unique_ptr<GameServicesProvider>()> MakeServices(const GameOptions& options) {
    const std::string address = ServicesAddress(options);
    if (address.empty()) return {};
    if (auto valid = cloud::SplitAddress(address); !valid) {
        log::Error("Game services off: the setting \"{}\" holds {}", servicesSettingKey, valid.error());
        return {};
    }
    return [address, keyFile = KeyFile(options), linkCode = options.linkCode] {
        return std::make_unique<CloudServices>(address, keyFile, linkCode, [] {
            PlayerInformationStatic* pis = Core::pis.get();
            return pis ? pis->nickName : std::string();
        });
    };
}

int PrintLinkCode(const GameOptions& options) {
    const std::string address = ServicesAddress(options);
    if (address.empty()) {
        log::Error("--link-device needs the game services: give --services-server HOST:PORT");
        return 2;
    }
    auto key = cloud::DeviceKey::LoadOrCreate(KeyFile(options));
    if (!key) {
        log::Error("{}", key.error());
        return 1;
    }
    cloud::ServicesClient client(address, std::move(*key));
    const auto deadline = std::chrono::steady_clock::now() + CloudServices::signInTimeout;
    auto signedIn = client.SignIn("", deadline);
    if (!signedIn) {
        log::Error("Services at {}: sign-in refused: {}", address, signedIn.error());
        return 1;
    }
    auto code = client.LinkDevice(std::chrono::steady_clock::now() + CloudServices::requestTimeout);
    if (!code) {
        log::Error("No linking code: {}", code.error());
        return 1;
    }
    std::printf("Link code: %s\nOn the other device, start the game with --link-code %s within 10 minutes.\n",
                code->c_str(), code->c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace hd::app

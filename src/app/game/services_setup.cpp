/*
 * Connects the game to its online services in two ways: a factory that builds the provider for a
 * running game, and one-off commands that sign in, send one request and return an exit code. Both
 * take the address from the same stored setting and the key from the same profile file, so a
 * command acts as the same device as the game. A command stops at the first step that fails: 2
 * means no address is set, 1 a failed key, sign-in or request, 0 success.
 */
#include "app/game/services_setup.h"

#include "cloud/services_client.h"
#include "core/cloud_services.h"
#include "core/core.h"
#include "core/player_information_static.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

#include <cstdio>
#include <functional>

namespace hd::app {
namespace {

constexpr const char* servicesSettingKey = "ServicesServer";

// The key lives in the profile folder, so each profile counts as a device of its own.
std::filesystem::path KeyFile(const GameOptions& options) { return options.profile / "device_key.pem"; }

}  // namespace

std::string ServicesAddress(const GameOptions& options) {
    // An address given in the options is saved before the setting is read, so later starts use it
    // without the option. "off" is saved the same way and keeps the services off until another
    // address is given.
    if (!options.servicesServer.empty()) {
        Prefs().SetString(servicesSettingKey, options.servicesServer);
        (void)Prefs().Flush();
    }
    const std::string address = Prefs().GetString(servicesSettingKey);
    return address == "off" ? std::string() : address;
}

std::function<std::unique_ptr<GameServicesProvider>()> MakeServices(const GameOptions& options) {
    const std::string address = ServicesAddress(options);
    // An empty function tells the caller there are no services; a malformed address ends the same
    // way, after an error in the log.
    if (address.empty()) return {};
    if (auto valid = cloud::SplitAddress(address); !valid) {
        log::Error("Game services off: the setting \"{}\" holds {}", servicesSettingKey, valid.error());
        return {};
    }
    // Captures copies, since the factory may run after the options are gone. The nickname is
    // looked up when asked for, and is empty while there is no player information.
    return [address, keyFile = KeyFile(options), linkCode = options.linkCode] {
        return std::make_unique<CloudServices>(address, keyFile, linkCode, [] {
            PlayerInformationStatic* pis = Core::pis.get();
            return pis ? pis->nickName : std::string();
        });
    };
}

namespace {

/// Signs in as this profile's device and runs `request` on the connection; the exit code.
int WithSignedInClient(const GameOptions& options, const char* flag,
                       const std::function<int(cloud::ServicesClient&)>& request) {
    const std::string address = ServicesAddress(options);
    if (address.empty()) {
        log::Error("{} needs the game services: give --services-server HOST:PORT", flag);
        return 2;
    }
    auto key = cloud::DeviceKey::LoadOrCreate(KeyFile(options));
    if (!key) {
        log::Error("{}", key.error());
        return 1;
    }
    // The key is moved into the client, so it must not be used after this.
    cloud::ServicesClient client(address, std::move(*key));
    auto signedIn = client.SignIn("", std::chrono::steady_clock::now() + CloudServices::signInTimeout);
    if (!signedIn) {
        log::Error("Services at {}: sign-in refused: {}", address, signedIn.error());
        return 1;
    }
    return request(client);
}

// Deadlines are points in time, so each request takes a fresh one and time spent signing in does
// not count against it.
cloud::Deadline RequestDeadline() { return std::chrono::steady_clock::now() + CloudServices::requestTimeout; }

int PrintLinkCode(cloud::ServicesClient& client) {
    auto code = client.LinkDevice(RequestDeadline());
    if (!code) {
        log::Error("No linking code: {}", code.error());
        return 1;
    }
    std::printf("Link code: %s\nOn the other device, start the game with --link-code %s within 10 minutes.\n",
                code->c_str(), code->c_str());
    return 0;
}

int PrintKeptCopies(cloud::ServicesClient& client) {
    auto kept = client.Request({{"op", "kept-copies"}}, RequestDeadline());
    if (!kept) {
        log::Error("No list of kept copies: {}", kept.error());
        return 1;
    }
    const nlohmann::json list = kept->value("list", nlohmann::json::array());
    // A missing list becomes an empty array, and a value of another type is treated as empty too.
    if (!list.is_array() || list.empty()) std::printf("No kept copies.\n");
    for (const nlohmann::json& copy : list.is_array() ? list : nlohmann::json::array())
        std::printf("Kept copy %lld: saved at %lld, %lld bytes\n", (long long)copy.value("revision", int64_t(0)),
                    (long long)copy.value("savedAt", int64_t(0)), (long long)copy.value("length", int64_t(0)));
    return 0;
}

int RestoreCopy(cloud::ServicesClient& client, int64_t revision) {
    auto restored = client.Request({{"op", "restore"}, {"revision", revision}}, RequestDeadline());
    if (!restored) {
        log::Error("Kept copy {} not restored: {}", revision, restored.error());
        return 1;
    }
    // Prints two numbers: the revision asked for and the one the server reports for the restored
    // save.
    std::printf("Kept copy %lld is the current cloud save again (revision %lld); the next start loads it.\n",
                (long long)revision, (long long)restored->value("revision", int64_t(0)));
    return 0;
}

}  // namespace

bool WantsServicesCommand(const GameOptions& options) {
    // A revision of 0 or below means no restore was asked for.
    return options.linkDevice || options.listKeptCopies || options.restoreCopy > 0;
}

int RunServicesCommand(const GameOptions& options) {
    // Uses the same precedence as the calls below, so an error names the command that would have
    // run. With several given, only the first of link, list and restore runs.
    const char* flag = options.linkDevice ? "--link-device" : options.listKeptCopies ? "--kept-copies" : "--restore-copy";
    const int code = WithSignedInClient(options, flag, [&](cloud::ServicesClient& client) {
        if (options.linkDevice) return PrintLinkCode(client);
        if (options.listKeptCopies) return PrintKeptCopies(client);
        return RestoreCopy(client, options.restoreCopy);
    });
    // Pushes out the buffered text before the caller goes on with the exit code.
    std::fflush(stdout);
    return code;
}

}  // namespace hd::app

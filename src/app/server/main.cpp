// hollowdeep-server: the room server. Runs in the foreground until SIGINT or SIGTERM.
#include "app/server/room_server.h"
#include "app/server/services_server.h"
#include "platform/core/log.h"

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int) {
    g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs((hd::server::ServerUsage() + hd::server::ServicesUsage()).c_str(), stdout);
        return 0;
    }
    auto services = hd::server::TakeServicesArgs(args);
    if (!services) {
        std::fprintf(stderr, "hollowdeep-server: %s\n%s", services.error().c_str(), hd::server::ServerUsage().c_str());
        return 2;
    }
    auto settings = hd::server::ParseServerArgs(args);
    if (!settings) {
        std::fprintf(stderr, "hollowdeep-server: %s\n%s", settings.error().c_str(), hd::server::ServerUsage().c_str());
        return 2;
    }
    if (!settings->logFile.empty())
        if (auto opened = hd::log::OpenFile(settings->logFile); !opened) {
            std::fprintf(stderr, "hollowdeep-server: %s\n", opened.error().c_str());
            return 2;
        }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    hd::server::RoomServer server(*settings);
    if (auto started = server.Start(); !started) {
        hd::log::Error("hollowdeep-server: {}", started.error());
        return 1;
    }
    // The rooms run without the services when their store cannot open; saves stay on devices.
    std::unique_ptr<hd::server::ServicesServer> servicesServer;
    if (services->store != "off") {
        hd::server::FollowRoomAddress(*services, server.port(), settings->bindAddress);
        servicesServer = std::make_unique<hd::server::ServicesServer>(*services);
        if (auto opened = servicesServer->Start(); !opened) {
            hd::log::Error("Services not started: {}", opened.error());
            servicesServer.reset();
        }
    }
    server.Run(g_stop);
    servicesServer.reset();
    hd::log::Info("Stopped");
    return 0;
}

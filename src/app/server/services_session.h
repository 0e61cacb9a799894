#pragma once
// One connection to the game services.
#include "app/server/services_server.h"

#include <optional>

namespace hd::server {

struct ServicesServer::Session {
    struct Upload {
        int64_t base = 0;
        size_t length = 0;
        std::string sha256;
        bool replacedLostConflict = false;
        std::string data;
    };
    struct Download {
        std::string data;
        size_t sent = 0;
    };

    uint64_t id = 0;
    cloud::Socket socket;
    std::string address;
    cloud::MessageReader reader;
    std::string out;  ///< encoded, not yet sent
    cloud::Challenge challenge;
    cloud::Clock::time_point opened, lastHeard;
    std::optional<int64_t> account;
    bool busy = false;     ///< waiting for the store: requests wait too, so answers keep their order
    bool closing = false;  ///< closed once what is queued has gone out
    bool broken = false;   ///< the peer is gone: close at once
    int badMessages = 0;
    std::optional<Upload> upload;
    std::optional<Download> download;

    /// Requests are read one at a time, and not while a download or the store is under way.
    bool Reading() const { return !busy && !download && !closing; }

    /// Queues the download's next chunks while the unsent bytes stay under `budget`.
    void FillDownload(size_t budget) {
        while (download && out.size() < budget) {
            if (download->sent >= download->data.size()) {
                download.reset();
                return;
            }
            const size_t take = std::min(cloud::chunkBytes, download->data.size() - download->sent);
            out += cloud::EncodeMessage({{"op", "chunk"}, {"data", download->data.substr(download->sent, take)}});
            download->sent += take;
        }
    }
};

}  // namespace hd::server

#pragma once
// The game's side of the services connection. Blocking calls, each bounded by a deadline;
// the game runs them on a thread of their own.
#include "cloud/device_key.h"
#include "cloud/wire.h"

#include <optional>

namespace hd::cloud {

struct RemoteCopy {
    int64_t revision = 0;  ///< 0: the services hold no copy
    std::string data;
};

struct CommitAnswer {
    bool committed = false;
    int64_t revision = 0;
    /// When not committed: the services' current copy, newer than the base.
    RemoteCopy current;
};

class ServicesClient {
public:
    ServicesClient(std::string address, DeviceKey key) : address_(std::move(address)), key_(std::move(key)) {}

    /// Connects and answers the challenge; with `linkCode`, this device's key joins the code's
    /// account. The account number.
    Result<int64_t> SignIn(const std::string& linkCode, Deadline deadline);
    bool SignedIn() const { return socket_.open() && account_ != 0; }
    /// A code that links another device to this account.
    Result<std::string> LinkDevice(Deadline deadline);
    Result<RemoteCopy> Load(Deadline deadline);
    /// Commits `data` over revision `base`. `replacesLoser`: the copy it replaces lost to
    /// this one by the date rule (the services keep it apart).
    Result<CommitAnswer> Commit(const std::string& data, int64_t base, bool replacesLoser, Deadline deadline);
    /// Any other request answered by one message; a refusal is an error with its reason.
    Result<nlohmann::json> Request(const nlohmann::json& message, Deadline deadline);
    void Close() { socket_.Close(); account_ = 0; }

private:
    Result<nlohmann::json> Answer(Deadline deadline);
    Result<RemoteCopy> ReceiveCopy(const nlohmann::json& header, Deadline deadline);

    std::string address_;
    DeviceKey key_;
    Socket socket_;
    MessageReader reader_;
    int64_t account_ = 0;
};

}  // namespace hd::cloud

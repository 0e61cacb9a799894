/*
 * Speaks the sign-in and save protocol as JSON messages over one socket, one exchange at a time.
 * SignIn opens the connection that the other calls need, and replies come in through Answer, which
 * turns a lost connection or a refusal into an error. Saved data travels as a header with length
 * and hash, followed by chunks. ReceiveCopy puts such a copy together both for Load and for a
 * Commit that came too late. One deadline is handed down through all the steps of a call.
 */
#include "cloud/services_client.h"

#include <fmt/format.h>

namespace hd::cloud {

using nlohmann::json;

// A failed receive closes the connection and so clears the account as well. A refusal is a
// complete message, so the connection stays open and the caller may go on using it.
Result<json> ServicesClient::Answer(Deadline deadline) {
    auto message = ReceiveMessage(socket_, reader_, deadline);
    if (!message) {
        Close();
        return Error{message.error()};
    }
    if (message->value("op", "") == "refused") return Error{message->value("reason", std::string("refused"))};
    return message;
}

Result<int64_t> ServicesClient::SignIn(const std::string& linkCode, Deadline deadline) {
    Close();
    // A new reader, so that nothing read from the previous connection is taken for the start of
    // this one.
    reader_ = MessageReader();
    auto connected = Connect(address_, deadline);
    if (!connected) return Error{connected.error()};
    socket_ = std::move(*connected);
    auto challenge = Answer(deadline);
    if (!challenge) return Error{challenge.error()};
    if (challenge->value("op", "") != "challenge" || !(*challenge)["challenge"].is_string())
        return Error{"the services did not send a challenge"};
    auto signature = key_.Sign(SignInMessage((*challenge)["challenge"].get<std::string>()));
    if (!signature) return Error{signature.error()};
    json request{{"op", "sign-in"}, {"key", key_.PublicKey()}, {"signature", *signature}};
    if (!linkCode.empty()) request["linkCode"] = linkCode;
    if (auto sent = SendMessage(socket_, request, deadline); !sent) return Error{sent.error()};
    auto answer = Answer(deadline);
    if (!answer) {
        // Answer leaves the socket open on a refusal. Closing it here keeps Request from running
        // on a connection that never signed in.
        Close();
        return Error{answer.error()};
    }
    if (answer->value("op", "") != "signed-in") return Error{"unexpected answer to signing in"};
    // A missing account number reads as 0, which SignedIn() takes as not signed in.
    account_ = answer->value("account", int64_t(0));
    return account_;
}

Result<json> ServicesClient::Request(const json& message, Deadline deadline) {
    if (!socket_.open()) return Error{"not connected"};
    if (auto sent = SendMessage(socket_, message, deadline); !sent) {
        // Part of the message may have gone out already, so nothing more can follow it on this
        // connection.
        Close();
        return Error{sent.error()};
    }
    return Answer(deadline);
}

Result<std::string> ServicesClient::LinkDevice(Deadline deadline) {
    auto answer = Request({{"op", "link-device"}}, deadline);
    if (!answer) return Error{answer.error()};
    return answer->value("code", std::string());
}

Result<RemoteCopy> ServicesClient::ReceiveCopy(const json& header, Deadline deadline) {
    const int64_t length = header.value("length", int64_t(-1));
    // A missing length reads as -1 and fails here. The upper bound of 2^30 bytes limits what a
    // header can make the next lines reserve.
    if (length < 0 || length > (int64_t(1) << 30)) return Error{"a copy of no sensible length"};
    RemoteCopy copy{header.value("revision", int64_t(0)), {}};
    copy.data.reserve(size_t(length));
    // Counts bytes, not chunks. A header of length 0 is followed by no chunk at all, yet its hash
    // must still match that of empty text.
    while (copy.data.size() < size_t(length)) {
        auto chunk = Answer(deadline);
        if (!chunk) return Error{chunk.error()};
        if (chunk->value("op", "") != "chunk" || !(*chunk)["data"].is_string()) return Error{"a copy cut short"};
        copy.data += (*chunk)["data"].get<std::string>();
    }
    // Chunks may overshoot: a length of 10 met by two chunks of 6 bytes gives 12 and is turned
    // down.
    if (copy.data.size() != size_t(length) || Sha256Hex(copy.data) != header.value("sha256", std::string())) {
        Close();  // the stream is out of step now
        return Error{"the copy did not arrive whole"};
    }
    return copy;
}

Result<RemoteCopy> ServicesClient::Load(Deadline deadline) {
    auto header = Request({{"op", "load"}, {"name", saveName}}, deadline);
    if (!header) return Error{header.error()};
    if (header->value("op", "") != "copy") return Error{"unexpected answer to loading"};
    return ReceiveCopy(*header, deadline);
}

Result<CommitAnswer> ServicesClient::Commit(const std::string& data, int64_t base, bool replacesLoser, Deadline deadline) {
    if (!socket_.open()) return Error{"not connected"};
    // Length and hash go ahead of the data, in the same form that ReceiveCopy checks in the other
    // direction.
    const json header{{"op", "save"}, {"name", saveName}, {"base", base}, {"length", data.size()},
                      {"sha256", Sha256Hex(data)}, {"lostConflict", replacesLoser}};
    if (auto sent = SendMessage(socket_, header, deadline); !sent) return Error{sent.error()};
    // Data of two and a half times chunkBytes goes out as three messages, the last one half full,
    // since substr stops at the end. Empty data sends the header alone.
    for (size_t at = 0; at < data.size(); at += chunkBytes)
        if (auto sent = SendMessage(socket_, {{"op", "chunk"}, {"data", data.substr(at, chunkBytes)}}, deadline); !sent) {
            Close();
            return Error{sent.error()};
        }
    auto answer = Answer(deadline);
    if (!answer) return Error{answer.error()};
    const std::string op = answer->value("op", "");
    if (op == "saved") return CommitAnswer{true, answer->value("revision", int64_t(0)), {}};
    if (op != "stale") return Error{"unexpected answer to saving"};
    // The "stale" answer is itself the header of the services' current copy, and its chunks follow
    // without another request.
    auto current = ReceiveCopy(*answer, deadline);
    if (!current) return Error{current.error()};
    return CommitAnswer{false, current->revision, std::move(*current)};
}

}  // namespace hd::cloud

/*
 * Runs the game services over TCP: takes their options, opens the store and the listener, and
 * serves clients from one poll loop on its own thread. Loop reads messages and passes them to
 * Handle; a request that needs the store goes through Ask to the worker, whose completion queues a
 * closure in answers_ and wakes the loop to run it. Sessions are therefore touched only by the
 * loop while it runs and need no lock, while answers_ has one. Handlers append to a session's out
 * buffer, which Write drains, and a session marked closing is removed in the loop's housekeeping.
 */
#include "app/server/services_server.h"

#include "app/server/services_session.h"
#include "platform/core/log.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hd::server {

std::string ServicesSettings::DefaultServicesStore() {
    // The operator's data folder, never the working folder (a server started from a source
    // tree must not leave a database in it).
    std::string base;
    // A variable that is set but empty counts as not set, so the choice falls through to the next
    // one.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) base = state;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/state";
    else base = "/tmp";
    return "sqlite:" + base + "/hollowdeep/services.db";
}

std::string ServicesUsage() {
    return "game services (sign-in, cloud saves, achievements, leaderboards), TCP:\n"
           "  --services S        sqlite:PATH, postgresql://USER@HOST:PORT/DB or off (default " +
           ServicesSettings::DefaultServicesStore() +
           ")\n"
           "                      PostgreSQL's password comes from PGPASSWORD or a password file (PGPASSFILE), never the address\n"
           "  --services-port P   TCP port of the services (default: the room port + 1; 0 picks a free one)\n";
}

// Has to run after TakeServicesArgs, which records whether a port was given; a given one is kept.
// Room port 5055 leads to 5056. A room port of 0 is not known yet, and 65535 has no next port, so
// both give 0 and the system picks one.
void FollowRoomAddress(ServicesSettings& services, uint16_t roomPort, const std::string& bindAddress) {
    services.bindAddress = bindAddress;
    if (!services.portGiven) services.port = roomPort == 0 || roomPort == 65535 ? 0 : uint16_t(roomPort + 1);
}

// Removes its own two flags and leaves the others in args in their order. It has to run before
// ParseServerArgs, which refuses options it does not know. On an error args is unchanged, because
// it is assigned only at the end.
Result<ServicesSettings> TakeServicesArgs(std::vector<std::string>& args) {
    ServicesSettings settings;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag != "--services" && flag != "--services-port") {
            rest.push_back(flag);
            continue;
        }
        if (i + 1 >= args.size()) return Error{fmt::format("{} needs a value", flag)};
        const std::string& value = args[++i];
        if (flag == "--services") {
            if (value != "off" && !value.starts_with("sqlite:") && !value.starts_with("postgresql://") &&
                !value.starts_with("postgres://"))
                return Error{fmt::format("--services {}: expected sqlite:PATH, postgresql://... or off", value)};
            if (value == "sqlite:") return Error{"--services sqlite: needs a file path"};
            settings.store = value;
        } else {
            char* end = nullptr;
            // strtol stops at the first character it cannot use, so a non-zero *end means trailing
            // text. An empty value needs its own test, as it would otherwise pass for 0. Numbers
            // too big for long are clamped and then fail the range check.
            const long port = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end || port < 0 || port > 65535)
                return Error{fmt::format("--services-port {}: expected 0..65535", value)};
            settings.port = uint16_t(port);
            settings.portGiven = true;
        }
    }
    args = std::move(rest);
    return settings;
}

ServicesServer::ServicesServer(ServicesSettings settings) : settings_(std::move(settings)) {}

// Destroying a std::thread that is still joinable ends the program, so the loop has to be stopped
// and joined first.
ServicesServer::~ServicesServer() { Stop(); }

// Opens the store, then the port, and starts the thread last, because Loop uses the listener, the
// wake descriptor and the worker from its first pass. An error returns before any thread exists.
Result<void> ServicesServer::Start() {
    Result<std::unique_ptr<cloud::SqlConnection>> connection = Error{"no store"};
    if (settings_.store.starts_with("sqlite:")) {
        const std::string path = settings_.store.substr(7);
        // With an error code, create_directories does not throw. The code is not looked at;
        // opening the database right after reports its own error. A bare file name has no parent
        // folder, so nothing is created for it.
        std::error_code ec;
        if (auto folder = std::filesystem::path(path).parent_path(); !folder.empty())
            std::filesystem::create_directories(folder, ec);
        connection = cloud::OpenSqlite(path);
    } else {
        connection = cloud::OpenPostgres(settings_.store);
    }
    if (!connection) return Error{connection.error()};
    auto store = cloud::Store::Open(std::move(*connection));
    if (!store) return Error{store.error()};
    worker_ = std::make_unique<cloud::StoreWorker>(std::move(*store));

    addrinfo hints{};
    // Takes an IPv4 or IPv6 address, but only in numeric form: AI_NUMERICHOST rules out a name
    // lookup.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(settings_.bindAddress.c_str(), std::to_string(settings_.port).c_str(), &hints, &found); rc != 0)
        return Error{fmt::format("services address {}: {}", settings_.bindAddress, gai_strerror(rc))};
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);
    listener_ = cloud::Socket(::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const int yes = 1;
    ::setsockopt(listener_.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (!listener_.open() || ::bind(listener_.fd(), found->ai_addr, found->ai_addrlen) != 0 || ::listen(listener_.fd(), 128) != 0)
        return Error{fmt::format("services port {}: {}", settings_.port, std::strerror(errno))};
    // The port is read back from the socket because with port 0 the system chooses it during bind.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener_.fd(), reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // For PostgreSQL only the kind is logged, which keeps the user and host in its address out of
    // the log.
    const std::string kind = settings_.store.starts_with("sqlite:") ? settings_.store : "PostgreSQL";
    log::Info("Services on {}:{} (store {})", settings_.bindAddress, port_, kind);
    thread_ = std::thread([this] { Loop(); });
    return Ok();
}

// The order matters. Joining first leaves no other thread using sessions_. The worker goes before
// the wake descriptor is closed, since jobs it still finishes call Wake. Their answers are queued
// but no longer run. A second call finds nothing to join or close, so the destructor may follow an
// explicit Stop.
void ServicesServer::Stop() {
    if (thread_.joinable()) {
        stop_ = true;
        Wake();
        thread_.join();
    }
    sessions_.clear();
    worker_.reset();  // finishes what is queued
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
}

// Adds one to the eventfd's counter, which makes poll return. Several wakes before a read merge
// into one, which is enough because the loop takes all queued answers at once.
void ServicesServer::Wake() {
    const uint64_t one = 1;
    if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
}

// One pass waits for up to a second, runs finished answers, serves the sockets, accepts, and then
// does the housekeeping. The timeout makes deadlines get checked even when no client sends
// anything.
void ServicesServer::Loop() {
    while (!stop_) {
        // The listener and the wake descriptor take the first two places, so the session in ids[i]
        // has its events in fds[i + 2].
        std::vector<pollfd> fds{{listener_.fd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        std::vector<uint64_t> ids;
        for (auto& [id, session] : sessions_) {
            short events = 0;
            // A session that is not reading leaves its bytes in the kernel's buffer, and TCP then
            // slows the sender down.
            if (session->Reading()) events |= POLLIN;
            if (!session->out.empty()) events |= POLLOUT;
            fds.push_back({session->socket.fd(), events, 0});
            ids.push_back(id);
        }
        ::poll(fds.data(), fds.size(), 1000);
        // The counter is cleared before answers_ is taken. An answer pushed after the swap then
        // wakes the next poll; the other way round, its wake could be cleared unseen and the
        // answer would wait for the timeout.
        if (fds[1].revents) {
            uint64_t count = 0;
            (void)!::read(wakeFd_, &count, sizeof count);
        }
        std::vector<std::function<void()>> answers;
        {
            // Only the swap happens under the lock. The answers run outside it, so the worker can
            // queue more without waiting for them.
            std::lock_guard lock(answersMutex_);
            answers.swap(answers_);
        }
        for (auto& answer : answers) answer();
        for (size_t i = 0; i < ids.size(); ++i) {
            auto found = sessions_.find(ids[i]);
            if (found == sessions_.end()) continue;
            Session& session = *found->second;
            // poll reports POLLHUP and POLLERR even when no events were asked for; the recv in
            // Read then finds out that the connection has ended.
            if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) Read(session);
            if (!session.broken && (fds[i + 2].revents & POLLOUT)) Write(session);
        }
        if (fds[0].revents & POLLIN) Accept();
        // Housekeeping: deadlines, and sessions done with.
        const auto now = cloud::Clock::now();
        std::vector<uint64_t> gone;
        for (auto& [id, session] : sessions_) {
            // A busy session is spared, because its sign-in may be waiting for the store and not
            // for the client.
            if (!session->account && now - session->opened > std::chrono::seconds(settings_.signInSeconds) && !session->busy)
                session->closing = true;
            if (now - session->lastHeard > std::chrono::seconds(settings_.idleSeconds)) session->closing = true;
            // A closing session stays until its out buffer is empty, so that a last refusal still
            // reaches the client. A broken one cannot send any more and goes at once.
            if (session->closing && (session->out.empty() || session->broken)) gone.push_back(id);
        }
        // Dropped in a second loop, because erasing an entry during the walk above would
        // invalidate the iterator in use.
        for (uint64_t id : gone) Drop(id);
    }
}

// Takes waiting connections until accept4 returns none; the listener is non-blocking, so the last
// call does not hang.
void ServicesServer::Accept() {
    for (;;) {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        cloud::Socket socket(::accept4(listener_.fd(), reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket.open()) return;
        char host[NI_MAXHOST] = "";
        ::getnameinfo(reinterpret_cast<sockaddr*>(&from), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
        // Counts the open sessions with the same numeric address. With a limit of 8 per address,
        // the ninth connection is turned away, without any message to the client.
        int fromAddress = 0;
        for (auto& [id, session] : sessions_) fromAddress += session->address == host;
        if (int(sessions_.size()) >= settings_.maxConnections || fromAddress >= settings_.connectionsPerAddress) {
            log::Info("Services: refused a connection from {} (too many)", host);
            continue;
        }
        auto session = std::make_unique<Session>();
        session->id = nextSession_++;
        session->socket = std::move(socket);
        session->address = host;
        session->opened = session->lastHeard = cloud::Clock::now();
        // Every connection gets its own challenge as its first message, and HandleSignIn checks
        // the signature against it.
        Send(*session, {{"op", "challenge"}, {"challenge", session->challenge.Issue(session->opened)}});
        sessions_.emplace(session->id, std::move(session));
    }
}

// Makes one recv per pass, at most 64 KiB, so a client sending a lot cannot hold up the others,
// and then handles the messages that are complete.
void ServicesServer::Read(Session& session) {
    char buffer[64 * 1024];
    const ssize_t got = ::recv(session.socket.fd(), buffer, sizeof buffer, 0);
    // 0 means the client closed the connection. EAGAIN and EINTR only mean there is nothing to
    // read right now.
    if (got <= 0) {
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
        session.closing = session.broken = true;  // an upload under way is dropped with it
        return;
    }
    session.lastHeard = cloud::Clock::now();
    session.reader.Feed({buffer, size_t(got)});
    // Both conditions are tested again after each message, since Handle may have changed them.
    while (session.Reading() && !session.closing) {
        auto next = session.reader.Next();
        // A reader error closes the session at once, however few bad messages it has had.
        if (!next) {
            Bad(session, next.error());
            session.closing = true;
            return;
        }
        if (!*next) return;
        Handle(session, **next);
    }
}

void ServicesServer::Write(Session& session) {
    while (!session.out.empty()) {
        // Without MSG_NOSIGNAL, sending to a connection the client has closed raises SIGPIPE,
        // which by default ends the whole process.
        const ssize_t sent = ::send(session.socket.fd(), session.out.data(), session.out.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            if (sent < 0 && (errno == EAGAIN || errno == EINTR)) break;
            session.closing = session.broken = true;
            return;
        }
        session.out.erase(0, size_t(sent));
        // A download goes out a chunk at a time, never more than the budget ahead.
        session.FillDownload(settings_.outgoingBudgetBytes);
    }
    session.FillDownload(settings_.outgoingBudgetBytes);
}

void ServicesServer::Send(Session& session, const nlohmann::json& message) { session.out += cloud::EncodeMessage(message); }

// With close set, the message still goes out first, because the loop waits for an empty buffer
// before it drops the session.
void ServicesServer::Refuse(Session& session, const std::string& reason, bool close) {
    Send(session, {{"op", "refused"}, {"reason", reason}});
    if (close) session.closing = true;
}

// Sends nothing to the client. The count is never lowered here, so bad messages add up over the
// whole connection: with a limit of 3, the third one closes it however far apart they came.
void ServicesServer::Bad(Session& session, const std::string& why) {
    log::Info("Services: {} from {}", why, session.address);
    if (++session.badMessages >= settings_.badMessagesBeforeClose) session.closing = true;
}

// Also frees the account's upload slot if the client left in the middle of a save, so that it can
// start another.
void ServicesServer::Drop(uint64_t id) {
    auto found = sessions_.find(id);
    if (found == sessions_.end()) return;
    if (found->second->upload && found->second->account) uploading_.erase(*found->second->account);
    sessions_.erase(found);
}

// Runs work on the store and later answer on the loop's thread. The JSON is shared by both
// closures: work fills it before the outcome is returned, and answer reads it afterwards. Only the
// session's id is kept, since the session may be gone by then.
void ServicesServer::Ask(Session& session, std::function<nlohmann::json(cloud::Store&)> work,
                         std::function<void(Session&, bool, nlohmann::json&)> answer) {
    session.busy = true;
    const uint64_t id = session.id;
    auto result = std::make_shared<nlohmann::json>();
    worker_->Post([this, id, work = std::move(work), answer = std::move(answer), result](cloud::Store& store) {
        *result = work(store);
        // A job asks to be undone by returning an object with this key, as Undo builds it; other
        // results are kept.
        const bool undo = result->is_object() && result->contains("undo");
        return cloud::StoreWorker::Outcome{[this, id, answer, result](bool durable) {
                                               std::lock_guard lock(answersMutex_);
                                               answers_.push_back([this, id, answer, result, durable] {
                                                   auto found = sessions_.find(id);
                                                   // The client has left, so its answer is discarded,
                                                   // but the job is not taken back: a save whose last
                                                   // chunk arrived before the disconnect is still
                                                   // committed.
                                                   if (found == sessions_.end()) return;
                                                   found->second->busy = false;
                                                   answer(*found->second, durable, *result);
                                               });
                                               Wake();
                                           },
                                           undo};
    });
}

}  // namespace hd::server

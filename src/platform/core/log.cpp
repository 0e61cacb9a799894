/*
 * Sends each log line to stderr, the open file and the registered sinks, in that order. One shared
 * Logger holds this state, and its mutex keeps lines from different threads whole. Capture is
 * built on the sinks: its constructor registers one that appends to a shared State, and its
 * destructor removes it.
 */
#include "platform/core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

namespace hd::log {
namespace {

struct Logger {
    std::mutex mutex;
    std::ofstream file;
    bool toStderr = true;
    int nextId = 1;
    std::map<int, Sink> sinks;
};

Logger& Instance() {
    // Built on first use, so other static initialisers can already log.
    static Logger logger;
    return logger;
}

}  // namespace

Result<void> OpenFile(const std::filesystem::path& path) {
    Logger& logger = Instance();
    std::lock_guard lock(logger.mutex);
    logger.file.close();
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Cleared so an older failure is not reported as the cause; if opening leaves it 0, the
    // directory error in ec is used instead.
    errno = 0;
    logger.file.open(path, std::ios::app);
    if (logger.file.is_open()) return Ok();
    const int cause = errno != 0 ? errno : (ec ? ec.value() : 0);
    return hd::Error{fmt::format("cannot write the log file {}: {}", path.string(),
                             cause != 0 ? std::strerror(cause) : "the file cannot be opened")};
}

void CloseFile() {
    Logger& logger = Instance();
    std::lock_guard lock(logger.mutex);
    logger.file.close();
}

void SetStderr(bool enabled) {
    Logger& logger = Instance();
    std::lock_guard lock(logger.mutex);
    logger.toStderr = enabled;
}

void Write(Level level, std::string_view line) {
    Logger& logger = Instance();
    std::lock_guard lock(logger.mutex);
    const char* prefix = level == Level::Error ? "error: " : "";
    // The explicit length is needed because a string_view need not end in a null.
    if (logger.toStderr) std::fprintf(stderr, "%s%.*s\n", prefix, int(line.size()), line.data());
    if (logger.file.is_open()) {
        logger.file << prefix << line << '\n';
        // Flushed per line so that lines already written survive a crash of the process.
        logger.file.flush();
    }
    // Sinks run in id order with the mutex held, so a sink must not log or add or remove sinks:
    // std::mutex cannot be locked again by its owner.
    for (auto& [id, sink] : logger.sinks) sink(level, line);
}

int AddSink(Sink sink) {
    Logger& logger = Instance();
    std::lock_guard lock(logger.mutex);
    int id = logger.nextId++;
    logger.sinks.emplace(id, std::move(sink));
    return id;
}

void RemoveSink(int id) {
    Logger& logger = Instance();
    std::lock_guard lock(logger.mutex);
    logger.sinks.erase(id);
}

struct Capture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

Capture::Capture() : state_(std::make_shared<State>()) {
    // The sink shares ownership of State instead of pointing at this Capture.
    auto state = state_;
    id_ = AddSink([state](Level level, std::string_view line) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back((level == Level::Error ? "error: " : "") + std::string(line));
    });
}

// Waits for a Write in progress, so no line is recorded after this returns.
Capture::~Capture() { RemoveSink(id_); }

std::string Capture::Text() const {
    std::lock_guard lock(state_->mutex);
    std::string text;
    for (const auto& line : state_->lines) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

bool Capture::Contains(std::string_view needle) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& line : state_->lines)
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

void Capture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace hd::log

#pragma once
// The services' connection: TCP, each message a 4-byte big-endian length and a JSON object.
// Saved games travel as a header (length, SHA-256) and then 32 KiB chunks in order.
#include "platform/core/result.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hd::cloud {

inline constexpr size_t maxMessageBytes = 64 * 1024;
inline constexpr size_t chunkBytes = 32 * 1024;
/// The name of the one saved game the services keep.
inline constexpr std::string_view saveName = "GameState";

std::string EncodeMessage(const nlohmann::json& message);

/// Collects bytes and hands out whole messages.
class MessageReader {
public:
    void Feed(std::string_view bytes) { buffer_.append(bytes); }
    /// The next whole message; nothing while incomplete; an error for a message too long or
    /// not a JSON object (the connection should be closed then).
    Result<std::optional<nlohmann::json>> Next();

private:
    std::string buffer_;
};

/// Lower-case hex SHA-256.
std::string Sha256Hex(std::string_view data);

/// True for text made only of printable ASCII (the saved game's Base64 text).
bool IsPrintableAscii(std::string_view text);

/// A TCP connection closed with the object.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&& other) noexcept;
    ~Socket();
    int fd() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void Close();

private:
    int fd_ = -1;
};

using Deadline = std::chrono::steady_clock::time_point;

/// Connects to "HOST:PORT" before `deadline`.
Result<Socket> Connect(const std::string& address, Deadline deadline);
/// Sends a whole message before `deadline`.
Result<void> SendMessage(Socket& socket, const nlohmann::json& message, Deadline deadline);
/// Waits for the next message before `deadline`.
Result<nlohmann::json> ReceiveMessage(Socket& socket, MessageReader& reader, Deadline deadline);

/// Splits "HOST:PORT"; the port must be 1..65535.
Result<std::pair<std::string, uint16_t>> SplitAddress(const std::string& address);

}  // namespace hd::cloud

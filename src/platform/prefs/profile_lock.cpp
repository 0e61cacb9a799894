/*
 * Takes an exclusive, non-blocking flock on a file in the profile folder and ties it to one
 * move-only object, whose destructor closes the descriptor. With that object held, the folder can
 * be cleared of leftovers from interrupted writes; the cleanup itself does not check for the lock.
 */
#include "platform/prefs/profile_lock.h"

#include "platform/core/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace hd {
namespace {

// Only digits may follow the last ".tmp-", and something must precede it: "prefs.json.tmp-412"
// passes, while ".tmp-412" and "prefs.json.tmp-" do not.
bool IsTempName(const std::string& name) {
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0 || at + 5 == name.size()) return false;
    return name.find_first_not_of("0123456789", at + 5) == std::string::npos;
}

}  // namespace

Result<ProfileLock> ProfileLock::Take(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Error{fmt::format("cannot open {}: {}", file.string(), std::strerror(errno))};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        const int cause = errno;
        ::close(fd);
        if (cause == EWOULDBLOCK) return Error{fmt::format("the profile {} is in use by another game", folder.string())};
        return Error{fmt::format("cannot lock {}: {}", file.string(), std::strerror(cause))};
    }
    return ProfileLock(fd);
}

// The source is left at -1, so its destructor closes nothing and the descriptor keeps one owner.
ProfileLock::ProfileLock(ProfileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ProfileLock::~ProfileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

int RemoveStaleTempFiles(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be opened gives an empty range, so the result is 0.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || !IsTempName(entry.path().filename().string())) continue;
        if (std::filesystem::remove(entry.path(), ec)) {
            log::Info("Removed {}, left by an interrupted save", entry.path().string());
            ++removed;
        }
    }
    return removed;
}

}  // namespace hd

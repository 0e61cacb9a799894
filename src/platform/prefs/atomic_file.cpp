/*
 * Replaces a file in one step: the bytes go to a temp file in the same folder, are synced to disk,
 * and only then renamed over the target. Until the rename, a failure leaves the old file as it was
 * and the temp file is removed. System call failures are reported through errno, so the order of
 * calls around each error matters. A separate helper finds an unused file name by counting
 * upwards.
 */
#include "platform/prefs/atomic_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hd {
namespace {

// Reads errno, so call it before anything else can change that value.
Result<void> Fail(const std::filesystem::path& path, std::string_view what) {
    return Error{fmt::format("{}: {}: {}", path.string(), what, std::strerror(errno))};
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take only part of the data: if it accepts 4 of 10 bytes, the loop goes on with
        // the other 6.
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace

Result<void> WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
    std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return Error{fmt::format("{}: cannot create folder: {}", folder.string(), ec.message())};

    // The temp file sits beside the target because a rename cannot cross file systems. The process
    // id keeps two running processes from sharing one temp file.
    std::filesystem::path temp = path;
    temp += fmt::format(".tmp-{}", ::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return Fail(temp, "cannot create");
    // A temp file left by an earlier run keeps its old bits; set them before any byte is written.
    bool written = ::fchmod(fd, mode_t(mode)) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close may overwrite errno, and the message needs the cause of the failed write.
    int savedErrno = errno;
    ::close(fd);
    if (!written) {
        errno = savedErrno;
        auto result = Fail(temp, "cannot write");
        std::filesystem::remove(temp, ec);
        return result;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        auto result = Fail(path, "cannot replace");
        std::filesystem::remove(temp, ec);
        return result;
    }
    // Syncing the folder makes the rename itself durable. An error from here on is returned with
    // the new content already in place.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return Fail(folder, "cannot open folder to sync");
    bool synced = ::fsync(dir) == 0;
    ::close(dir);
    if (!synced) return Fail(folder, "cannot sync folder");
    return Ok();
}

std::filesystem::path FreePath(const std::filesystem::path& base) {
    std::filesystem::path candidate = base;
    // If "a" and "a-2" exist, the result is "a-3". The name is only checked, not reserved.
    for (int n = 2; std::filesystem::exists(candidate); ++n)
        candidate = std::filesystem::path(base.string() + fmt::format("-{}", n));
    return candidate;
}

}  // namespace hd

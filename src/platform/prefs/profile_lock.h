#pragma once
// One game per profile: an advisory lock on a file in the profile folder, held for the whole
// run. The kernel drops it when the process ends in any way, so a killed game never leaves
// its profile locked.
#include "platform/core/result.h"

#include <filesystem>

namespace hd {

class ProfileLock {
public:
    /// Locks `<folder>/lock` (creating it). Fails when another process holds the lock, saying so.
    static Result<ProfileLock> Take(const std::filesystem::path& folder);

    ProfileLock(ProfileLock&& other) noexcept;
    ProfileLock& operator=(ProfileLock&& other) noexcept;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    ~ProfileLock();

private:
    explicit ProfileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

/// Removes the temporary files that interrupted atomic writes leave in `folder`
/// ("<name>.tmp-<process id>"). Only safe while holding the folder's ProfileLock: then no
/// other writer exists, and every such file is stale. Returns how many were removed.
int RemoveStaleTempFiles(const std::filesystem::path& folder);

}  // namespace hd

#pragma once

#include <filesystem>
#include <optional>

#include "base/result.h"
#include "base/unique_fd.h"

namespace tarvintel_core {

// One running program per data folder: an exclusive flock on the data
// folder itself, held for as long as this object lives (the kernel drops it
// when the process ends, however it ends). Two instances on one folder would
// each save over the other's records. The folder is locked rather than a
// file in it, so nothing that stands at a name inside it (a folder, a
// dangling link, a file deleted and made anew) lets a second instance in,
// and a read-only folder is locked as well as any other.
class InstanceLock {
public:
    // The lock, none when another process holds it, or an error when no lock
    // can be taken at all (the folder cannot be created or opened, or the
    // file system refuses locks). Creates the data folder when missing.
    static Result<std::optional<InstanceLock>> acquire(const std::filesystem::path& data_dir);

    InstanceLock(InstanceLock&&) noexcept = default;
    InstanceLock& operator=(InstanceLock&&) noexcept = default;

private:
    explicit InstanceLock(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

}  // namespace tarvintel_core

#pragma once

#include <filesystem>
#include <optional>

#include "base/result.h"
#include "base/unique_fd.h"

namespace tarvintel_core {

// One running program per data folder: an exclusive flock on
// "<data folder>/instance.lock", held for as long as this object lives (the
// kernel drops it when the process ends, however it ends). Two instances on
// one folder would each save over the other's records.
class InstanceLock {
public:
    // The lock, none when another process holds it, or an error when the
    // lock file cannot be created. Creates the data folder when missing.
    static Result<std::optional<InstanceLock>> acquire(const std::filesystem::path& data_dir);

    InstanceLock(InstanceLock&&) noexcept = default;
    InstanceLock& operator=(InstanceLock&&) noexcept = default;

private:
    explicit InstanceLock(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

}  // namespace tarvintel_core

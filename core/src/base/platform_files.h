#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

// File-system calls that need more control than std::filesystem offers.
namespace tarvintel_core::platform {

// Creates `path` and writes `bytes` into it, never replacing anything: false
// (nothing written) when something already exists there. A failed write
// removes the partial file.
Result<bool> write_new_file(const std::filesystem::path& path, std::string_view bytes);

Result<std::string> read_file_bytes(const std::filesystem::path& path);

// A folder only this user can enter (mode 0700), made by mkdtemp in the
// system's temporary folder and removed with its content on destruction.
class PrivateTempDir {
public:
    static Result<PrivateTempDir> create(const std::string& prefix);

    PrivateTempDir(PrivateTempDir&& other) noexcept;
    PrivateTempDir& operator=(PrivateTempDir&& other) noexcept;
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;
    ~PrivateTempDir();

    const std::filesystem::path& path() const { return path_; }

private:
    explicit PrivateTempDir(std::filesystem::path path) : path_(std::move(path)) {}
    void remove();

    std::filesystem::path path_;
};

}  // namespace tarvintel_core::platform

#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tarvintel_test {

// A fresh folder under the system temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Changes the current folder for one scope.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& dir);
    ~ScopedCwd();

private:
    std::filesystem::path old_;
};

// A private APPDATA and HOME for tests that touch the data folder.
class PrivateHome {
public:
    PrivateHome();
    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path data_dir() const { return dir_.path() / "appdata" / "Tarvintel"; }

private:
    TempDir dir_;
    ScopedEnv appdata_;
    ScopedEnv home_;
    ScopedEnv userprofile_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tarvintel_test

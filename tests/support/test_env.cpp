/*
 * Scoped test fixtures. Each constructor changes the process (a temporary folder, an environment
 * variable, the working folder) and its destructor undoes the change. PrivateHome stacks these
 * into a throwaway APPDATA and HOME with USERPROFILE unset.
 */
#include "test_env.h"

#include "process/locations.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarvintel_test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the path it
    // created.
    std::string pattern = (fs::temp_directory_path() / "tarvintel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // Only a variable that was set is remembered, so one that was unset is unset again at the end.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) ::setenv(name_.c_str(), value->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

ScopedCwd::ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
ScopedCwd::~ScopedCwd() {
    std::error_code ec;
    // A failure to go back is ignored rather than thrown from the destructor.
    fs::current_path(old_, ec);
}

PrivateHome::PrivateHome()
    : appdata_("APPDATA", (dir_.path() / "appdata").string()),
      home_("HOME", (dir_.path() / "home").string()),
      userprofile_("USERPROFILE", std::nullopt) {
    // Only the home folder is created here; the appdata folder does not exist until something
    // makes it.
    fs::create_directories(dir_.path() / "home");
    tarvintel_core::set_build_tool_dir_for_testing(std::nullopt);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    // Missing parent folders are made first, and an existing file is truncated.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace tarvintel_test

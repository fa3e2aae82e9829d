#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "process/locations.h"
#include "test_env.h"

namespace terminal_test {

namespace fs = std::filesystem;

// A private home and data folder, /bin/sh as the local shell and no adb to
// be found, so nothing but the shells a test names is ever started.
class TerminalEnv {
public:
    TerminalEnv() { tarvintel_core::set_build_tool_dir_for_testing(std::nullopt); }

    const fs::path& root() const { return home_.root(); }

    // An executable script used as the local shell from now on.
    void use_shell_script(const std::string& body) {
        const fs::path path = home_.root() / ("shell_" + std::to_string(++scripts_) + ".sh");
        tarvintel_test::write_file(path, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
        shell_.emplace("SHELL", path.string());
    }

    // A shell that only appends what it is sent to capture_path().
    void use_recorder_shell() { use_shell_script("exec cat > '" + capture_path().string() + "'"); }
    fs::path capture_path() const { return home_.root() / "capture.bin"; }
    std::string captured() const {
        std::ifstream in(capture_path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void use_adb(const std::string& path) { adb_.emplace("TARVINTEL_ADB", path); }

private:
    tarvintel_test::PrivateHome home_;
    std::optional<tarvintel_test::ScopedEnv> shell_{std::in_place, "SHELL", "/bin/sh"};
    // A variable naming no file makes the lookup search (and miss) afresh.
    std::optional<tarvintel_test::ScopedEnv> adb_{std::in_place, "TARVINTEL_ADB", (home_.root() / "no-adb").string()};
    int scripts_ = 0;
};

// Processes events until `done` holds or `limit_ms` pass.
inline bool wait_until(const std::function<bool()>& done, int limit_ms = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace terminal_test

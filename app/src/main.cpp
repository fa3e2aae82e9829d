#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "application_start.h"
#include "process/child_registry.h"
#include "process/instance_lock.h"
#include "process/locations.h"
#include "shell/main_window.h"
#include "shell/qt_translations.h"
#include "shell/signal_quit.h"
#include "shell/startup.h"

namespace {

// Held until the program ends; nothing in the data folder is read before it.
// Without the lock the program does not run: a second instance on the folder
// would save over this one's records.
tarvintel_core::InstanceLock lock_data_dir() {
    const auto data_dir = tarvintel_core::data_dir();
    auto lock = tarvintel_core::InstanceLock::acquire(data_dir);
    if (!lock) {
        std::fprintf(stderr, "无法锁定数据文件夹 %s：%s。为免两个实例互相覆盖数据，本次启动退出。\n", data_dir.c_str(),
                     lock.error().fmt().c_str());
        std::exit(1);
    }
    if (!*lock) {
        std::fprintf(stderr, "OstrelinADB助手 已在运行（数据文件夹 %s），本次启动退出。\n", data_dir.c_str());
        std::exit(0);
    }
    return std::move(**lock);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const auto instance = lock_data_dir();
    auto app = tarvintel_app::create_application(argc, argv);
    tarvintel_ui::shell::install_qt_translations(*app);
    // SIGTERM, SIGHUP and SIGINT quit as the window's close does, also while
    // the window's pages end what they started; an end that skips the
    // destructors (the display gone) still ends every child.
    const tarvintel_ui::shell::SignalQuit signal_quit;
    tarvintel_core::end_tracked_children_at_exit();
    auto window = tarvintel_ui::shell::open_main_window();
    if (!window) {
        std::fputs("Failed to open window\n", stderr);
        return 1;
    }
    return QApplication::exec();
}

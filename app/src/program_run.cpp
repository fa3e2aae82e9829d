#include "program_run.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "application_start.h"
#include "process/child_registry.h"
#include "shell/main_window.h"
#include "shell/qt_translations.h"
#include "shell/signal_quit.h"
#include "shell/startup.h"
#include "state/store_writers.h"

namespace tarvintel_app {

int run_window(int& argc, char** argv) {
    auto app = create_application(argc, argv);
    tarvintel_ui::shell::install_qt_translations(*app);
    // Also while the window's pages end what they started.
    const tarvintel_ui::shell::SignalQuit signal_quit;
    auto window = tarvintel_ui::shell::open_main_window();
    if (!window) {
        std::fputs("Failed to open window\n", stderr);
        return 1;
    }
    // An end that skips the destructors (Qt's X11 plugin exits when the
    // display has gone) still ends every child. Set last, so that it runs
    // before the static objects made until now are destroyed.
    tarvintel_core::end_tracked_children_at_exit();
    return QApplication::exec();
}

void end_program(int status) {
    tarvintel_ui::wait_for_store_writes();
    tarvintel_core::end_tracked_children();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace tarvintel_app

#include <QApplication>

#include <csignal>
#include <cstdio>

#include "application_start.h"
#include "shell/main_window.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    auto app = tarvintel_app::create_application(argc, argv);
    auto window = tarvintel_ui::shell::open_main_window();
    if (!window) {
        std::fputs("Failed to open window\n", stderr);
        return 1;
    }
    return QApplication::exec();
}

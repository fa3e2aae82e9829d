// The program's window as main() opens it, left idle on one page with the
// device the start-up refresh selected: prints the CPU of the program and of
// the children it ended (adb runs) over DURATION seconds, in percent of one
// core. Arguments: the page ("devices" or "perf") and the seconds (30).
#include <QApplication>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/app_shell.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "state/app_state.h"

namespace {

double cpu_seconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double cpu_now() { return cpu_seconds(RUSAGE_SELF) + cpu_seconds(RUSAGE_CHILDREN); }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string page = argc > 1 ? argv[1] : "devices";
    const int duration_s = argc > 2 ? std::atoi(argv[2]) : 30;
    auto window = tarvintel_ui::shell::open_main_window();
    if (!window) return 1;
    tarvintel_ui::shell::AppShell& shell = window->shell();
    tarvintel_ui::AppState& state = shell.state();

    double start_cpu = 0;
    QTimer wait_for_device;
    QObject::connect(&wait_for_device, &QTimer::timeout, &app, [&] {
        if (!state.active_serial || !state.is_online(*state.active_serial)) return;
        wait_for_device.stop();
        if (page == "perf") shell.set_route(tarvintel_ui::shell::Route::Perf);
        // The selection's own collection settles first; then the idle time counts.
        QTimer::singleShot(3000, &app, [&] {
            start_cpu = cpu_now();
            std::printf("measuring %s page, device %s\n", page.c_str(), state.active_serial->c_str());
            std::fflush(stdout);
            QTimer::singleShot(duration_s * 1000, &app, [&] {
                const double used = cpu_now() - start_cpu;
                std::printf("%.3f\n", used / duration_s * 100);
                std::fflush(stdout);
                QApplication::quit();
            });
        });
    });
    wait_for_device.start(100);
    QTimer::singleShot(60000, &app, [&] {
        if (start_cpu == 0) {
            std::fputs("no device came online\n", stderr);
            QApplication::exit(1);
        }
    });
    return QApplication::exec();
}

// The program's window as main() opens it, left idle on one page with the
// device the start-up refresh selected: prints the CPU of the program and of
// the children it ended (adb runs) over DURATION seconds, in percent of one
// core, each and (last line) together. Arguments: the page ("devices" or
// "perf") and the seconds (30).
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
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Cpu {
    double self = 0;
    double children = 0;
};

Cpu cpu_now() { return {cpu_seconds(RUSAGE_SELF), cpu_seconds(RUSAGE_CHILDREN)}; }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string page = argc > 1 ? argv[1] : "devices";
    const int duration_s = argc > 2 ? std::atoi(argv[2]) : 30;
    auto window = tarvintel_ui::shell::open_main_window();
    if (!window) return 1;
    tarvintel_ui::shell::AppShell& shell = window->shell();
    tarvintel_ui::AppState& state = shell.state();

    Cpu start_cpu;
    bool measuring = false;
    QTimer wait_for_device;
    QObject::connect(&wait_for_device, &QTimer::timeout, &app, [&] {
        if (!state.active_serial || !state.is_online(*state.active_serial)) return;
        wait_for_device.stop();
        if (page == "perf") shell.set_route(tarvintel_ui::shell::Route::Perf);
        // The selection's own collection settles first; then the idle time counts.
        QTimer::singleShot(3000, &app, [&] {
            start_cpu = cpu_now();
            measuring = true;
            std::printf("measuring %s page, device %s\n", page.c_str(), state.active_serial->c_str());
            std::fflush(stdout);
            QTimer::singleShot(duration_s * 1000, &app, [&] {
                const Cpu end = cpu_now();
                const double self = (end.self - start_cpu.self) / duration_s * 100;
                const double children = (end.children - start_cpu.children) / duration_s * 100;
                std::printf("program %.2f %%, its adb runs %.2f %%\n%.3f\n", self, children, self + children);
                std::fflush(stdout);
                QApplication::quit();
            });
        });
    });
    wait_for_device.start(100);
    QTimer::singleShot(60000, &app, [&] {
        if (!measuring) {
            std::fputs("no device came online\n", stderr);
            QApplication::exit(1);
        }
    });
    return QApplication::exec();
}

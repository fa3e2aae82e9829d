// Starts the program's window as main() does and prints the wall-clock time of
// the main window's first painted frame, then exits.
#include <QApplication>

#include "first_frame_probe.h"
#include "shell/main_window.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tarvintel_bench::FirstFrameProbe probe;
    app.installEventFilter(&probe);
    auto window = tarvintel_ui::shell::open_main_window();
    if (!window) return 1;
    return QApplication::exec();
}

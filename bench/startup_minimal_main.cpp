// The reference of the start-up benchmark: a bare QApplication with an empty
// QMainWindow of the program's window size, timed like the program.
#include <QApplication>
#include <QMainWindow>

#include "first_frame_probe.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tarvintel_bench::FirstFrameProbe probe;
    app.installEventFilter(&probe);
    QMainWindow window;
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}

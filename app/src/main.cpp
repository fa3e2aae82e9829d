#include <QApplication>

#include <csignal>

#include "shell/main_window.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    tarvintel_ui::shell::MainWindow window;
    window.show();
    return QApplication::exec();
}

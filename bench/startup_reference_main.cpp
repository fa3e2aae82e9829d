// The references of the start-up benchmark: a bare QApplication with the
// program's application font and a QMainWindow of the program's window size
// showing a QLabel of Chinese text at the program's body size, or (with the
// argument "empty") nothing. Timed like the program, through the first-frame
// shim.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstring>

#include "theme/app_font.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tarvintel_ui::theme::apply_app_font();
    QMainWindow window;
    window.resize(1280, 800);
    if (argc < 2 || std::strcmp(argv[1], "empty") != 0) {
        auto* label = new QLabel(QStringLiteral("设备 文件 终端"), &window);
        QFont font = label->font();
        font.setPixelSize(14);
        label->setFont(font);
        window.setCentralWidget(label);
    }
    window.show();
    return QApplication::exec();
}

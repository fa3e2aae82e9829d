#include "shell/main_window.h"

#include <QLabel>

namespace tarvintel_ui::shell {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromUtf8(kProductName) + QStringLiteral(" V") + QString::fromUtf8(kProductVersion));
    resize(1280, 800);
    setMinimumSize(1100, 720);
    auto* label = new QLabel(windowTitle(), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
}

}  // namespace tarvintel_ui::shell

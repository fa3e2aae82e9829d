/*
 * Creates the frameless top-level window, with a minimum size based on the primary screen's
 * available area. The shell fills the window, and a toast host and an edge resizer are attached to
 * it.
 */
#include "shell/main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "components/toast_host.h"
#include "shell/app_shell.h"
#include "shell/edge_resizer.h"
#include "shell/window_bounds.h"

namespace tarvintel_ui::shell {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    std::optional<QSize> available;
    // With no primary screen, available stays empty and is passed on that way.
    if (QScreen* screen = QGuiApplication::primaryScreen()) available = screen->availableGeometry().size();
    setMinimumSize(minimum_window_size(available));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    shell_ = new AppShell(this);
    layout->addWidget(shell_);
    toasts_ = new components::ToastHost(this);
    // The resizer is not stored; the window, as its parent, owns and deletes it.
    new EdgeResizer(this);
}

}  // namespace tarvintel_ui::shell

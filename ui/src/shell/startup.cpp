#include "shell/startup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "shell/main_window.h"
#include "shell/window_bounds.h"
#include "store/settings.h"
#include "theme/theme.h"

namespace tarvintel_ui::shell {

std::unique_ptr<MainWindow> open_main_window() {
    const tarvintel_core::Settings settings = tarvintel_core::Settings::load();
    theme::apply_theme(settings.theme, settings.skin, settings.accent);

    std::optional<QRect> display;
    if (QScreen* screen = QGuiApplication::primaryScreen()) display = screen->geometry();

    auto window = std::make_unique<MainWindow>();
    window->setWindowTitle(QString::fromStdString(tarvintel_core::app_window_title(settings)));
    window->setGeometry(centred_window_bounds(display));
    window->show();
    if (window->windowHandle() == nullptr || !window->isVisible()) return nullptr;
    return window;
}

}  // namespace tarvintel_ui::shell

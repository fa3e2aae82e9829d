#include "shell/startup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "components/toast_host.h"
#include "shell/main_window.h"
#include "shell/window_bounds.h"
#include "store/settings.h"
#include "theme/app_font.h"
#include "theme/theme.h"

namespace tarvintel_ui::shell {

std::unique_ptr<MainWindow> open_main_window() {
    std::optional<std::string> set_aside;
    const tarvintel_core::Settings settings = tarvintel_core::Settings::load(&set_aside);
    theme::apply_app_font();
    theme::apply_theme(settings.theme, settings.skin, settings.accent);

    std::optional<QRect> display;
    if (QScreen* screen = QGuiApplication::primaryScreen()) display = screen->geometry();

    auto window = std::make_unique<MainWindow>();
    window->setWindowTitle(QString::fromStdString(tarvintel_core::app_window_title(settings)));
    window->setGeometry(centred_window_bounds(display));
    window->show();
    if (window->windowHandle() == nullptr || !window->isVisible()) return nullptr;
    if (set_aside) {
        components::toast_when_up(window.get(), components::ToastKind::Info, QString::fromStdString(*set_aside));
    }
    return window;
}

}  // namespace tarvintel_ui::shell

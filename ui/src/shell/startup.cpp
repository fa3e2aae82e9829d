#include "shell/startup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>
#include <QWindow>

#include <cstddef>

#include "components/toast_host.h"
#include "shell/main_window.h"
#include "shell/startup_memory.h"
#include "shell/window_bounds.h"
#include "store/settings.h"
#include "theme/app_font.h"
#include "theme/theme.h"

namespace tarvintel_ui::shell {

namespace {

// Qt's raster engine hands an antialiased fill of more than about a hundred
// spans (a card's rounded background, a shadow, the logo) to the global
// thread pool, which grows to a thread per core. The window's fills are
// small: waking other threads for them costs more CPU than the fills take,
// and the first frame would start a thread per core. One helper thread is
// left for them; the program's own jobs run on a pool of their own.
void limit_paint_threads() { QThreadPool::globalInstance()->setMaxThreadCount(1); }

// About what the window's construction and first frame take of the heap.
constexpr std::size_t kFirstFrameHeap = 3 << 20;

}  // namespace

std::unique_ptr<MainWindow> open_main_window() {
    limit_paint_threads();
    connect_accessibility_early();
    prefault_heap(kFirstFrameHeap);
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
    prefault_backing_store(*window);
    if (set_aside) {
        components::toast_when_up(window.get(), components::ToastKind::Info, QString::fromStdString(*set_aside));
    }
    return window;
}

}  // namespace tarvintel_ui::shell

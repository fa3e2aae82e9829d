// Clears the logs from the log page and ends at once, as a user does who
// confirms "清空日志" and closes the window: the window goes, then main
// returns. The data folder is the one of the environment (APPDATA).
// Exits 0 once it has pressed "确定"; 2 when a control is missing.
#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <memory>

#include "components/toast_host.h"
#include "dialogs/common/dialog_stack.h"
#include "pages/log/log_page.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto window = std::make_unique<QWidget>();
    window->resize(800, 600);
    window->show();
    new tarvintel_ui::components::ToastHost(window.get());
    // Not reloaded: a page listing thousands of files would take longer to
    // close than the clearing takes.
    auto* page = new tarvintel_ui::pages::log::LogPage(window.get());

    auto* clear = page->findChild<QPushButton*>(QStringLiteral("log-clear"));
    if (clear == nullptr) return 2;
    clear->click();
    QDialog* dialog = tarvintel_ui::dialogs::top_dialog(window.get());
    auto* ok = dialog != nullptr ? dialog->findChild<QPushButton*>(QStringLiteral("dialog-ok")) : nullptr;
    if (ok == nullptr) return 2;
    ok->click();

    window.reset();
    return 0;
}

/*
 * Keeps the dialogs of a main window in a stack by parenting each one to the host window and
 * stamping it with a rising order number. open_dialogs collects the visible stamped direct
 * children and sorts them by that number, so the last one in the list is the dialog opened last.
 */
#include "dialogs/common/dialog_stack.h"

#include <QDialog>
#include <QVariant>

#include <algorithm>

#include "dialogs/common/screen_fit.h"

namespace tarvintel_ui::dialogs {
namespace {

// Stamped on every dialog pushed, in opening order.
constexpr const char* kStackOrder = "dialogStackOrder";

bool is_stacked(const QWidget* widget) { return widget != nullptr && widget->property(kStackOrder).isValid(); }

qulonglong next_order() {
    // A single counter shared by all windows; the numbers only need to rise within one host.
    static qulonglong counter = 0;
    return ++counter;
}

}  // namespace

QWidget* dialog_host(QWidget* from) {
    QWidget* window = from != nullptr ? from->window() : nullptr;
    while (is_stacked(window) && window->parentWidget() != nullptr) window = window->parentWidget()->window();
    return window;
}

void push_dialog(QWidget* from, QDialog* dialog) {
    QWidget* host = dialog_host(from);
    // setParent resets window flags, so Qt::Dialog is passed again to keep the dialog a separate
    // window instead of a child drawn inside the host.
    dialog->setParent(host, dialog->windowFlags() | Qt::Dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setProperty(kStackOrder, next_order());
    keep_in_screen(dialog, host);
    // open() shows the dialog window-modal and returns at once, without a nested event loop.
    dialog->open();
}

std::vector<QDialog*> open_dialogs(QWidget* from) {
    QWidget* host = dialog_host(from);
    std::vector<QDialog*> result;
    if (host == nullptr) return result;
    for (QDialog* dialog : host->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        // Hidden dialogs are skipped, because a closed dialog stays a child until its deferred
        // deletion runs.
        if (is_stacked(dialog) && dialog->isVisible()) result.push_back(dialog);
    }
    std::sort(result.begin(), result.end(), [](const QDialog* a, const QDialog* b) {
        return a->property(kStackOrder).toULongLong() < b->property(kStackOrder).toULongLong();
    });
    return result;
}

QDialog* top_dialog(QWidget* from) {
    const std::vector<QDialog*> dialogs = open_dialogs(from);
    return dialogs.empty() ? nullptr : dialogs.back();
}

void close_top_dialog(QWidget* from) {
    if (QDialog* top = top_dialog(from)) top->close();
}

void close_dialog_of(QWidget* inside) {
    QWidget* window = inside != nullptr ? inside->window() : nullptr;
    // Only a stamped dialog is closed, so a body that sits directly in the main window never
    // closes the main window.
    if (is_stacked(window)) window->close();
}

}  // namespace tarvintel_ui::dialogs

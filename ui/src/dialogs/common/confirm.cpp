/*
 * Turns open_message_dialog into a confirm or cancel question with fixed button texts and a danger
 * or primary style.
 */
#include "dialogs/common/confirm.h"

#include <QPointer>
#include <QWidget>

#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/message_dialog.h"

namespace tarvintel_ui::dialogs {

QDialog* confirm(QWidget* from, const QString& title, const QString& message, bool danger, ConfirmAction on_confirm) {
    const MessageDialogContent content{title, message, QStringLiteral("确定"), QStringLiteral("取消"),
                                       danger ? ButtonStyle::Danger : ButtonStyle::Primary};
    // The host is held as a QPointer, so a press after the window is destroyed skips on_confirm;
    // an empty on_confirm is skipped too.
    QPointer<QWidget> window = dialog_host(from);
    return open_message_dialog(from, content, [window, on_confirm = std::move(on_confirm)] {
        if (on_confirm && window) on_confirm(window);
    });
}

}  // namespace tarvintel_ui::dialogs

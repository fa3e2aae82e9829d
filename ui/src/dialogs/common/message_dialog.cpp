/*
 * Builds and opens a confirmation dialog: a wrapping, selectable message over a right-aligned
 * cancel/OK row. The OK button is styled by its variant property and bound to a one-shot callback.
 * Enter routing is installed once both buttons exist, then the dialog is sized to its content and
 * pushed onto the dialog stack of the caller's window.
 */
#include "dialogs/common/message_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/text_label.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/enter_key.h"

namespace tarvintel_ui::dialogs {
namespace {

QPushButton* footer_button(const QString& id, const QString& label) {
    auto* button = new QPushButton(label);
    button->setObjectName(id);
    return button;
}

// Only Danger maps to "danger"; every other style, Primary included, becomes "primary".
const char* variant_name(ButtonStyle style) { return style == ButtonStyle::Danger ? "danger" : "primary"; }

}  // namespace

QDialog* open_message_dialog(QWidget* from, const MessageDialogContent& content, std::function<void()> on_ok) {
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("message-dialog"));
    dialog->setWindowTitle(content.title);
    dialog->setMinimumWidth(360);

    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    QLabel* message = components::text_label(content.message, components::kInheritedTextSize, theme::TextRole::Normal,
                                             nullptr, {.id = QStringLiteral("dialog-message"), .wrap = true});
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    QPushButton* cancel = footer_button(QStringLiteral("dialog-cancel"), content.cancel_label);
    QPushButton* ok = footer_button(QStringLiteral("dialog-ok"), content.ok_label);
    ok->setProperty("variant", variant_name(content.ok_style));
    footer->addWidget(cancel);
    footer->addWidget(ok);
    column->addLayout(footer);

    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
    // The mutable `ran` flag lives in this lambda's own copy, so a second click returns before
    // on_ok runs again. close is called only while the dialog is still visible, so an on_ok that
    // already closed it is not closed a second time.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, on_ok = std::move(on_ok), ran = false]() mutable {
        if (ran) return;
        ran = true;
        if (on_ok) on_ok();
        if (dialog->isVisible()) dialog->close();
    });

    // Enter presses 确定 only when it is harmless; a danger button is pressed on purpose.
    if (content.ok_style != ButtonStyle::Danger) set_primary_action(ok);
    // Installed after set_primary_action and after both buttons are in the layout, as enter_key.h
    // asks of the dialog frames.
    route_enter_key(dialog);
    dialog->adjustSize();
    push_dialog(from, dialog);
    return dialog;
}

}  // namespace tarvintel_ui::dialogs

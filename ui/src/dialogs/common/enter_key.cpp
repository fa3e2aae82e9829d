/*
 * Routes Return and Enter in a dialog to one button. That is the button a focused field names
 * through its enterButton property, or else the first button found that is marked primaryAction.
 * An EnterKey filter owned by the dialog takes the key before QDialog's own key handling, and
 * clicks the button only when it is visible and enabled.
 */
#include "dialogs/common/enter_key.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace tarvintel_ui::dialogs {
namespace {

constexpr const char* kPrimary = "primaryAction";
constexpr const char* kEnterButton = "enterButton";

QPushButton* primary_of(QDialog* dialog) {
    // findChildren searches the whole subtree, so a marked button nested inside any child widget
    // counts too.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->property(kPrimary).toBool()) return button;
    }
    return nullptr;
}

QPushButton* enter_button_of(QDialog* dialog) {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && dialog->isAncestorOf(focus)) {
        const QVariant named = focus->property(kEnterButton);
        if (named.isValid()) return qobject_cast<QPushButton*>(named.value<QObject*>());
    }
    return primary_of(dialog);
}

class EnterKey : public QObject {
public:
    explicit EnterKey(QDialog* dialog) : QObject(dialog), dialog_(dialog) { dialog->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != dialog_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // Any modifier besides the keypad one, such as Shift or Ctrl, lets the key through
        // untouched.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        QPushButton* button = enter_button_of(dialog_);
        if (button != nullptr && button->isVisible() && button->isEnabled()) button->click();
        // The key is consumed even when no button is clicked, so it never reaches the dialog's
        // default-button handling.
        return true;
    }

private:
    QDialog* dialog_;
};

}  // namespace

void set_primary_action(QPushButton* button) { button->setProperty(kPrimary, true); }

void set_enter_button(QWidget* field, QPushButton* button) {
    field->setProperty(kEnterButton, QVariant::fromValue(static_cast<QObject*>(button)));
}

// The filter's QObject parent is the dialog, so it is deleted together with the dialog.
void route_enter_key(QDialog* dialog) { new EnterKey(dialog); }

}  // namespace tarvintel_ui::dialogs

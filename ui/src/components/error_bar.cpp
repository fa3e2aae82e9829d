/*
 * Lays out a one-row error banner: an icon, a selectable wrapped message that takes the stretch,
 * and an optional fixed-size trailing widget. The message label is kept so that set_message and
 * message can change and read it later.
 */
#include "components/error_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

#include "theme/icons.h"
#include "theme/theme.h"

namespace tarvintel_ui::components {

ErrorBar::ErrorBar(const QString& message, QWidget* trailing, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("error-bar"));
    // A dynamic property the style sheet can match to draw the bar's background.
    setProperty("surface", "error-bar");
    // Fixed vertically, so the bar keeps its own height instead of stretching in a vertical
    // layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);

    auto* icon = new QLabel(this);
    theme::icons::set_label_icon(icon, QStringLiteral("triangle-alert"), 16, &theme::Palette::danger);
    row->addWidget(icon);

    message_ = new QLabel(message, this);
    message_->setObjectName(QStringLiteral("error-bar-message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignored: a long message never claims the trailing widget's room.
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    theme::set_text_size(message_, 12);
    row->addWidget(message_, 1);

    if (trailing != nullptr) {
        // Fixed size, so the stretch of 1 given to the message never squeezes the trailing widget.
        trailing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(trailing);
    }
}

ErrorBar* ErrorBar::with_button(const QString& message, QAbstractButton* button, QWidget* parent) {
    return new ErrorBar(message, button, parent);
}

void ErrorBar::set_message(const QString& message) { message_->setText(message); }

QString ErrorBar::message() const { return message_->text(); }

}  // namespace tarvintel_ui::components

#include "components/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace tarvintel_ui::components {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full_text_(text) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    update_shown_text();
}

void ElidedLabel::set_full_text(const QString& text) {
    full_text_ = text;
    update_shown_text();
}

QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(full_text_) + margins.left() + margins.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    update_shown_text();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) update_shown_text();
}

void ElidedLabel::update_shown_text() {
    const int width = contentsRect().width();
    const QString shown = width > 0 ? fontMetrics().elidedText(full_text_, Qt::ElideRight, width) : full_text_;
    setText(shown);
    setToolTip(shown == full_text_ ? QString() : full_text_);
}

}  // namespace tarvintel_ui::components

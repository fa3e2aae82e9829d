#include "components/elided_label.h"

#include <QEvent>
#include <QFontMetricsF>

#include <cmath>

#include "components/text_label.h"

namespace tarvintel_ui::components {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full_text_(text) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    update_shown_text();
}

void ElidedLabel::set_full_text(const QString& text) {
    if (text == full_text_) return;
    full_text_ = text;
    update_shown_text();
    // The size hint follows the full text; QLabel asks for a new layout only
    // when the shown text changes, and a longer text may be cut to the same.
    updateGeometry();
}

namespace {

// The text's width rounded up: a label given its size hint shows it whole.
int text_width(const QFont& font, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

}  // namespace

// One line of the font, whole with its descenders, also while the text is empty.
int ElidedLabel::line_height() const {
    const QMargins margins = contentsMargins();
    return std::max(QLabel::sizeHint().height(),
                    text_line_height(font()) + margins.top() + margins.bottom() + 2 * margin());
}

QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    return {text_width(font(), full_text_) + margins.left() + margins.right() + 2 * margin(), line_height()};
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, line_height()); }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    update_shown_text();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) update_shown_text();
}

void ElidedLabel::update_shown_text() {
    const int width = contentsRect().width() - 2 * margin();
    const bool fits = width <= 0 || text_width(font(), full_text_) <= width;
    const QString shown = fits ? full_text_ : fontMetrics().elidedText(full_text_, Qt::ElideRight, width);
    setText(shown);
    setToolTip(shown == full_text_ ? QString() : full_text_);
}

}  // namespace tarvintel_ui::components

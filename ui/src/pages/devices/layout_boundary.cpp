#include "pages/devices/layout_boundary.h"

#include <QPaintEvent>
#include <QPainter>

namespace tarvintel_ui::pages::devices {

LayoutBoundary::LayoutBoundary(QWidget* content, QWidget* parent, std::optional<theme::Colour> backdrop)
    : QWidget(parent), content_(content), backdrop_(backdrop) {
    content_->setParent(this);
    setSizePolicy(content_->sizePolicy());
    if (backdrop_) setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize LayoutBoundary::sizeHint() const { return content_->sizeHint(); }

QSize LayoutBoundary::minimumSizeHint() const { return content_->minimumSizeHint(); }

void LayoutBoundary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    content_->setGeometry(rect());
}

// The colour is read as it paints: a new theme shows at once.
void LayoutBoundary::paintEvent(QPaintEvent* event) {
    if (!backdrop_) return;
    QPainter painter(this);
    painter.fillRect(event->rect(), theme::colour(*backdrop_));
}

}  // namespace tarvintel_ui::pages::devices

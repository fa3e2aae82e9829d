/*
 * Keeps one held child sized to the boundary's whole rectangle on each resize, reports the child's
 * size hints as the boundary's own, and paints the optional backdrop. Until hold is called the
 * hints are empty sizes and resizes move nothing.
 */
#include "pages/devices/layout_boundary.h"

#include <QPaintEvent>
#include <QPainter>

namespace tarvintel_ui::pages::devices {

LayoutBoundary::LayoutBoundary(QWidget* parent, std::optional<theme::Colour> backdrop)
    : QWidget(parent), backdrop_(backdrop) {
    // Opaque painting is claimed only with a backdrop, because only then does paintEvent fill
    // every exposed rectangle.
    if (backdrop_) setAttribute(Qt::WA_OpaquePaintEvent);
}

void LayoutBoundary::hold(QWidget* content) {
    Q_ASSERT(content->parentWidget() == this);
    content_ = content;
    setSizePolicy(content_->sizePolicy());
    content_->setGeometry(rect());
}

QSize LayoutBoundary::sizeHint() const { return content_ ? content_->sizeHint() : QSize(); }

QSize LayoutBoundary::minimumSizeHint() const { return content_ ? content_->minimumSizeHint() : QSize(); }

void LayoutBoundary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_ != nullptr) content_->setGeometry(rect());
}

// The colour is read as it paints: a new theme shows at once.
void LayoutBoundary::paintEvent(QPaintEvent* event) {
    if (!backdrop_) return;
    QPainter painter(this);
    painter.fillRect(event->rect(), theme::colour(*backdrop_));
}

}  // namespace tarvintel_ui::pages::devices

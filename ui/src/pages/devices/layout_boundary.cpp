#include "pages/devices/layout_boundary.h"

namespace tarvintel_ui::pages::devices {

LayoutBoundary::LayoutBoundary(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    content_->setParent(this);
    setSizePolicy(content_->sizePolicy());
}

QSize LayoutBoundary::sizeHint() const { return content_->sizeHint(); }

QSize LayoutBoundary::minimumSizeHint() const { return content_->minimumSizeHint(); }

void LayoutBoundary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    content_->setGeometry(rect());
}

}  // namespace tarvintel_ui::pages::devices

/*
 * A button whose face is a horizontal layout of child widgets. It paints only a rounded hover tint
 * behind them and takes its size from that layout.
 */
#include "components/row_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "theme/theme.h"

namespace tarvintel_ui::components {

RowButton::RowButton(theme::Colour hover, float hover_alpha, QWidget* parent)
    : QAbstractButton(parent), row_(new QHBoxLayout(this)), hover_(hover), hover_alpha_(hover_alpha) {
    // WA_Hover makes the widget repaint on enter and leave, so the tint follows the mouse.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RowButton::add(QWidget* widget, int stretch) {
    // Children ignore the mouse so presses land on the row itself and raise clicked.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    row_->addWidget(widget, stretch);
}

QSize RowButton::sizeHint() const { return row_->sizeHint(); }

// A width of 0 lets the row shrink to any width; its minimum height comes from the children.
QSize RowButton::minimumSizeHint() const { return QSize(0, row_->minimumSize().height()); }

void RowButton::paintEvent(QPaintEvent*) {
    // A disabled row never shows the tint. Outside hover nothing is drawn, and the children paint
    // themselves.
    if (!underMouse() || !isEnabled()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, theme::colour(hover_, hover_alpha_));
}

}  // namespace tarvintel_ui::components

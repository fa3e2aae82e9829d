/*
 * Draws check boxes and radio buttons in palette colours on top of the Fusion style, and leaves
 * other primitives to it. drawPrimitive routes the indicator elements to draw_check_box and
 * draw_radio_button. These share indicator_box and read the current palette on every paint, so a
 * theme change needs no new style. The focus rectangle is dropped everywhere except in item views.
 */
#include "theme/program_style.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include "theme/theme.h"

namespace tarvintel_ui::theme {
namespace {

// A partly checked box counts as on, so it gets the accent fill with a dash instead of a tick.
bool is_on(const QStyleOption* option) { return option->state.testAnyFlags(QStyle::State_On | QStyle::State_NoChange); }

// Half strength when disabled, like every disabled control.
QColor shade(Colour field, const QStyleOption* option) {
    // A disabled control passes 0.5 as the factor.
    return colour(field, option->state.testFlag(QStyle::State_Enabled) ? 1.0f : 0.5f);
}

QRectF indicator_box(const QStyleOption* option) {
    // Example: a 20 × 16 rect gives side 15 and a 14 × 14 box at (3, 1); the half-pixel offset
    // puts a 1-pixel stroke on pixel centres.
    const int side = std::min(option->rect.width(), option->rect.height()) - 1;
    return {option->rect.x() + (option->rect.width() - side) / 2.0 + 0.5,
            option->rect.y() + (option->rect.height() - side) / 2.0 + 0.5, static_cast<qreal>(side - 1),
            static_cast<qreal>(side - 1)};
}

}  // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    switch (element) {
    case PE_IndicatorCheckBox:
    // Check boxes in item views get the same drawing.
    case PE_IndicatorItemViewItemCheck: draw_check_box(option, painter); return;
    case PE_IndicatorRadioButton: draw_radio_button(option, painter); return;
    case PE_FrameFocusRect:
        // The focus ring marks the focused control as a whole; only a list
        // still marks its current item.
        if (qobject_cast<const QAbstractItemView*>(widget) == nullptr) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    default: QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ProgramStyle::draw_check_box(const QStyleOption* option, QPainter* painter) const {
    const QRectF box = indicator_box(option);
    const bool on = is_on(option);
    // save and restore keep the pen, brush and hints from leaking into the caller's later drawing.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(shade(on ? &Palette::accent : &Palette::muted_foreground, option), 1.0));
    // An unchecked box is filled with the background at full strength, disabled or not.
    painter->setBrush(on ? shade(&Palette::accent, option) : colour(&Palette::background));
    painter->drawRoundedRect(box, 3, 3);
    if (on) {
        QPen mark(colour(&Palette::accent_foreground), 1.6);
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        const qreal w = box.width();
        const qreal h = box.height();
        // Partial state: a dash across the middle half of the box.
        if (option->state.testFlag(State_NoChange)) {
            painter->drawLine(QPointF(box.left() + w * 0.25, box.center().y()),
                              QPointF(box.right() - w * 0.25, box.center().y()));
        } else {
            QPainterPath tick;
            // The tick's three points are fractions of the box, so it scales with any indicator
            // size.
            tick.moveTo(box.left() + w * 0.22, box.top() + h * 0.52);
            tick.lineTo(box.left() + w * 0.42, box.top() + h * 0.72);
            tick.lineTo(box.left() + w * 0.78, box.top() + h * 0.30);
            painter->drawPath(tick);
        }
    }
    painter->restore();
}

void ProgramStyle::draw_radio_button(const QStyleOption* option, QPainter* painter) const {
    const QRectF box = indicator_box(option);
    const bool on = is_on(option);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(shade(on ? &Palette::accent : &Palette::muted_foreground, option), 1.0));
    painter->setBrush(colour(&Palette::background));
    painter->drawEllipse(box);
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(shade(&Palette::accent, option));
        // The dot keeps 46 % of the diameter: a 14-pixel box leaves a dot about 6.4 pixels wide.
        const qreal inset = box.width() * 0.27;
        painter->drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    }
    painter->restore();
}

}  // namespace tarvintel_ui::theme

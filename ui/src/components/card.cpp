/*
 * Builds card surfaces and gradient metric tiles. container marks a frame as a "card" surface and
 * attaches a CardShadow whose colour and corner radius are lambdas, called again whenever the
 * shadow image is remade after a palette change. MetricCard keeps only its tone and looks up the
 * colour pair in the current palette at every paint, so a skin change shows on the next repaint.
 * Its detail label is created on first need and deleted when cleared.
 */
#include "components/card.h"

#include <QLabel>

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include "components/elided_label.h"

#include "components/card_shadow.h"
#include "components/text_label.h"
#include "theme/theme.h"

namespace tarvintel_ui::components::card {
namespace {

struct TonePair {
    theme::Rgb start;
    theme::Rgb end;
};

TonePair tone_pair(Tone tone) {
    const theme::Palette& p = theme::current_palette();
    switch (tone) {
    case Tone::Green: return {p.metric_green, p.metric_green_end};
    case Tone::Orange: return {p.metric_orange, p.metric_orange_end};
    case Tone::Red: return {p.metric_red, p.metric_red_end};
    case Tone::Violet: return {p.metric_violet, p.metric_violet_end};
    // Accent breaks out to the shared return below, which also serves any value outside the enum.
    case Tone::Accent: break;
    }
    return {p.accent, p.accent_hover};
}

}  // namespace

QFrame* container(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setProperty("surface", "card");
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    ShadowLook look;
    look.offset = QPoint(0, 4);
    look.blur = 24;
    // The accent at 0.07 opacity, computed each time the shadow image is made rather than once
    // here.
    look.colour = [] { return theme::colour(&theme::Palette::accent, 0.07f); };
    look.corner_radius = [] { return qreal(theme::current_palette().radius_large); };
    // The shadow is not kept here because it deletes itself when the frame is destroyed.
    new CardShadow(frame, std::move(look));
    return frame;
}

MetricCard::MetricCard(const QString& title, const QString& value, const std::optional<QString>& detail, Tone tone,
                       QWidget* parent)
    : QFrame(parent), tone_(tone) {
    setProperty("surface", "metric");
    // With the horizontal policy ignored and a zero minimum width, the row can share out width
    // freely and the text never holds the tile wide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    layout->addWidget(text_label(title, 12, theme::TextRole::Normal, this));
    value_ = text_label(value, 22, theme::TextRole::Normal, this);
    layout->addWidget(value_);
    set_detail(detail);
}

void MetricCard::set_value(const QString& value) { value_->setText(value); }

void MetricCard::set_detail(const std::optional<QString>& detail) {
    if (!detail) {
        delete detail_;
        detail_ = nullptr;
        return;
    }
    // The label is created lazily and appended at the end of the layout, so after a removal it
    // comes back below the value line.
    if (detail_ == nullptr) {
        // The longest line of a narrow card: cut with "…" rather than clipped.
        detail_ = elided_text_label(QString(), 11, theme::TextRole::Normal, this);
        layout()->addWidget(detail_);
    }
    detail_->set_full_text(*detail);
}

void MetricCard::paintEvent(QPaintEvent*) {
    const TonePair pair = tone_pair(tone_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = theme::current_palette().radius_large;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, theme::diagonal_gradient(pair.start, pair.end));
}

MetricCard* metric_card(const QString& title, const QString& value, const std::optional<QString>& detail, Tone tone,
                        QWidget* parent) {
    return new MetricCard(title, value, detail, tone, parent);
}

}  // namespace tarvintel_ui::components::card

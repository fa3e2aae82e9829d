#include "components/card.h"

#include <QLabel>

#include "components/elided_label.h"
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "components/card_shadow.h"
#include "theme/theme.h"

namespace tarvintel_ui::components::card {
namespace {

struct TonePair {
    theme::Rgb start;
    theme::Rgb end;
};

TonePair tone_pair(Tone tone) {
    switch (tone) {
    case Tone::Green: return {0x43A047, 0x66BB6A};
    case Tone::Orange: return {0xDD6B20, 0xF6AD55};
    case Tone::Red: return {0xE53E3E, 0xFC8181};
    case Tone::Violet: return {0x805AD5, 0x9F7AEA};
    case Tone::Accent: break;
    }
    const theme::Palette& p = theme::current_palette();
    return {p.accent, p.accent_hover};
}

QLabel* plain_label(const QString& text, int px, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    theme::set_text_size(label, px);
    return label;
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
    look.colour = [] { return theme::colour(&theme::Palette::accent, 0.07f); };
    look.corner_radius = [] { return qreal(theme::current_palette().radius_large); };
    new CardShadow(frame, std::move(look));
    return frame;
}

MetricCard::MetricCard(const QString& title, const QString& value, const std::optional<QString>& detail, Tone tone,
                       QWidget* parent)
    : QFrame(parent), tone_(tone) {
    setProperty("surface", "metric");
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    layout->addWidget(plain_label(title, 12, this));
    value_ = plain_label(value, 22, this);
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
    if (detail_ == nullptr) {
        // The longest line of a narrow card: cut with "…" rather than clipped.
        detail_ = new ElidedLabel(QString(), this);
        theme::set_text_size(detail_, 11);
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

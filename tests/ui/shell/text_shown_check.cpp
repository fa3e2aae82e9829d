#include "text_shown_check.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextDocument>
#include <QToolButton>

#include "components/elided_label.h"
#include "painted_text.h"

#include <algorithm>
#include <optional>

namespace tarvintel_test::ui_walk {
namespace {

QString without_blanks(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// A label with a buddy and a button paint their text without mnemonic marks.
QString without_mnemonics(QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// The whole text a widget holds, as it would paint it uncut; none for
// widgets that show something else in its place.
std::optional<QString> held_text(const QWidget* widget) {
    if (auto* elided = qobject_cast<const tarvintel_ui::components::ElidedLabel*>(widget)) return elided->full_text();
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        if (!label->pixmap().isNull()) return std::nullopt;
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!rich) return label->buddy() ? without_mnemonics(label->text()) : label->text();
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->property("loading").toBool()) return std::nullopt;  // its spinner stands in for the text
        if (auto* tool = qobject_cast<const QToolButton*>(button);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return std::nullopt;
        return without_mnemonics(button->text());
    }
    if (auto* field = qobject_cast<const QLineEdit*>(widget)) {
        if (field->echoMode() != QLineEdit::Normal) return std::nullopt;
        return field->text();
    }
    return std::nullopt;
}

// Inside a scroll area a widget may lie out of view: scrolled, not cut.
bool in_scroll_area(const QWidget* widget) {
    for (const QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(w)) return true;
    }
    return false;
}

// Where a painted text can be seen: the widget, the painter's clip and,
// outside scroll areas, the part of the widget its window shows.
QRectF seen_area(const QWidget* widget, const PaintedText& painted) {
    QRectF area = QRectF(widget->rect()).adjusted(-1, -1, 1, 1);
    if (painted.clip) area &= painted.clip->adjusted(-1, -1, 1, 1);
    if (!in_scroll_area(widget)) area &= QRectF(widget->visibleRegion().boundingRect()).adjusted(-1, -1, 1, 1);
    return area;
}

// The first non-blank character's box in a painted run.
std::optional<QRectF> first_character_box(const PaintedText& painted) {
    const QFontMetricsF metrics(painted.font);
    qreal x = painted.box.left();
    for (int i = 0; i < painted.text.size(); ++i) {
        const QString character = painted.text.mid(i, painted.text.at(i).isHighSurrogate() ? 2 : 1);
        const qreal advance = metrics.horizontalAdvance(character);
        if (!character.trimmed().isEmpty())
            return QRectF(x, painted.box.top(), std::max<qreal>(advance, 1), painted.box.height());
        x += advance;
    }
    return std::nullopt;
}

}  // namespace

void check_text_shown(QWidget* widget, std::vector<Fault>& faults) {
    const std::optional<QString> held = held_text(widget);
    if (!held || held->trimmed().isEmpty()) return;
    auto fault = [&](const QString& detail) {
        faults.push_back({widget_name(widget), QStringLiteral("text shown"), detail});
    };
    const QString first = held->trimmed().left(1);
    QString seen;
    bool first_seen = false;
    bool looked_for_first = false;
    for (const PaintedText& painted : painted_texts(widget)) {
        if (painted.text.trimmed().isEmpty()) continue;
        const QRectF area = seen_area(widget, painted);
        if (!looked_for_first) {
            looked_for_first = true;
            const std::optional<QRectF> box = first_character_box(painted);
            // Cut at its top or bottom is the painted-text check's to judge.
            first_seen = painted.text.trimmed().startsWith(first) && box && area.left() <= box->left() &&
                         box->right() <= area.right() && area.top() <= box->center().y() &&
                         box->center().y() <= area.bottom();
        }
        if (area.left() <= painted.box.left() && painted.box.right() <= area.right()) seen += painted.text;
    }
    if (!first_seen) {
        fault(QStringLiteral("\"%1\" does not paint its first character where it is seen (%2×%3 px)")
                  .arg(*held)
                  .arg(widget->width())
                  .arg(widget->height()));
        return;
    }
    const QString whole = without_blanks(*held);
    if (!without_blanks(seen).contains(whole) && !widget->toolTip().contains(*held)) {
        fault(QStringLiteral("shows \"%1\" of \"%2\" without the whole text as tooltip").arg(seen, *held));
    }
}

}  // namespace tarvintel_test::ui_walk

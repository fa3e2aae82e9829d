/*
 * Turns a discovered wireless-debugging service into the data of one list row, and that row into a
 * clickable widget. discovered_row drops services of the Other kind and those without a usable
 * target, then formats the label, hint and object name from the target and port.
 * discovered_row_widget lays the label and hint out inside a ClickableRow, which paints a rounded
 * highlight while hovered and calls the given function when a left click is released inside it.
 */
#include "dialogs/connection/discovered_service_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "components/text_label.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs {
namespace {

using tarvintel_core::ServiceKind;

// A row that takes the whole row as its click target and shows the muted
// colour while the pointer is over it.
class ClickableRow : public QWidget {
public:
    // WA_Hover asks Qt for hover handling on this widget, and the pointing-hand cursor marks the
    // whole row as a click target.
    explicit ClickableRow(std::function<void()> on_click) : on_click_(std::move(on_click)) {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The idle row paints nothing and stays transparent. underMouse() is read at paint time,
        // so enter and leave below must call update() for the highlight to appear and disappear.
        if (!underMouse()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::to_qcolor(theme::current_palette().muted));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    void enterEvent(QEnterEvent* event) override {
        update();
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        QWidget::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release, for the left button only, and only if the pointer is still inside the
        // row, so pressing and dragging off the row cancels the click. An empty function is
        // skipped.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click_) on_click_();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> on_click_;
};

}  // namespace

std::optional<DiscoveredRow> discovered_row(const tarvintel_core::DiscoveredService& service) {
    if (service.kind == ServiceKind::Other) return std::nullopt;
    // A present address wins even when it is empty, and the check below then drops the row. For
    // example, address "" with host "phone.local" gives nullopt.
    const std::optional<std::string>& chosen = service.address ? service.address : service.host;
    if (!chosen || chosen->empty()) return std::nullopt;

    DiscoveredRow row;
    row.target = QString::fromStdString(*chosen);
    row.port = service.port;
    row.pairing = service.kind == ServiceKind::Pairing;
    const QString badge = row.pairing ? QStringLiteral("可配对") : QStringLiteral("可连接");
    row.hint = row.pairing ? QStringLiteral("点击配对") : QStringLiteral("点击填入");
    row.label = QStringLiteral("%1:%2  [%3]").arg(row.target).arg(row.port).arg(badge);
    row.id = QStringLiteral("disc-%1:%2").arg(row.target).arg(row.port);
    return row;
}

QWidget* discovered_row_widget(const DiscoveredRow& row, std::function<void()> on_click) {
    auto* widget = new ClickableRow(std::move(on_click));
    widget->setObjectName(row.id);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(components::text_label(row.label, 12, theme::TextRole::Normal));
    // The stretch pushes the hint to the row's right edge.
    layout->addStretch(1);
    layout->addWidget(components::text_label(row.hint, 11, theme::TextRole::Muted));
    return widget;
}

}  // namespace tarvintel_ui::dialogs

/*
 * Draws the sidebar: a column of nine navigation entries in shortcut order, empty stretch, then a
 * caption and the card for the current device. NavItem paints itself entirely: a rounded accent
 * fill while hovered or active, a bar on the left edge while active, then the icon and the label.
 * DeviceCard styles itself through style sheets computed from the palette, the stored device and
 * the hover flag, and recomputes them on every change. Sidebar only arranges these parts and
 * re-emits their clicks as route_clicked and device_card_clicked. The owner calls set_route and
 * set_device to reflect state back into the sidebar.
 */
#include "shell/sidebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "components/elided_label.h"
#include "components/text_label.h"
#include "theme/icons.h"
#include "theme/theme.h"

namespace tarvintel_ui::shell {
namespace {

// The sidebar is a fixed 200 pixels wide and each entry is 36 pixels tall.
constexpr int kSidebarWidth = 200;
constexpr int kEntryHeight = 36;
constexpr int kIconSize = 16;

}  // namespace

NavItem::NavItem(Route route, QWidget* parent) : QAbstractButton(parent), route_(route) {
    // The object name is the route's label, and the button text is taken from that name, so both
    // are the same string.
    setObjectName(QString::fromUtf8(route_label(route)));
    setText(objectName());
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kEntryHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
}

// 184 is the sidebar width minus the 8-pixel side margins on each entry's holder layout in
// build_ui.
QSize NavItem::sizeHint() const { return {kSidebarWidth - 16, kEntryHeight}; }

void NavItem::set_active(bool active) {
    // The early return skips a repaint when the state does not change. set_route calls this for
    // every entry on each refresh.
    if (active_ == active) return;
    active_ = active;
    update();
}

void NavItem::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void NavItem::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void NavItem::paintEvent(QPaintEvent*) {
    const theme::Palette& p = theme::current_palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = 6;  // 0.375 rem
    QPainterPath shape;
    shape.addRoundedRect(rect(), radius, radius);
    // The active fill is slightly stronger than the hover fill: an accent fade of 0.1 against
    // 0.06.
    if (active_ || hovered_) painter.fillPath(shape, theme::fade_gradient(p.accent, active_ ? 0.1f : 0.06f));
    // The 3-pixel accent bar is drawn flush with the left edge, over the rounded fill.
    if (active_) painter.fillRect(QRect(0, 0, 3, height()), theme::to_qcolor(p.accent));

    const QColor colour = theme::to_qcolor(active_ || hovered_ ? p.accent : p.muted_foreground);
    const int left = 12;
    const QPixmap icon = theme::icons::pixmap(QString::fromLatin1(route_icon(route_)), kIconSize, colour);
    // The icon is centred vertically: (36 - 16) / 2 places it 10 pixels from the top.
    painter.drawPixmap(left, (height() - kIconSize) / 2, icon);
    painter.setPen(colour);
    painter.setFont(font());
    // The label starts after the margin, the icon and an 8-pixel gap: 12 + 16 + 8 = 36 pixels from
    // the left.
    const QRect text_rect(left + kIconSize + 8, 0, width() - left - kIconSize - 8, height());
    painter.drawText(text_rect, Qt::AlignVCenter | Qt::AlignLeft, text());
}

DeviceCard::DeviceCard(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("sidebar-current-device"));
    setCursor(Qt::PointingHandCursor);
    // WA_StyledBackground makes the style sheet's border and background paint on this QFrame
    // subclass.
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    dot_ = new QWidget(this);
    // An 8-pixel square with a 4-pixel border radius, set in restyle, is drawn as a circle.
    dot_->setFixedSize(8, 8);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    name_ = components::elided_text_label(QString(), 13, theme::TextRole::Normal, this);
    detail_ = components::elided_text_label(QString(), 11, theme::TextRole::Muted, this);
    column->addWidget(name_);
    column->addWidget(detail_);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addLayout(column, 1);
    // Starts out in the no-device state, which also hides the dot and runs the first restyle.
    set_device(std::nullopt);
    // restyle is handed to theme::follow_palette, so the colours can be recomputed from the
    // current palette.
    theme::follow_palette(this, [this] { restyle(); });
}

void DeviceCard::set_device(const std::optional<SidebarDevice>& device) {
    device_ = device;
    if (!device) {
        name_->set_full_text(QStringLiteral("未连接设备"));
        detail_->set_full_text(QStringLiteral("在设备页选择或连接设备"));
    } else {
        name_->set_full_text(QString::fromStdString(device->name));
        // For example, a device with transport "usb" that is connected shows "usb · 已连接".
        detail_->set_full_text(
            QStringLiteral("%1 · %2").arg(QString::fromStdString(device->transport),
                                          device->connected ? QStringLiteral("已连接") : QStringLiteral("未连接")));
    }
    dot_->setVisible(device.has_value());
    // The name uses the normal text role only for a connected device. A known but disconnected
    // device is shown muted.
    theme::set_text_role(name_, device && device->connected ? theme::TextRole::Normal : theme::TextRole::Muted);
    restyle();
}

QString DeviceCard::name_text() const { return name_->full_text(); }
QString DeviceCard::detail_text() const { return detail_->full_text(); }

void DeviceCard::restyle() {
    const theme::Palette& p = theme::current_palette();
    const QColor border = theme::to_qcolor(hovered_ ? p.accent : p.border);
    // With no device, the card's background is the muted colour at half alpha, instead of the card
    // colour.
    const QColor background = device_ ? theme::to_qcolor(p.card) : theme::with_alpha(p.muted, 0.5f);
    // Setting the style only when the text changes avoids re-polishing the card on every hover or
    // refresh that produces the same sheet.
    theme::set_style_sheet_if_changed(
        this, QStringLiteral("#sidebar-current-device { border: 1px solid %1; border-radius: %2px; background: %3; }")
                  .arg(border.name(QColor::HexArgb))
                  .arg(p.radius_large)
                  .arg(background.name(QColor::HexArgb)));
    const QColor dot = theme::to_qcolor(device_ && device_->connected ? p.success : p.muted_foreground);
    theme::set_style_sheet_if_changed(dot_, QStringLiteral("background: %1; border-radius: 4px;").arg(dot.name()));
}

void DeviceCard::mouseReleaseEvent(QMouseEvent* event) {
    // A click is emitted only if the left button is released inside the card, so pressing and then
    // dragging out cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void DeviceCard::enterEvent(QEnterEvent*) {
    hovered_ = true;
    restyle();
}

void DeviceCard::leaveEvent(QEvent*) {
    hovered_ = false;
    restyle();
}

Sidebar::Sidebar(QWidget* parent) : QFrame(parent) {
    build_ui();
    connect_signals();
}

void Sidebar::build_ui() {
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(kSidebarWidth);
    setAttribute(Qt::WA_StyledBackground);
    theme::follow_palette(this, [this] {
        // palette(mid) and palette(window) refer to the widget's QPalette, so the border and
        // background follow it.
        setStyleSheet(QStringLiteral(
            "#sidebar { border: none; border-right: 1px solid palette(mid); background: palette(window); }"));
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    // Entries follow kNavigationRoutes, so items_[i] matches AppShell's actions_[i] and the
    // shortcut Ctrl+(i+1).
    for (size_t i = 0; i < kNavigationRoutes.size(); ++i) {
        items_[i] = new NavItem(kNavigationRoutes[i], this);
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(8, 0, 8, 0);
        holder->addWidget(items_[i]);
        column->addLayout(holder);
    }
    column->addStretch(1);

    auto* section = new QVBoxLayout;
    section->setContentsMargins(8, 0, 8, 8);
    section->setSpacing(0);
    QLabel* caption = components::text_label(QStringLiteral("当前设备"), 11, theme::TextRole::Muted, this);
    // The Ignored horizontal policy keeps a long caption from pushing against the sidebar's fixed
    // width.
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    caption->setContentsMargins(8, 0, 8, 4);
    card_ = new DeviceCard(this);
    section->addWidget(caption);
    section->addWidget(card_);
    column->addLayout(section);
}

void Sidebar::connect_signals() {
    for (NavItem* item : items_) {
        // Each entry's route is captured by value when connecting, so a click emits the route of
        // that entry.
        connect(item, &NavItem::clicked, this, [this, route = item->route()] { emit route_clicked(route); });
    }
    connect(card_, &DeviceCard::clicked, this, &Sidebar::device_card_clicked);
}

void Sidebar::set_route(Route route) {
    // At most one entry is marked active. For Mirror, which has no entry, all entries end up
    // inactive.
    for (NavItem* item : items_) item->set_active(item->route() == route);
}

void Sidebar::set_device(const std::optional<SidebarDevice>& device) { card_->set_device(device); }

NavItem* Sidebar::item(Route route) const {
    for (NavItem* item : items_)
        if (item->route() == route) return item;
    // Returns null for a route without an entry, which is Mirror.
    return nullptr;
}

}  // namespace tarvintel_ui::shell

#include "pages/devices/device_list_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/busy_button.h"
#include "pages/devices/page_widgets.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::devices {
namespace {

using tarvintel_core::Device;

QString css_colour(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

QWidget* status_dot(bool online, QWidget* parent) {
    const theme::Palette& p = theme::current_palette();
    auto* dot = new QFrame(parent);
    dot->setObjectName(QStringLiteral("device-dot"));
    dot->setProperty("online", online);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(QStringLiteral("QFrame { border-radius: 3px; background: %1; }")
                           .arg(css_colour(theme::to_qcolor(online ? p.success : p.muted_foreground))));
    return dot;
}

QString row_style(bool selected) {
    const theme::Palette& p = theme::current_palette();
    if (selected) {
        return QStringLiteral("QFrame[deviceRow=\"true\"] { border-radius: 6px; background: %1; }")
            .arg(css_colour(theme::with_alpha(p.accent, 0.10F)));
    }
    return QStringLiteral("QFrame[deviceRow=\"true\"] { border-radius: 6px; background: transparent; }"
                          "QFrame[deviceRow=\"true\"]:hover { background: %1; }")
        .arg(css_colour(theme::with_alpha(p.muted, 0.50F)));
}

}  // namespace

DeviceListView::DeviceListView(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("devices-list"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void DeviceListView::show_devices(const DeviceSections& sections, const std::set<std::string>& online,
                                  const std::optional<std::string>& selected) {
    // A row may be the sender of the click that led here: delete later.
    if (QWidget* old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    const RowContext context{online, selected};
    column->addWidget(render_section(QStringLiteral("connected"), QStringLiteral("已连接设备"), sections.connected,
                                     QStringLiteral("暂无已连接设备"), context, content));
    column->addWidget(render_section(QStringLiteral("recent"), QStringLiteral("最近使用"), sections.recent,
                                     QStringLiteral("暂无最近使用记录"), context, content));
    column->addWidget(render_section(QStringLiteral("history"), QStringLiteral("全部历史"), sections.history,
                                     QStringLiteral("暂无历史设备"), context, content));
    column->addStretch(1);
    setWidget(content);
}

QWidget* DeviceListView::render_section(const QString& key, const QString& title, const std::vector<Device>& records,
                                        const QString& empty_text, const RowContext& context, QWidget* parent) {
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("devices-section:") + key);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 0);
    auto* heading = plain_label(title, 11, section);
    heading->setObjectName(QStringLiteral("section-title"));
    theme::set_text_role(heading, theme::TextRole::Muted);
    auto* count = plain_label(QString::number(records.size()), 10, section);
    count->setObjectName(QStringLiteral("section-count"));
    theme::set_text_role(count, theme::TextRole::Muted);
    header->addWidget(heading);
    header->addStretch(1);
    header->addWidget(count);
    column->addLayout(header);

    if (records.empty()) {
        auto* empty = plain_label(empty_text, 11, section);
        empty->setObjectName(QStringLiteral("section-empty"));
        empty->setContentsMargins(8, 4, 8, 4);
        theme::set_text_role(empty, theme::TextRole::Muted);
        column->addWidget(empty);
        return section;
    }
    auto* rows = new QVBoxLayout;
    rows->setSpacing(2);
    for (const Device& device : records) {
        const bool online = context.online.count(device.serial) > 0;
        const bool selected = context.selected.has_value() && *context.selected == device.serial;
        rows->addWidget(render_device_row(device, online, selected, section));
    }
    column->addLayout(rows);
    return section;
}

QWidget* DeviceListView::render_device_row(const Device& device, bool online, bool selected, QWidget* parent) {
    const QString serial = qs(device.serial);
    auto* row = new QFrame(parent);
    row->setObjectName(QStringLiteral("device-row:") + serial);
    row->setProperty("selected", selected);
    row->setAttribute(Qt::WA_Hover);
    row->setProperty("deviceRow", true);
    row->setStyleSheet(row_style(selected));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(8);

    auto* main = new ClickableFrame(row);
    main->setObjectName(QStringLiteral("device-main:") + serial);
    auto* main_layout = new QHBoxLayout(main);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(8);
    main_layout->addWidget(status_dot(online, main));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = plain_label(qs(display_name(device)), 12, main);
    name->setObjectName(QStringLiteral("device-name"));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* subtitle = plain_label(qs(row_subtitle(device, online)), 10, main);
    subtitle->setObjectName(QStringLiteral("device-subtitle"));
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    theme::set_text_role(subtitle, theme::TextRole::Muted);
    texts->addWidget(name);
    texts->addWidget(subtitle);
    main_layout->addLayout(texts, 1);
    layout->addWidget(main, 1);
    connect(main, &ClickableFrame::clicked, this, [this, serial = device.serial] { emit row_clicked(serial); });

    auto* detail = make_button(QStringLiteral("device-detail:") + serial, QStringLiteral("ellipsis"), QString(),
                               ButtonSize::ExtraSmall, row);
    theme::set_button_variant(detail, QStringLiteral("ghost"));
    layout->addWidget(detail);
    connect(detail, &QPushButton::clicked, this, [this, serial = device.serial] { emit detail_clicked(serial); });
    return row;
}

}  // namespace tarvintel_ui::pages::devices

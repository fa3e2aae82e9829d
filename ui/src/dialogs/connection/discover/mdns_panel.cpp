/*
 * The mDNS tab: a header with the start button and a result area built from the snapshot of mdns_.
 * start_mdns starts the browse with a callback that emits changed. The dialog answers changed by
 * calling refresh, which compares the running flag, the snapshot and connecting with shown_ and
 * rebuilds the rows only when one of them differs. Each row sends its one target with all set to
 * false.
 */
#include "dialogs/connection/discover/mdns_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "components/controls.h"
#include "dialogs/connection/discover/rows.h"
#include "dialogs/connection/discover/widgets.h"

namespace tarvintel_ui::dialogs::discover {

MdnsPanel::MdnsPanel(ConnectRequest on_connect, QWidget* parent) : QWidget(parent), on_connect_(std::move(on_connect)) {
    build_ui();
    connect(mdns_start_, &QPushButton::clicked, this, [this] { start_mdns(); });
}

void MdnsPanel::build_ui() {
    QVBoxLayout* layout = column(this, kGap);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(muted_line(QStringLiteral("通过 mDNS 发现无线调试设备（Android 11+）"), 12), 1);
    mdns_start_ = components::push_button(QStringLiteral("discover-mdns-start"), QStringLiteral("search"),
                                          QStringLiteral("开始发现"));
    row->addWidget(mdns_start_);
    layout->addWidget(header);
    auto* results = new QWidget;
    mdns_area_ = column(results, 0);
    layout->addWidget(results, 1);
}

void MdnsPanel::refresh(bool connecting) {
    const bool running = mdns_.running();
    // While the browse runs, the button reads "发现中" and shows as busy.
    mdns_start_->setText(running ? QStringLiteral("发现中") : QStringLiteral("开始发现"));
    set_busy(mdns_start_, running);
    // The snapshot is taken once and used both for the comparison and, through std::get<1>, for
    // the rows, so the rows match what shown_ records.
    Shown shown{running, mdns_.snapshot(), connecting};
    // When nothing changed, the existing rows are kept, so a click in progress is not lost.
    if (shown_ == shown) return;
    shown_ = std::move(shown);
    replace_content(mdns_area_, results_view(std::get<1>(*shown_), connecting));
}

QWidget* MdnsPanel::results_view(const std::vector<tarvintel_core::DiscoveredService>& services, bool connecting) {
    std::vector<QWidget*> rows;
    // A row's click asks for its single target with all false, which is never a "全部连接" run.
    auto on_connect = [this](const ConnectTarget& target) { on_connect_({target}, false); };
    for (const auto& service : services) {
        // mdns_service_row returns null for a service without an address or host name. Such
        // services get no row, and when none has one, the empty state is shown.
        if (QWidget* row = mdns_service_row(service, connecting, this, on_connect)) rows.push_back(row);
    }
    if (rows.empty()) {
        // The empty-state title tells "still browsing" apart from "finished or not started".
        const QString title = mdns_.running() ? QStringLiteral("正在发现设备…") : QStringLiteral("未发现设备");
        return empty_state(title, QStringLiteral("点击「开始发现」扫描局域网中的无线调试服务"));
    }
    return result_list("discover-mdns-list", rows, 320);
}

void MdnsPanel::start_mdns() {
    // start_discovery returns an error text only when the start fails. changed is emitted in both
    // cases, so the button text and busy state are updated either way.
    if (auto error = mdns::start_discovery(mdns_, this, [this] { emit changed(); })) {
        emit start_failed(QStringLiteral("启动 mDNS 发现失败：") + QString::fromStdString(*error));
    }
    emit changed();
}

}  // namespace tarvintel_ui::dialogs::discover

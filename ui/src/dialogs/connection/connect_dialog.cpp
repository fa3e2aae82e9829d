/*
 * Builds the 连接设备 body: USB and TCP tabs with one pane each, a shared error line and, in TCP mode,
 * a list of services found by mDNS discovery. Member flags (tcp_mode_, busy_, error_) decide what
 * is shown; each action sets them and calls refresh(), which resyncs every widget and refits the
 * dialog frame when the error line changes. A connect attempt is a job tied to the host window
 * that reaches this body through a QPointer. Pairing callbacks also hold only QPointers to the
 * body.
 */
#include "dialogs/connection/connect_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/busy_button.h"
#include "components/controls.h"
#include "components/text_label.h"
#include "components/toast_host.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/enter_key.h"
#include "dialogs/common/form_field.h"
#include "dialogs/common/view_dialog.h"
#include "dialogs/connection/discovered_service_row.h"
#include "dialogs/connection/host_port.h"
#include "dialogs/connection/pairing_dialog.h"
#include "state/app_state.h"
#include "state/device_history.h"
#include "state/device_refresh.h"
#include "state/guarded.h"
#include "state/run_job.h"
#include "store/app_log.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs {
namespace {

using components::ToastKind;
using tarvintel_core::LogLevel;

// The QButtonGroup in build_ui makes these checkable buttons exclusive; refresh() sets both the
// check state and the variant again from tcp_mode_.
QPushButton* tab(const char* id, const QString& label) {
    auto* button = new QPushButton(label);
    button->setObjectName(QString::fromLatin1(id));
    button->setCheckable(true);
    button->setProperty("variant", QStringLiteral("ghost"));
    return button;
}

QHBoxLayout* end_aligned_row(QWidget* only) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(only);
    return row;
}

// Returns the pane and hands its zero-margin column back through the reference, so the caller can
// fill it.
QWidget* bare_pane(QVBoxLayout*& column) {
    auto* pane = new QWidget;
    column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return pane;
}

// A failure is only logged here; the user sees it in finish_connect's error line while the body
// still exists. On success the address is remembered if the state still exists, then logged and
// toasted over the window.
void report_connect(QWidget* window, AppState* state, QWidget* own_body,
                    const tarvintel_core::Result<tarvintel_core::ConnectedAddress>& result) {
    if (!result.ok()) {
        tarvintel_core::app_log(LogLevel::Error, "连接失败：" + result.error().fmt());
        return;
    }
    if (state != nullptr) remember_connected(*state, result->address);
    const std::string message = tarvintel_core::connected_text(*result);
    tarvintel_core::app_log(LogLevel::Info, message);
    components::toast(window, ToastKind::Success, QString::fromStdString(message));
    // Only this dialog closes; when it is gone already nothing does.
    if (own_body != nullptr) close_dialog_of(own_body);
}

}  // namespace

ConnectDialog::ConnectDialog(AppState& state) : state_(state) {
    build_ui();
    connect_signals();
    refresh();
}

// Discovery starts after the body is in its frame, so an error line from a failed start can refit
// that frame through fit_height.
void ConnectDialog::open(QWidget* window, AppState& state, bool start_discovery) {
    auto* dialog = new ConnectDialog(state);
    open_view_dialog(window, QStringLiteral("连接设备"), 460, dialog);
    if (start_discovery) dialog->start_discovery();
}

void ConnectDialog::build_ui() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* tabs = new QWidget;
    tabs->setObjectName(QStringLiteral("connect-mode"));
    auto* tab_row = new QHBoxLayout(tabs);
    tab_row->setContentsMargins(0, 0, 0, 0);
    tab_row->setSpacing(4);
    usb_tab_ = tab("connect-usb", QStringLiteral("USB（有线）"));
    tcp_tab_ = tab("connect-tcp", QStringLiteral("网络（TCP/IP）"));
    // The ids match the indexes given to set_mode: 0 for USB, 1 for TCP.
    auto* group = new QButtonGroup(tabs);
    group->addButton(usb_tab_, 0);
    group->addButton(tcp_tab_, 1);
    tab_row->addWidget(usb_tab_);
    tab_row->addWidget(tcp_tab_);
    tab_row->addStretch(1);
    column->addWidget(tabs);

    // Both panes are added; refresh() shows exactly one of them, chosen by tcp_mode_.
    network_pane_ = build_network_pane();
    usb_pane_ = build_usb_pane();
    column->addWidget(network_pane_);
    column->addWidget(usb_pane_);
    error_label_ = error_text(QString());
    error_label_->setObjectName(QStringLiteral("connect-error"));
    column->addWidget(error_label_);
    discovered_section_ = build_discovered_section();
    column->addWidget(discovered_section_);
    // Height the frame gives beyond the rows' need stays below them.
    column->addStretch(1);
}

QWidget* ConnectDialog::build_network_pane() {
    QVBoxLayout* column = nullptr;
    QWidget* pane = bare_pane(column);
    host_input_ = components::line_field(QStringLiteral("connect-host"), QString(), QStringLiteral("192.168.1.5"));
    port_input_ =
        components::line_field(QStringLiteral("connect-port"), QStringLiteral("5555"), QStringLiteral("5555"));
    connect_ = new components::BusyButton(QStringLiteral("connect-do"), QStringLiteral("连接"), QStringLiteral("plus"));
    column->addWidget(form_field(QStringLiteral("地址"), host_input_));
    column->addWidget(form_field(QStringLiteral("端口"), port_input_));
    column->addLayout(end_aligned_row(connect_));
    return pane;
}

QWidget* ConnectDialog::build_usb_pane() {
    QVBoxLayout* column = nullptr;
    QWidget* pane = bare_pane(column);
    refresh_usb_ = new components::BusyButton(QStringLiteral("connect-refresh-usb"), QStringLiteral("刷新设备"),
                                              QStringLiteral("refresh-cw"));
    column->addWidget(components::text_label(QStringLiteral("请确保已安装驱动并开启 USB 调试。"), 12,
                                             theme::TextRole::Muted, nullptr, {.wrap = true}));
    column->addLayout(end_aligned_row(refresh_usb_));
    return pane;
}

QWidget* ConnectDialog::build_discovered_section() {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("connect-discovered"));
    section->setAttribute(Qt::WA_StyledBackground);
    theme::set_palette_style_sheet(section, QStringLiteral("#connect-discovered { border-top: 1px solid {border}; }"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);

    auto* heading = new QHBoxLayout;
    heading->addWidget(
        components::text_label(QStringLiteral("发现的设备"), 12, theme::TextRole::Muted, nullptr, {.wrap = true}));
    heading->addStretch(1);
    discover_ = new components::BusyButton(QStringLiteral("connect-discover"), QStringLiteral("开始发现"),
                                           QStringLiteral("search"));
    heading->addWidget(discover_);
    column->addLayout(heading);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("connect-discovered-list"));
    discovered_list_ = new QVBoxLayout(list);
    discovered_list_->setContentsMargins(0, 0, 0, 0);
    discovered_list_->setSpacing(4);
    column->addWidget(list);
    return section;
}

void ConnectDialog::connect_signals() {
    // Enter from a field presses 连接, as enter_key.h describes.
    set_primary_action(connect_);
    connect(usb_tab_, &QPushButton::clicked, this, [this] { set_mode(0); });
    connect(tcp_tab_, &QPushButton::clicked, this, [this] { set_mode(1); });
    connect(connect_, &QPushButton::clicked, this, [this] { connect_device(); });
    connect(refresh_usb_, &QPushButton::clicked, this, [this] { start_refresh(state_, RefreshLog::Silent); });
    connect(discover_, &QPushButton::clicked, this, [this] { start_discovery(); });
}

void ConnectDialog::refresh() {
    usb_tab_->setChecked(!tcp_mode_);
    tcp_tab_->setChecked(tcp_mode_);
    theme::set_button_variant(usb_tab_, tcp_mode_ ? QStringLiteral("ghost") : QStringLiteral("primary"));
    theme::set_button_variant(tcp_tab_, tcp_mode_ ? QStringLiteral("primary") : QStringLiteral("ghost"));
    network_pane_->setVisible(tcp_mode_);
    usb_pane_->setVisible(!tcp_mode_);
    connect_->set_busy(busy_);
    // This is measured before the label changes: a change in visibility or text triggers the frame
    // refit below. isVisibleTo(this) ignores whether the dialog itself is already shown.
    const bool error_changed =
        error_label_->isVisibleTo(this) != error_.has_value() || error_label_->text() != error_.value_or(QString());
    error_label_->setVisible(error_.has_value());
    error_label_->setText(error_.value_or(QString()));
    // The discovered list belongs to network mode and hides together with the network pane.
    discovered_section_->setVisible(tcp_mode_);
    refresh_discovered();
    // The frame grows or shrinks by the error's lines below the fields, so
    // the fields keep their size and place.
    if (error_changed) fit_height();
}

void ConnectDialog::refresh_discovered() {
    const bool running = mdns_.running();
    std::vector<tarvintel_core::DiscoveredService> services = mdns_.snapshot();
    discover_->set_busy(running);
    discover_->setText(running ? QStringLiteral("发现中") : QStringLiteral("开始发现"));
    // Rows are rebuilt only when something changed, so a row under the
    // pointer survives the periodic redraw.
    if (list_built_ && running == shown_running_ && services == shown_services_) return;
    list_built_ = true;
    shown_running_ = running;
    shown_services_ = std::move(services);

    // Each item is taken out, and both its widget and the layout item are deleted, including the
    // empty-state label from the last build.
    while (QLayoutItem* item = discovered_list_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int rows = 0;
    for (const tarvintel_core::DiscoveredService& service : shown_services_) {
        const std::optional<DiscoveredRow> row = discovered_row(service);
        // Services that discovered_row cannot turn into a row are skipped and do not count toward
        // rows.
        if (!row) continue;
        // The click handler copies target, port and pairing out of the row, which ends with this
        // iteration, and is passed through guarded with this body.
        discovered_list_->addWidget(discovered_row_widget(
            *row, guarded(this, [this, target = row->target, port = row->port, pairing = row->pairing] {
                use_discovered_service(target, port, pairing);
            })));
        ++rows;
    }
    // The notice depends on rows, not on the list size, so a list of only unusable services shows
    // it too; its text follows whether discovery is running.
    if (rows == 0) {
        QLabel* empty = components::text_label(
            running ? QStringLiteral("正在发现设备…") : QStringLiteral("未发现设备，点击「开始发现」扫描局域网。"), 12,
            theme::TextRole::Muted, nullptr, {.wrap = true});
        empty->setObjectName(QStringLiteral("connect-discovered-empty"));
        discovered_list_->addWidget(empty);
    }
}

void ConnectDialog::set_mode(int index) {
    // Any nonzero index means TCP. The refit always runs because switching panes changes the
    // height even when the error stayed the same.
    tcp_mode_ = index != 0;
    refresh();
    fit_height();
}

void ConnectDialog::fit_height() {
    QWidget* frame = window();
    // Does nothing while the body is not yet in a frame (window() is the body itself) or while the
    // frame has no layout.
    if (frame == this || frame->layout() == nullptr) return;
    // The panes just shown or hidden have only marked this body's layout;
    // the frame's layout learns of the new size once both are redone.
    layout()->invalidate();
    layout()->activate();
    frame->layout()->invalidate();
    frame->layout()->activate();
    // adjustSize moves the frame to its new size hint, so it shrinks as well as grows.
    frame->adjustSize();
}

void ConnectDialog::connect_device() {
    const std::optional<HostPort> address =
        parse_address_fields(host_input_->text(), port_input_->text(), kDefaultPort);
    // No valid address: the error line shows and no job starts.
    if (!address) {
        error_ = QStringLiteral("请输入有效的地址（如 192.168.1.5:5555）");
        refresh();
        return;
    }
    // The old error is cleared and the button shows busy while adb runs.
    error_.reset();
    busy_ = true;
    refresh();

    // Bound to the window: an attempt outlives a closed dialog and still
    // logs and, on success, remembers the device, refreshes and toasts.
    QWidget* window = dialog_host(this);
    QPointer<ConnectDialog> dialog = this;
    QPointer<AppState> shared = &state_;
    run_job(
        window,
        [adb = state_.adb_path.string(), host = address->host.toStdString(), port = address->port] {
            return tarvintel_core::run_adb_connect(adb, host, {port});
        },
        [window, dialog, shared](const tarvintel_core::Result<tarvintel_core::ConnectedAddress>& result) {
            // finish_connect runs first, so the body's busy state and error line are updated
            // before report_connect may close the dialog.
            if (dialog) dialog->finish_connect(result);
            report_connect(window, shared.data(), dialog.data(), result);
        });
}

void ConnectDialog::finish_connect(const tarvintel_core::Result<tarvintel_core::ConnectedAddress>& result) {
    // Updates only the body's own view: busy is cleared, and the error is set to adb's formatted
    // message or cleared on success.
    busy_ = false;
    if (result.ok()) {
        error_.reset();
    } else {
        error_ = QString::fromStdString(result.error().fmt());
    }
    refresh();
}

void ConnectDialog::start_discovery() {
    // A returned message means discovery failed to start and is shown as the error. The callback
    // passed in refreshes the list, which rebuilds rows only when the snapshot changed.
    if (std::optional<std::string> failure = mdns::start_discovery(mdns_, this, [this] { refresh_discovered(); })) {
        error_ = QString::fromStdString(*failure);
        refresh();
    }
}

void ConnectDialog::use_discovered_service(const QString& target, uint16_t port, bool pairing) {
    // A pairing service opens the pairing dialog over this one; any other service fills the
    // address and port fields for a manual 连接.
    if (pairing) {
        PairingDialog::open(this, state_, target, port, pairing_links());
        return;
    }
    host_input_->setText(target);
    port_input_->setText(QString::number(port));
}

}  // namespace tarvintel_ui::dialogs

namespace tarvintel_ui::dialogs {

// Both callbacks hold a QPointer to this body and do nothing once it is gone. connect_port
// searches the current snapshot for a non-pairing service on the same host and returns its port;
// for example, a host that offers only a pairing service yields nullopt.
PairingLinks ConnectDialog::pairing_links() {
    PairingLinks links;
    links.connect_port = [dialog = QPointer<ConnectDialog>(this)](const QString& host) -> std::optional<uint16_t> {
        if (!dialog) return std::nullopt;
        for (const tarvintel_core::DiscoveredService& service : dialog->mdns_.snapshot()) {
            const std::optional<DiscoveredRow> row = discovered_row(service);
            if (row && !row->pairing && row->target == host) return row->port;
        }
        return std::nullopt;
    };
    links.paired_only = [dialog = QPointer<ConnectDialog>(this)](const QString& host) {
        if (dialog) dialog->await_connect_port(host);
    };
    return links;
}

// Puts the paired host in the address field, clears the port and switches to TCP mode, which
// refits the frame. It then focuses the port field so the user can type it.
void ConnectDialog::await_connect_port(const QString& host) {
    host_input_->setText(host);
    port_input_->clear();
    set_mode(1);
    port_input_->setFocus();
}

}  // namespace tarvintel_ui::dialogs

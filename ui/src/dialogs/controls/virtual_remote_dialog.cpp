/*
 * Builds a television remote whose key buttons send remote keys to the device selected in
 * AppState, with failures shown in an error line. A plain key sends once through run_job when
 * clicked. A repeating key starts a KeyRepeat when held, and that repeat is given the shared
 * held_key_ value and its own keycode. held_key_ holds the code of the key being held and is set
 * to 0 on let-go, on losing activation, on hiding and when the selected serial changes. Each
 * result reaches apply_send_result or apply_repeat_result, which set error_ and call refresh;
 * refresh alone writes the device line, the error line and the keys' enabled state.
 */
#include "dialogs/controls/virtual_remote_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/text_label.h"
#include "dialogs/common/dialog_stack.h"
#include "dialogs/common/footer_row.h"
#include "dialogs/common/view_dialog.h"
#include "dialogs/controls/remote_key_button.h"
#include "dialogs/controls/remote_keys.h"
#include "state/app_state.h"
#include "state/run_job.h"
#include "theme/theme.h"

namespace tarvintel_ui::dialogs {
namespace {

using tarvintel_core::AdbOutput;
using tarvintel_core::RemoteKey;
using tarvintel_core::Result;

// An empty fixed-size widget that keeps a slot open: the pad's corners, the top of the channel
// column and the last slot of the digit block.
QWidget* blank() {
    auto* box = new QWidget;
    box->setFixedSize(60, 24);
    return box;
}

// A row whose items go between two stretches: add them with add_centred.
QHBoxLayout* centred_row() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The two stretches must both exist before any item is added, because add_centred inserts in
    // front of the last one.
    row->addStretch(1);
    row->addStretch(1);
    return row;
}

// Inserting at count() - 1 puts the item just before the trailing stretch. With only the two
// stretches, count is 2 and the item goes to index 1; after that, count is 3 and the next item
// goes to index 2, so items keep the order they were added in.
void add_centred(QHBoxLayout* row, QWidget* item) { row->insertWidget(row->count() - 1, item); }

QString label_of(RemoteKey key) { return QString::fromUtf8(key_label(key)); }

// "{label} {verb}失败：{error}" or "{label} {verb}失败（status={code}）"; none on success.
std::optional<QString> failure_text(RemoteKey key, const Result<AdbOutput>& result, const QString& verb) {
    // A failed Result, meaning the command gave no output, is reported before any exit code is
    // looked at.
    if (!result)
        return QStringLiteral("%1 %2失败：%3").arg(label_of(key), verb, QString::fromStdString(result.error().fmt()));
    // The command ran but reported failure. For example, exit code 1 gives "{label}
    // 发送失败（status=1）".
    if (result->exit_code != 0) {
        return QStringLiteral("%1 %2失败（status=%3）").arg(label_of(key), verb, QString::number(result->exit_code));
    }
    return std::nullopt;
}

}  // namespace

VirtualRemoteDialog::VirtualRemoteDialog(AppState& state)
    : state_(state), held_key_(std::make_shared<std::atomic<uint32_t>>(0)) {
    build_ui();
    // Recorded after build_ui and before the connect, so the first change of state is compared
    // against the device shown at opening.
    shown_serial_ = state_.active_serial;
    connect(&state_, &AppState::changed, this, [this] { on_app_state_changed(); });
    refresh();
}

void VirtualRemoteDialog::on_app_state_changed() {
    // A key held for one device must not go on pressing another.
    if (state_.active_serial != shown_serial_) release_key();
    shown_serial_ = state_.active_serial;
    refresh();
}

void VirtualRemoteDialog::changeEvent(QEvent* event) {
    // The base handler runs first; the release then only reacts to a change that has already been
    // applied.
    QWidget::changeEvent(event);
    // Without focus the release of the mouse button may never reach us.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) release_key();
}

void VirtualRemoteDialog::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closing the dialog hides it, so a key still held stops here as well.
    release_key();
}

void VirtualRemoteDialog::open(QWidget* window, AppState& state) {
    open_view_dialog(window, QStringLiteral("遥控器"), 340, new VirtualRemoteDialog(state));
}

// Rows from top to bottom: the device line, the system keys, volume/pad/channel, the digits, two
// media rows, the error line and the footer.
void VirtualRemoteDialog::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(8);
    device_line_ = components::text_label(QString(), 12, theme::TextRole::Muted, nullptr,
                                          {.id = QStringLiteral("remote-device"), .wrap = true});
    root->addWidget(device_line_);

    QHBoxLayout* top = centred_row();
    for (RemoteKey key : {RemoteKey::Power, RemoteKey::Home, RemoteKey::Back, RemoteKey::Menu, RemoteKey::Settings}) {
        add_centred(top, key_button(key));
    }
    root->addLayout(top);
    root->addWidget(build_middle_block());
    root->addWidget(build_digit_block());

    // Seven media faces do not fit the dialog's width in one row.
    QHBoxLayout* media = centred_row();
    for (RemoteKey key : {RemoteKey::PlayPause, RemoteKey::Info, RemoteKey::Tv, RemoteKey::Guide}) {
        add_centred(media, key_button(key));
    }
    root->addLayout(media);
    QHBoxLayout* more_media = centred_row();
    for (RemoteKey key : {RemoteKey::TvInput, RemoteKey::Sleep, RemoteKey::WakeUp})
        add_centred(more_media, key_button(key));
    root->addLayout(more_media);

    error_line_ = components::text_label(QString(), 12, theme::TextRole::Danger, nullptr,
                                         {.id = QStringLiteral("remote-error"), .wrap = true});
    root->addWidget(error_line_);
    root->addWidget(build_footer());
}

// Every button is stored in keys_, so refresh can enable or disable all of them together.
// Repeating keys react to held and let_go instead of clicked. NoFocus stops a click from taking
// keyboard focus.
QWidget* VirtualRemoteDialog::key_button(RemoteKey key) {
    const RemoteKeyLook& look = remote_key_look(key);
    auto* button = new RemoteKeyButton(QString::fromUtf8(look.face), look.width);
    button->setObjectName(
        QStringLiteral("remote-key-%1-%2").arg(tarvintel_core::remote_key_code(key)).arg(QString::fromUtf8(look.face)));
    button->setFocusPolicy(Qt::NoFocus);
    theme::set_text_size(button, 12);
    if (look.repeats) {
        connect(button, &RemoteKeyButton::held, this, [this, key] { start_key_repeat(key); });
        connect(button, &RemoteKeyButton::let_go, this, [this] { release_key(); });
    } else {
        connect(button, &QPushButton::clicked, this, [this, key] { send_key(key); });
    }
    keys_.push_back(button);
    return button;
}

QHBoxLayout* VirtualRemoteDialog::digit_row(RemoteKey first, RemoteKey second, RemoteKey third) {
    QHBoxLayout* row = centred_row();
    for (RemoteKey key : {first, second, third}) add_centred(row, key_button(key));
    return row;
}

// Three columns sit between two stretches: volume keys, a 3 by 3 direction pad, and the channel
// keys.
QWidget* VirtualRemoteDialog::build_middle_block() {
    auto* block = new QWidget;
    auto* layout = new QHBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);

    auto* volume = new QVBoxLayout;
    volume->setSpacing(4);
    for (RemoteKey key : {RemoteKey::VolumeDown, RemoteKey::Mute, RemoteKey::VolumeUp})
        volume->addWidget(key_button(key));
    layout->addLayout(volume);

    auto* pad = new QVBoxLayout;
    pad->setSpacing(4);
    const RemoteKey none = RemoteKey::Enter;  // stands for a blank: Enter has no button
    const RemoteKey rows[3][3] = {{none, RemoteKey::Up, none},
                                  {RemoteKey::Left, RemoteKey::Center, RemoteKey::Right},
                                  {none, RemoteKey::Down, none}};
    for (const auto& keys : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        for (RemoteKey key : keys) row->addWidget(key == none ? blank() : key_button(key));
        pad->addLayout(row);
    }
    layout->addLayout(pad);

    auto* channel = new QVBoxLayout;
    channel->setSpacing(4);
    // The blank moves the two channel keys down by one slot.
    channel->addWidget(blank());
    for (RemoteKey key : {RemoteKey::ChannelDown, RemoteKey::ChannelUp}) channel->addWidget(key_button(key));
    layout->addLayout(channel);
    layout->addStretch(1);
    return block;
}

// Digits 1 to 9 fill three rows of three. The last row holds Delete, 0 and a blank, so 0 lines up
// under 8.
QWidget* VirtualRemoteDialog::build_digit_block() {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(digit_row(RemoteKey::Digit1, RemoteKey::Digit2, RemoteKey::Digit3));
    layout->addLayout(digit_row(RemoteKey::Digit4, RemoteKey::Digit5, RemoteKey::Digit6));
    layout->addLayout(digit_row(RemoteKey::Digit7, RemoteKey::Digit8, RemoteKey::Digit9));
    QHBoxLayout* last = centred_row();
    add_centred(last, key_button(RemoteKey::Delete));
    add_centred(last, key_button(RemoteKey::Digit0));
    add_centred(last, blank());
    layout->addLayout(last);
    return block;
}

QWidget* VirtualRemoteDialog::build_footer() {
    auto* close = new QPushButton(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("remote-close"));
    connect(close, &QPushButton::clicked, this, [this] { close_dialog_of(this); });
    return footer_row(close);
}

// Keys are enabled only while a serial is selected. The error line is hidden whenever error_ is
// empty.
void VirtualRemoteDialog::refresh() {
    const std::optional<std::string>& serial = state_.active_serial;
    device_line_->setText(serial ? QStringLiteral("当前设备：%1").arg(QString::fromStdString(*serial))
                                 : QStringLiteral("请先连接设备"));
    for (QPushButton* key : keys_) key->setEnabled(serial.has_value());
    error_line_->setVisible(error_.has_value());
    error_line_->setText(error_.value_or(QString()));
}

std::optional<VirtualRemoteDialog::Target> VirtualRemoteDialog::selected_target() {
    if (!state_.active_serial) {
        error_ = QStringLiteral("请先连接设备");
        refresh();
        return std::nullopt;
    }
    // The adb path and serial are copied at this point, so a later change of selection does not
    // alter a send that is already under way.
    return Target{state_.adb_path.string(), *state_.active_serial};
}

// One send per click. The work lambda captures the target and the key by value, and the result
// goes to apply_send_result.
void VirtualRemoteDialog::send_key(RemoteKey key) {
    const std::optional<Target> target = selected_target();
    if (!target) return;
    run_job(
        this,
        [target = *target, key] { return tarvintel_core::adb_send_remote_key(target.adb_path, target.serial, key); },
        [this, key](const Result<AdbOutput>& result) { apply_send_result(key, result); });
}

void VirtualRemoteDialog::start_key_repeat(RemoteKey key) {
    const std::optional<Target> target = selected_target();
    if (!target) return;
    // Storing this key's code replaces any code stored earlier, so only one key counts as held at
    // a time.
    const uint32_t keycode = tarvintel_core::remote_key_code(key);
    held_key_->exchange(keycode);
    // The repeat is created with this dialog as its parent and is given the shared held key
    // together with its own keycode. Each result goes to apply_repeat_result.
    auto* repeat = new KeyRepeat(
        this, held_key_, keycode,
        [target = *target, key] { return tarvintel_core::adb_send_remote_key(target.adb_path, target.serial, key); },
        [this, key](const Result<AdbOutput>& result) { apply_repeat_result(key, result); });
    repeat->start();
}

// Called on let_go, on deactivation, on hide and when the serial changes. Writing 0 means no key
// is held.
void VirtualRemoteDialog::release_key() { held_key_->exchange(0); }

void VirtualRemoteDialog::apply_send_result(RemoteKey key, const Result<AdbOutput>& result) {
    // error_ is replaced on every single send, so a successful send clears an earlier error.
    error_ = failure_text(key, result, QStringLiteral("发送"));
    refresh();
}

void VirtualRemoteDialog::apply_repeat_result(RemoteKey key, const Result<AdbOutput>& result) {
    // A repeat only ever adds a failure: an earlier one stays visible.
    if (std::optional<QString> failure = failure_text(key, result, QStringLiteral("连发"))) error_ = std::move(failure);
    // The refresh runs even on success, because the selection may have changed since the repeat
    // started.
    refresh();
}

}  // namespace tarvintel_ui::dialogs

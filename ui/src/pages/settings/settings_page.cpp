#include "pages/settings/settings_page.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "state/adb_lookup.h"
#include "state/app_state.h"
#include "components/toast_host.h"
#include "dialogs/common/refresh_devices.h"
#include "process/locations.h"
#include "pages/settings/setting_inputs.h"
#include "pages/settings/settings_writer.h"
#include "store/app_log.h"
#include "store/settings_normalize.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::settings {

using tarvintel_core::Settings;
using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;

SettingsPage::SettingsPage(AppState& state, QWidget* parent, PageBuild build)
    : DeferredPage(build, parent), state_(state), settings_(state.settings) {
    adb_settle_timer_ = new QTimer(this);
    adb_settle_timer_->setSingleShot(true);
    adb_settle_timer_->setInterval(kSettleMs);
    adb_writer_ = new SettingsWriter(
        tarvintel_core::data_dir(), [this](const WrittenSettings& written) { apply_written_adb_path(written); }, this);
    build_when_due();
}

void SettingsPage::build() {
    build_ui();
    connect_signals();
    refresh();
}

SettingsPage::~SettingsPage() {
    if (adb_path_edited_) {
        adb_path_edited_ = false;
        settings_.adb_path = read_optional_text(adb_path_input_->text());
        adopt_unedited_keys();
        adb_writer_->submit(settings_);
    }
    // Nothing of the page is touched once it closes: a failure is only logged.
    if (auto written = adb_writer_->flush(); written && written->error) {
        tarvintel_core::app_log(tarvintel_core::LogLevel::Error, "保存设置失败：" + *written->error);
    }
}

QLineEdit* SettingsPage::make_input(const QString& id, const QString& initial_text, const QString& placeholder) {
    auto* input = new QLineEdit(initial_text, this);
    input->setObjectName(id);
    input->setPlaceholderText(placeholder);
    return input;
}

void SettingsPage::connect_signals() {
    // textEdited fires for the user's edits only; texts written by the page
    // itself (setText) save nothing.
    connect(accent_input_, &QLineEdit::textEdited, this, [this] { save_accent(); });
    connect(font_scale_input_, &QLineEdit::textEdited, this, [this] { save_font_scale(); });
    connect(terminal_font_size_input_, &QLineEdit::textEdited, this, [this] { save_terminal_font_size(); });
    connect(history_days_input_, &QLineEdit::textEdited, this, [this] { save_history_days(); });
    // A key costs only a timer restart; the text is saved once it settles.
    connect(adb_path_input_, &QLineEdit::textEdited, this, [this] {
        adb_path_edited_ = true;
        adb_settle_timer_->start();
    });
    connect(adb_settle_timer_, &QTimer::timeout, this, [this] { save_adb_path(); });
    adb_path_input_->installEventFilter(this);
    font_scale_input_->installEventFilter(this);
    terminal_font_size_input_->installEventFilter(this);

    connect(theme_group_, &QButtonGroup::idClicked, this, [this](int index) { set_theme(theme_from_index(index)); });
    for (size_t i = 0; i < swatches_.size(); ++i) {
        connect(swatches_[i], &QPushButton::clicked, this, [this, skin = static_cast<Skin>(i)] { set_skin(skin); });
    }
    connect(always_on_top_, &QCheckBox::clicked, this, [this](bool on) { set_always_on_top(on); });
    connect(findChild<QPushButton*>(QStringLiteral("settings-pick-adb")), &QPushButton::clicked, this,
            [this] { pick_adb_path(); });
    connect(findChild<QPushButton*>(QStringLiteral("settings-clear-history")), &QPushButton::clicked, this,
            [this] { open_clear_history_confirm(); });
    connect(findChild<QPushButton*>(QStringLiteral("settings-open-config-dir")), &QPushButton::clicked, this,
            [this] { open_config_dir(); });
    connect(findChild<QPushButton*>(QStringLiteral("settings-reset")), &QPushButton::clicked, this,
            [this] { open_reset_confirm(); });
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == adb_path_input_) save_adb_path();
        // Leaving a float input shows what was stored: the clamped value, or
        // the last accepted one after a text that was not a number.
        if (watched == font_scale_input_) font_scale_input_->setText(number_text(settings_.font_scale));
        if (watched == terminal_font_size_input_) {
            terminal_font_size_input_->setText(number_text(settings_.terminal_font_size));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPage::save_accent() {
    const QString text = accent_input_->text().trimmed();
    if (text.isEmpty()) {
        settings_.accent.reset();
        accent_invalid_ = false;
    } else {
        settings_.accent = tarvintel_core::normalize_accent(text.toStdString());
        accent_invalid_ = !settings_.accent.has_value();
    }
    commit_edit();
}

void SettingsPage::save_font_scale() {
    const std::optional<float> value = read_float_input(font_scale_input_->text());
    if (!value) return;
    settings_.font_scale = tarvintel_core::clamp_font_scale(*value);
    commit_edit();
}

void SettingsPage::save_terminal_font_size() {
    const std::optional<float> value = read_float_input(terminal_font_size_input_->text());
    if (!value) return;
    settings_.terminal_font_size = tarvintel_core::clamp_terminal_font_size(*value);
    commit_edit();
}

void SettingsPage::save_history_days() {
    const std::optional<uint32_t> value = read_days_input(history_days_input_->text());
    if (!value) return;
    settings_.history_days = tarvintel_core::clamp_history_days(*value);
    commit_edit();
}

void SettingsPage::hideEvent(QHideEvent* event) {
    save_adb_path();
    QWidget::hideEvent(event);
}

void SettingsPage::save_adb_path() {
    adb_settle_timer_->stop();
    if (!adb_path_edited_) return;
    adb_path_edited_ = false;
    settings_.adb_path = read_optional_text(adb_path_input_->text());
    adopt_unedited_keys();
    adb_writer_->submit(settings_);
}

bool SettingsPage::adb_path_settled() const { return !adb_path_edited_ && adb_writer_->idle(); }

void SettingsPage::apply_written_adb_path(const WrittenSettings& written) {
    if (written.adb_path) {
        state_.settings.adb_path = written.settings.adb_path;
        state_.adb_path = *written.adb_path;
        state_.notify();
        refresh_adb_status();
    }
    if (written.notice.refresh_devices) dialogs::refresh_devices(state_);
    if (written.error) return report_save_failure(*written.error);
    show_settings_toast(written.notice.toast);
}

void SettingsPage::set_theme(ThemePreference theme) {
    settings_.theme = theme;
    commit_edit();
}

void SettingsPage::set_skin(Skin skin) {
    settings_.skin = skin;
    commit_edit();
}

void SettingsPage::set_always_on_top(bool on) {
    settings_.always_on_top = on;
    commit_edit();
}

void SettingsPage::adopt_unedited_keys() {
    settings_.window_title = state_.settings.window_title;
    settings_.file_sort = state_.settings.file_sort;
    settings_.api_url = state_.settings.api_url;
}

void SettingsPage::commit_edit() {
    adopt_unedited_keys();
    save_and_apply();
}

void SettingsPage::save_and_apply(WriteNotice notice) {
    adb_writer_->submit(settings_, std::move(notice));
    state_.settings = settings_;
    state_.notify();
    theme::apply_theme(settings_.theme, settings_.skin, settings_.accent);
    window()->setWindowTitle(QString::fromStdString(settings_.window_title_or_default()));
    refresh();
}

void SettingsPage::show_settings_toast(const QString& text) {
    components::toast(this, components::ToastKind::Success, text);
}

void SettingsPage::report_save_failure(const std::string& error) {
    const std::string text = "保存设置失败：" + error;
    tarvintel_core::app_log(tarvintel_core::LogLevel::Error, text);
    components::toast(this, components::ToastKind::Error, QString::fromStdString(text));
}

}  // namespace tarvintel_ui::pages::settings

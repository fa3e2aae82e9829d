#include "pages/settings/settings_page.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

#include "state/adb_lookup.h"
#include "state/app_state.h"
#include "components/toast_host.h"
#include "dialogs/common/reload_devices.h"
#include "process/locations.h"
#include "pages/settings/setting_inputs.h"
#include "pages/settings/settled_input.h"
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
    // Only written: the window may be going away, so nothing is applied.
    const bool adb_path_pending = adb_path_edits_ && adb_path_edits_->take_pending();
    if (adb_path_pending) settings_.adb_path = read_optional_text(adb_path_input_->text());
    if (take_pending_values() || adb_path_pending) {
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
    connect_settled_inputs();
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

void SettingsPage::connect_settled_inputs() {
    accent_edits_ = new SettledInput(accent_input_, kSettleMs, [this] { save_accent(); });
    font_scale_edits_ = new SettledInput(font_scale_input_, kSettleMs, [this] { save_font_scale(); });
    terminal_font_size_edits_ =
        new SettledInput(terminal_font_size_input_, kSettleMs, [this] { save_terminal_font_size(); });
    history_days_edits_ = new SettledInput(history_days_input_, kSettleMs, [this] { save_history_days(); });
    adb_path_edits_ = new SettledInput(adb_path_input_, kSettleMs, [this] {
        settings_.adb_path = read_optional_text(adb_path_input_->text());
        adopt_unedited_keys();
        adb_writer_->submit(settings_);
    });
    // Leaving a float input shows what was stored: the clamped value, or the
    // last accepted one after a text that was not a number.
    connect(font_scale_edits_, &SettledInput::left, this,
            [this] { font_scale_input_->setText(number_text(settings_.font_scale)); });
    connect(terminal_font_size_edits_, &SettledInput::left, this,
            [this] { terminal_font_size_input_->setText(number_text(settings_.terminal_font_size)); });
}

bool SettingsPage::take_accent() {
    const QString text = accent_input_->text().trimmed();
    if (text.isEmpty()) {
        settings_.accent.reset();
        accent_invalid_ = false;
    } else {
        settings_.accent = tarvintel_core::normalize_accent(text.toStdString());
        accent_invalid_ = !settings_.accent.has_value();
    }
    return true;
}

bool SettingsPage::take_font_scale() {
    const std::optional<float> value = read_float_input(font_scale_input_->text());
    if (value) settings_.font_scale = tarvintel_core::clamp_font_scale(*value);
    return value.has_value();
}

bool SettingsPage::take_terminal_font_size() {
    const std::optional<float> value = read_float_input(terminal_font_size_input_->text());
    if (value) settings_.terminal_font_size = tarvintel_core::clamp_terminal_font_size(*value);
    return value.has_value();
}

bool SettingsPage::take_history_days() {
    const std::optional<uint32_t> value = read_days_input(history_days_input_->text());
    if (value) settings_.history_days = tarvintel_core::clamp_history_days(*value);
    return value.has_value();
}

void SettingsPage::save_accent() {
    if (take_accent()) commit_edit();
}

void SettingsPage::save_font_scale() {
    if (take_font_scale()) commit_edit();
}

void SettingsPage::save_terminal_font_size() {
    if (take_terminal_font_size()) commit_edit();
}

void SettingsPage::save_history_days() {
    if (take_history_days()) commit_edit();
}

bool SettingsPage::take_pending_values() {
    if (!built()) return false;
    const std::pair<SettledInput*, bool (SettingsPage::*)()> inputs[] = {
        {accent_edits_, &SettingsPage::take_accent},
        {font_scale_edits_, &SettingsPage::take_font_scale},
        {terminal_font_size_edits_, &SettingsPage::take_terminal_font_size},
        {history_days_edits_, &SettingsPage::take_history_days},
    };
    bool taken = false;
    for (const auto& [edits, take] : inputs) {
        if (edits->take_pending() && (this->*take)()) taken = true;
    }
    return taken;
}

std::array<SettledInput*, 5> SettingsPage::text_inputs() const {
    return {accent_edits_, font_scale_edits_, terminal_font_size_edits_, history_days_edits_, adb_path_edits_};
}

void SettingsPage::drop_pending_edits() {
    if (!built()) return;
    for (SettledInput* edits : text_inputs()) {
        (void)edits->take_pending();
    }
}

void SettingsPage::settle_inputs() {
    if (!built()) return;
    for (SettledInput* edits : text_inputs()) {
        edits->settle();
    }
}

bool SettingsPage::inputs_settled() const {
    if (!built()) return true;
    for (const SettledInput* edits : text_inputs()) {
        if (edits->pending()) return false;
    }
    return true;
}

void SettingsPage::hideEvent(QHideEvent* event) {
    settle_inputs();
    QWidget::hideEvent(event);
}

void SettingsPage::save_adb_path() {
    if (adb_path_edits_) adb_path_edits_->settle();
}

bool SettingsPage::adb_path_settled() const {
    return !(adb_path_edits_ && adb_path_edits_->pending()) && adb_writer_->idle();
}

void SettingsPage::apply_written_adb_path(const WrittenSettings& written) {
    if (written.adb_path) {
        state_.settings.adb_path = written.settings.adb_path;
        state_.adb_path = *written.adb_path;
        state_.notify();
        refresh_adb_status();
    }
    if (written.notice.reload_devices) dialogs::reload_devices(state_);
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
    // A text still settling is saved along, never overwritten by its old value.
    (void)take_pending_values();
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

/*
 * Implements the settings page: each form choice or settled text lands in the page's own copy,
 * settings_, and ends in save_and_apply. That call folds any still-settling text into the copy,
 * submits it to the SettingsWriter, publishes it to the shared AppState and re-applies theme and
 * window title. Text inputs go through SettledInput, whose callback runs a take_* method that
 * parses the text and then commits. The adb path is the exception: its settled text is submitted
 * directly, and the shared state learns the new path only when the writer reports back through
 * apply_written_adb_path. Widgets exist only after build(), so most helpers check built() or a
 * null pointer first.
 */
#include "pages/settings/settings_page.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>
#include <utility>

#include "components/file_picker.h"
#include "components/safe_open.h"
#include "components/toast_host.h"
#include "dialogs/common/confirmations.h"
#include "pages/settings/setting_inputs.h"
#include "pages/settings/settings_form.h"
#include "pages/settings/settings_writer.h"
#include "pages/settings/settled_input.h"
#include "process/locations.h"
#include "state/adb_lookup.h"
#include "state/app_state.h"
#include "state/device_history.h"
#include "state/device_refresh.h"
#include "state/guarded.h"
#include "store/app_log.h"
#include "store/settings_normalize.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::settings {

namespace fs = std::filesystem;
using tarvintel_core::Settings;
using tarvintel_core::Skin;
using tarvintel_core::ThemePreference;

namespace {

bool is_existing_dir(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

// The writer is made before build_when_due, so the destructor can always reach it even when the
// widgets were never built. It writes into data_dir and hands each result to
// apply_written_adb_path.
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

// The adb path is checked on its own because take_pending_values covers only the other four
// inputs. On a page that was never built, both checks are false, so nothing is submitted and only
// the flush runs.
SettingsPage::~SettingsPage() {
    // Only written: the window may be going away, so nothing is applied.
    const bool adb_path_pending = adb_path_edits_ && adb_path_edits_->take_pending();
    if (adb_path_pending) settings_.adb_path = read_optional_text(adb_path_input_->text());
    // adopt_unedited_keys runs before the submit, so keys saved elsewhere since the page copied
    // them are not written back with stale values.
    if (take_pending_values() || adb_path_pending) {
        adopt_unedited_keys();
        adb_writer_->submit(settings_);
    }
    // Nothing of the page is touched once it closes: a failure is only logged.
    if (auto written = adb_writer_->flush(); written && written->error) {
        tarvintel_core::app_log(tarvintel_core::LogLevel::Error, "保存设置失败：" + *written->error);
    }
}

void SettingsPage::build_ui() {
    // The inputs first, in the order the page creates them.
    accent_input_ = make_input(QStringLiteral("settings-accent"), QString::fromStdString(settings_.accent.value_or("")),
                               QStringLiteral("#RRGGBB（留空用默认品牌蓝）"));
    font_scale_input_ = make_input(QStringLiteral("settings-font-scale"), number_text(settings_.font_scale),
                                   QStringLiteral("0.8 – 1.5"));
    terminal_font_size_input_ = make_input(QStringLiteral("settings-terminal-font-size"),
                                           number_text(settings_.terminal_font_size), QStringLiteral("10 – 24"));
    history_days_input_ = make_input(QStringLiteral("settings-history-days"), QString::number(settings_.history_days),
                                     QStringLiteral("0 = 不清理"));
    adb_path_input_ =
        make_input(QStringLiteral("settings-adb-path"), QString::fromStdString(settings_.adb_path.value_or("")),
                   QStringLiteral("如 /usr/bin/%1，留空自动查找").arg(tarvintel_core::kAdbExecutable));
    form_ = new SettingsForm(
        {accent_input_, font_scale_input_, terminal_font_size_input_, history_days_input_, adb_path_input_}, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(form_);
}

QLineEdit* SettingsPage::make_input(const QString& id, const QString& initial_text, const QString& placeholder) {
    auto* input = new QLineEdit(initial_text, this);
    input->setObjectName(id);
    input->setPlaceholderText(placeholder);
    return input;
}

void SettingsPage::connect_signals() {
    connect_settled_inputs();
    connect(form_, &SettingsForm::theme_chosen, this, [this](int index) { set_theme(theme_from_index(index)); });
    connect(form_, &SettingsForm::skin_chosen, this, [this](Skin skin) { set_skin(skin); });
    connect(form_, &SettingsForm::always_on_top_clicked, this, [this](bool on) { set_always_on_top(on); });
    connect(form_, &SettingsForm::pick_adb_clicked, this, [this] { pick_adb_path(); });
    connect(form_, &SettingsForm::clear_history_clicked, this, [this] { open_clear_history_confirm(); });
    connect(form_, &SettingsForm::open_config_dir_clicked, this, [this] { open_config_dir(); });
    connect(form_, &SettingsForm::reset_clicked, this, [this] { open_reset_confirm(); });
}

// form_ is null before build(). accent_invalid_ is passed along so the form can mark an accent
// text that did not normalize.
void SettingsPage::refresh() {
    if (built()) form_->refresh(settings_, accent_invalid_);
}

void SettingsPage::refresh_adb_status() {
    if (built()) form_->refresh_adb_status(settings_);
}

// Every input gets the same kSettleMs pause. Each wrapper is parented to its input, so it lives
// and dies with it.
void SettingsPage::connect_settled_inputs() {
    accent_edits_ = new SettledInput(accent_input_, kSettleMs, [this] { save_accent(); });
    font_scale_edits_ = new SettledInput(font_scale_input_, kSettleMs, [this] { save_font_scale(); });
    terminal_font_size_edits_ =
        new SettledInput(terminal_font_size_input_, kSettleMs, [this] { save_terminal_font_size(); });
    history_days_edits_ = new SettledInput(history_days_input_, kSettleMs, [this] { save_history_days(); });
    // This submit uses submit's default notice, which asks for adb to be resolved again. settings_
    // is not published here; the shared state gets the path only when apply_written_adb_path
    // receives the write's result.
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

// Always true. An empty text clears the accent, and a text that normalize_accent rejects also
// leaves the accent unset but raises accent_invalid_. Both cases therefore still save.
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

// A text that does not parse leaves settings_ unchanged and nothing is saved. A number is clamped
// before it is stored, so the saved value can differ from the typed text until focus leaves.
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

// settle has already taken the accent's pending flag before this runs, so the save_and_apply
// inside commit_edit does not take the accent a second time.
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

// Example: typing a font scale and then choosing a skin within kSettleMs saves the new scale along
// with the skin. take_pending also stops that input's timer, so the scale is not saved again
// later.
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
        // take_pending runs first, so a pending edit is cleared even when its text fails to parse;
        // taken is true only if some text gave a value.
        if (edits->take_pending() && (this->*take)()) taken = true;
    }
    return taken;
}

std::array<SettledInput*, 5> SettingsPage::text_inputs() const {
    return {accent_edits_, font_scale_edits_, terminal_font_size_edits_, history_days_edits_, adb_path_edits_};
}

// Clears every pending flag and timer without storing the texts. reset needs this so that typed
// values are not folded back over the defaults.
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

// Settles before hiding, so a text typed just before leaving the page is saved now instead of on a
// hidden page's timer.
void SettingsPage::hideEvent(QHideEvent* event) {
    settle_inputs();
    QWidget::hideEvent(event);
}

void SettingsPage::save_adb_path() {
    if (adb_path_edits_) adb_path_edits_->settle();
}

// Both halves are needed: a pending edit has not been submitted yet, and a submitted one may still
// be running on the settings file's writer.
bool SettingsPage::adb_path_settled() const {
    return !(adb_path_edits_ && adb_path_edits_->pending()) && adb_writer_->idle();
}

// Only a write submitted with resolve_adb carries adb_path. In that case only the adb_path key is
// copied into the shared settings, and the resolved path becomes state_.adb_path. The device
// reload runs even after a failed write. A failure skips the success toast and is logged and
// toasted instead.
void SettingsPage::apply_written_adb_path(const WrittenSettings& written) {
    if (written.adb_path) {
        state_.settings.adb_path = written.settings.adb_path;
        state_.adb_path = *written.adb_path;
        state_.notify();
        refresh_adb_status();
    }
    if (written.notice.reload_devices) start_refresh(state_, RefreshLog::Silent);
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

// ---- the actions behind the buttons ----

std::optional<fs::path> SettingsPage::adb_picker_start_dir() const {
    // Example: a stored path /opt/tools/adb opens in /opt/tools when that folder exists. A bare
    // name such as adb has an empty parent and falls through to the bin folder beside the
    // executable, then to nullopt.
    if (settings_.adb_path) {
        const fs::path parent = fs::path(*settings_.adb_path).parent_path();
        if (is_existing_dir(parent)) return parent;
    }
    const fs::path beside_exe = tarvintel_core::exe_dir() / "bin";
    if (is_existing_dir(beside_exe)) return beside_exe;
    return std::nullopt;
}

void SettingsPage::pick_adb_path() {
    // Opened without blocking; every click gets a dialog of its own. A choice
    // made after the page is gone reaches nothing.
    QFileDialog* picker =
        components::file_picker(window(), QStringLiteral("选择 adb 可执行文件"), QStringLiteral("可执行文件 (*)"));
    picker->setObjectName(QStringLiteral("settings-adb-picker"));
    if (const auto start = adb_picker_start_dir()) picker->setDirectory(QString::fromStdString(start->string()));
    connect(picker, &QFileDialog::fileSelected, this,
            [this](const QString& file) { set_adb_path(fs::path(file.toStdString())); });
    picker->open();
}

// The text is set from code, which leaves nothing pending. Any edit typed earlier is dropped so
// its timer cannot later save the older text over the chosen path. The stored value is taken from
// the displayed text so the two match.
void SettingsPage::set_adb_path(const fs::path& path) {
    const QString text = QString::fromStdString(path.string());  // invalid bytes become U+FFFD
    adb_path_input_->setText(text);
    if (adb_path_edits_) (void)adb_path_edits_->take_pending();
    settings_.adb_path = text.toStdString();
    adopt_unedited_keys();
    tarvintel_core::app_log(tarvintel_core::LogLevel::Info, "已设置 adb 路径：" + text.toStdString());
    // The devices are listed again once the new path is written and resolved.
    save_and_apply({QStringLiteral("已设置 adb 路径"), true, true});
}

void SettingsPage::open_config_dir() {
    const fs::path dir = tarvintel_core::data_dir();
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    const QString failure = components::open_local_path_reporting(QString::fromStdString(dir.string()));
    if (!failure.isEmpty()) {
        components::toast(this, components::ToastKind::Error, QStringLiteral("打开配置目录失败：%1").arg(failure));
    }
}

void SettingsPage::open_clear_history_confirm() {
    // The shared history is cleared even when the page is gone by the answer.
    QPointer<AppState> shared = &state_;
    // The callback captures a QPointer instead of this; it is null if the AppState was destroyed
    // before the answer. The toast goes to the window the dialog passes in.
    dialogs::confirm_clear_history(this, [shared](QWidget* window) {
        if (!shared) return;
        clear_device_history(*shared);
        tarvintel_core::app_log(tarvintel_core::LogLevel::Info, "已清空设备历史");
        components::toast(window, components::ToastKind::Success, QStringLiteral("设备历史已清空"));
    });
}

void SettingsPage::open_reset_confirm() {
    dialogs::confirm_reset_settings(this, guarded(this, [this] { reset(); }));
}

// Pending edits are dropped first, since save_and_apply would otherwise fold the typed texts back
// over the defaults. adopt_unedited_keys is not called, so window title, file sort and API URL
// return to their defaults too. The notice asks for adb to be resolved again.
void SettingsPage::reset() {
    drop_pending_edits();
    settings_ = tarvintel_core::Settings::defaults();
    accent_invalid_ = false;
    accent_input_->setText(QString());
    font_scale_input_->setText(number_text(settings_.font_scale));
    terminal_font_size_input_->setText(number_text(settings_.terminal_font_size));
    history_days_input_->setText(QString::number(settings_.history_days));
    adb_path_input_->setText(QString());
    save_and_apply({QStringLiteral("设置已重置"), true});
}

}  // namespace tarvintel_ui::pages::settings

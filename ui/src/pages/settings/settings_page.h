#pragma once

#include <QString>
#include "pages/deferred_page.h"

#include <array>
#include <filesystem>
#include <optional>

#include "pages/settings/settings_writer.h"
#include "store/settings.h"

class QLineEdit;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::pages::settings {

class SettingsForm;
class SettledInput;

// The program's preferences. There is no save button: every accepted change
// alters the page's copy, is published to the shared state and applied to
// the window at once, and written to settings.json off the UI thread, then
// toasted. A text input's edit is taken once its text settles (a pause in
// typing, leaving the field, the page hiding or closing), so typing saves
// and re-themes once, not per key.
class SettingsPage : public DeferredPage {
    Q_OBJECT
public:
    // How long typing in a text input must pause before the text is saved.
    static constexpr int kSettleMs = 500;

    SettingsPage(AppState& state, QWidget* parent = nullptr, PageBuild build = PageBuild::Now);
    // Saves the texts that have not settled yet.
    ~SettingsPage() override;

    // The input saves, run once the matching input's text settles.
    void save_accent();
    void save_font_scale();
    void save_terminal_font_size();
    void save_history_days();
    // Saves the adb path's text unless it is already saved.
    void save_adb_path();
    // No adb path is waiting to settle or being written.
    bool adb_path_settled() const;
    // Saves every text input's edit that has not settled yet, as hiding the
    // page does.
    void settle_inputs();
    // No text input's edit is waiting to settle.
    bool inputs_settled() const;

    void set_theme(tarvintel_core::ThemePreference theme);
    void set_skin(tarvintel_core::Skin skin);
    void set_always_on_top(bool on);

    // Publishes to the shared state, applies theme and window title, redraws,
    // and has settings.json written off the UI thread. Once written, the adb
    // path is resolved again and the notice's toast is shown, or the failure
    // toasted and logged; the change applies either way.
    void save_and_apply(WriteNotice notice = {});

    // The actions behind the page's buttons.
    void pick_adb_path();
    void set_adb_path(const std::filesystem::path& path);
    void open_config_dir();
    void open_clear_history_confirm();
    void open_reset_confirm();
    void reset();

    const tarvintel_core::Settings& settings() const { return settings_; }
    bool accent_invalid() const { return accent_invalid_; }

    // Where the file dialog of pick_adb_path opens.
    std::optional<std::filesystem::path> adb_picker_start_dir() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void build() override;
    void build_ui();
    QLineEdit* make_input(const QString& id, const QString& initial_text, const QString& placeholder);
    void connect_signals();
    void connect_settled_inputs();

    // Each stores its input's text in the page's copy; false when the text
    // is no value (then nothing changes).
    bool take_accent();
    bool take_font_scale();
    bool take_terminal_font_size();
    bool take_history_days();
    // Takes every edit of those four inputs still settling into the page's
    // copy, so that any save carries them; whether one gave a value.
    bool take_pending_values();
    void drop_pending_edits();
    // The five text inputs' edits, the adb path last; only once built.
    std::array<SettledInput*, 5> text_inputs() const;

    // Before an edit is saved: takes the keys this page never edits from the
    // shared copy, so that values saved elsewhere since are not overwritten.
    void adopt_unedited_keys();
    void commit_edit();
    void show_settings_toast(const QString& text);
    void report_save_failure(const std::string& error);
    void apply_written_adb_path(const WrittenSettings& written);

    void refresh();
    void refresh_adb_status();

    AppState& state_;
    tarvintel_core::Settings settings_;
    bool accent_invalid_ = false;

    QLineEdit* accent_input_ = nullptr;
    QLineEdit* font_scale_input_ = nullptr;
    QLineEdit* terminal_font_size_input_ = nullptr;
    QLineEdit* history_days_input_ = nullptr;
    QLineEdit* adb_path_input_ = nullptr;
    SettingsForm* form_ = nullptr;

    SettledInput* accent_edits_ = nullptr;
    SettledInput* font_scale_edits_ = nullptr;
    SettledInput* terminal_font_size_edits_ = nullptr;
    SettledInput* history_days_edits_ = nullptr;
    SettledInput* adb_path_edits_ = nullptr;
    SettingsWriter* adb_writer_ = nullptr;
};

}  // namespace tarvintel_ui::pages::settings

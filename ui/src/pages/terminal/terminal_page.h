#pragma once

#include "pages/deferred_page.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/result.h"
#include "completion/library.h"
#include "process/session_closer.h"
#include "terminal/quick_commands.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::components {
class ErrorBar;
class QuickCommandsPanel;
}  // namespace tarvintel_ui::components

namespace tarvintel_ui::pages::terminal {

class OutputModel;
class OutputView;
class SuggestionList;
class TerminalTab;
class TerminalTabBar;
class TerminalToolbar;

// Where the page gets its completion library and quick commands; tests hand
// in small fixtures.
struct TerminalPageSources {
    // Runs on the job pool.
    std::function<tarvintel_core::Result<const tarvintel_core::specs::SpecLibrary*>()> load_library;
    std::function<tarvintel_core::Result<std::vector<tarvintel_core::QuickCommandEntry>>()> load_quick_commands;

    static TerminalPageSources builtin();
};

// The terminal page: tabs that each run a shell (the local one, or a
// device's through adb), a command input with completion offers, and the
// quick-commands panel. The active tab's output is polled every 50 ms.
//
// Ids: the tab bar's (see TerminalTabBar), "terminal-error" with
// "terminal-retry", the toolbar's (see TerminalToolbar), "terminal-output",
// "terminal-suggestions", "terminal-input", "quick-commands-error" and the
// panel's own.
class TerminalPage : public DeferredPage {
    Q_OBJECT
public:
    static constexpr int kPollMs = 50;

    // The first tab, the completion library's load and the output loop start
    // at creation; the widgets come with `build`.
    TerminalPage(AppState& state, QWidget* parent = nullptr, PageBuild build = PageBuild::Now);
    TerminalPage(AppState& state, TerminalPageSources sources, QWidget* parent = nullptr,
                 PageBuild build = PageBuild::Now);
    ~TerminalPage() override;

    // Opens a tab for the selected device, or the local shell when none is
    // selected, and makes it active; a start failure becomes error().
    void new_tab();
    void select_tab(size_t index);
    void close_tab(size_t index);
    // Sends the input's text to the active tab and empties the input. Input,
    // quick commands, paste and interrupt go only to a tab whose shell runs.
    void submit();
    void accept_suggestion(size_t index);
    void run_in_active_tab(const std::string& text);
    void toggle_category(const std::string& name);
    void poll_output();

    void clear_output();
    void copy_output();
    void paste_clipboard();
    void send_interrupt();
    void decrease_font_size();
    void increase_font_size();

    size_t tab_count() const { return tabs_.size(); }
    size_t active() const { return active_; }
    TerminalTab* tab(size_t index) const;
    TerminalTab* active_tab() const;
    const std::optional<std::string>& error() const { return error_; }
    const std::vector<tarvintel_core::specs::CompletionSuggestion>& suggestions() const { return suggestions_; }
    size_t highlighted() const { return highlighted_; }
    bool library_loaded() const { return spec_library_ != nullptr; }
    float font_size() const { return font_size_; }
    const std::set<std::string>& collapsed_categories() const { return collapsed_categories_; }
    const OutputModel* output_model() const { return output_model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load_quick_commands();
    void build() override;
    void build_ui();
    QWidget* build_side_panel();
    void connect_signals();
    void connect_widget_signals();
    void load_spec_library();
    void on_app_state_changed();
    void on_text_edited(const QString& text);
    bool on_command_key(int key, Qt::KeyboardModifiers modifiers);
    void update_suggestions(const std::string& text);
    void notice_end(TerminalTab& tab);
    void tell_end(TerminalTab& tab, std::string message);
    // The active tab unless its shell has ended: what input goes to.
    TerminalTab* open_active_tab() const;
    void set_error_from(const tarvintel_core::Result<void>& result);
    void write_raw(const std::string& bytes);
    std::string input_text() const;

    void scroll_to_bottom();
    void refresh();
    void refresh_tabs();
    void refresh_error();
    void refresh_input();
    void refresh_output();
    void refresh_suggestions();
    void refresh_font();

    AppState& state_;
    TerminalPageSources sources_;

    // Ends the sessions of closed tabs without holding up the window; it
    // outlives the tabs, so the page's end waits for the last of them.
    tarvintel_core::SessionCloser closer_;
    std::vector<std::unique_ptr<TerminalTab>> tabs_;
    size_t active_ = 0;
    // Ended device tabs waiting for the device listing.
    std::set<const TerminalTab*> device_checks_;
    std::optional<std::string> error_;
    std::vector<tarvintel_core::specs::CompletionSuggestion> suggestions_;
    size_t highlighted_ = 0;
    const tarvintel_core::specs::SpecLibrary* spec_library_ = nullptr;
    std::vector<tarvintel_core::QuickCommandEntry> quick_commands_;
    std::optional<std::string> quick_commands_error_;
    std::set<std::string> collapsed_categories_;
    float font_size_ = 13.0f;

    TerminalTabBar* tab_bar_ = nullptr;
    components::ErrorBar* error_bar_ = nullptr;
    TerminalToolbar* toolbar_ = nullptr;
    OutputModel* output_model_ = nullptr;
    OutputView* output_ = nullptr;
    SuggestionList* suggestion_list_ = nullptr;
    QLineEdit* input_ = nullptr;
    components::QuickCommandsPanel* panel_ = nullptr;
    QTimer* poll_timer_ = nullptr;
};

}  // namespace tarvintel_ui::pages::terminal

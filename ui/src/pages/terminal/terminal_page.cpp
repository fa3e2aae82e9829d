/*
 * Runs the terminal page: a list of shell tabs, the output of the active one, a command line with
 * completion offers and a quick-commands side panel. Tabs and the output model exist from
 * construction, while the widgets are built later by build(). Every refresh_* method and
 * scroll_to_bottom check built(), so tab work done before the page is first shown touches no
 * widget. A timer calls poll_output(), which notices ended shells and feeds the active tab's new
 * output to the model. Typed input, offers and toolbar actions reach the active tab only while it
 * has not ended.
 */
#include "pages/terminal/terminal_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "adb/server.h"
#include "components/error_bar.h"
#include "components/qs.h"
#include "components/quick_commands_panel.h"
#include "pages/terminal/completion_text.h"
#include "pages/terminal/output_model.h"
#include "pages/terminal/output_view.h"
#include "pages/terminal/suggestion_list.h"
#include "pages/terminal/tab_title.h"
#include "pages/terminal/terminal_tab.h"
#include "pages/terminal/terminal_tab_bar.h"
#include "pages/terminal/terminal_toolbar.h"
#include "state/adb_lookup.h"
#include "state/app_state.h"
#include "state/guarded.h"
#include "state/run_job.h"
#include "state/start_queue.h"
#include "store/settings_normalize.h"
#include "theme/icons.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::terminal {
namespace {

using tarvintel_core::QuickCommandCategory;
using tarvintel_core::QuickCommandEntry;
using tarvintel_core::Result;
using tarvintel_core::TabKind;
using tarvintel_core::specs::SpecLibrary;

// Bounds for the toolbar's one-pixel steps.
constexpr float kMinFont = 10.0f;
constexpr float kMaxFont = 24.0f;

using components::qs;

// Names of the categories whose expanded flag is false, used as the starting collapsed set.
std::set<std::string> initially_collapsed(const std::vector<QuickCommandEntry>& entries) {
    std::set<std::string> names;
    for (const QuickCommandEntry& entry : entries) {
        const auto* category = std::get_if<QuickCommandCategory>(&entry);
        if (category && !category->expanded) names.insert(category->name);
    }
    return names;
}

}  // namespace

TerminalPageSources TerminalPageSources::builtin() {
    return {
        [] { return tarvintel_core::specs::builtin_library(); },
        [] { return tarvintel_core::parse_quick_commands(tarvintel_core::default_quick_commands_json()); },
    };
}

TerminalPage::TerminalPage(AppState& state, QWidget* parent, PageBuild build)
    : TerminalPage(state, TerminalPageSources::builtin(), parent, build) {}

TerminalPage::TerminalPage(AppState& state, TerminalPageSources sources, QWidget* parent, PageBuild build)
    : DeferredPage(build, parent), state_(state), sources_(std::move(sources)) {
    // Clamped here as in on_app_state_changed, which compares against this value.
    font_size_ = tarvintel_core::clamp_terminal_font_size(state_.settings.terminal_font_size);
    output_model_ = new OutputModel(this);
    poll_timer_ = new QTimer(this);
    poll_timer_->setInterval(kPollMs);
    connect_signals();
    // Tab creation, the library load and polling are handed to start_soon; they need no widgets,
    // as the refresh guards skip unbuilt ones.
    start_soon(this, [this] {
        new_tab();
        load_spec_library();
        poll_timer_->start();
    });
    build_when_due();
}

// The quick commands are read when the page is first shown: only its panel
// shows them.
void TerminalPage::build() {
    // The quick commands must be loaded before build_ui, since build_side_panel reads them or
    // their error; refresh() comes last so the new widgets show the current tabs.
    load_quick_commands();
    build_ui();
    connect_widget_signals();
    refresh();
}

// Every session is hung up at once; the closer then waits out one grace for
// all of them, not one after another.
TerminalPage::~TerminalPage() {
    for (const auto& open : tabs_) open->session().hang_up(closer_);
}

TerminalTab* TerminalPage::tab(size_t index) const { return index < tabs_.size() ? tabs_[index].get() : nullptr; }

TerminalTab* TerminalPage::active_tab() const { return tab(active_); }

// An ended tab counts as none for anything that writes to its shell.
TerminalTab* TerminalPage::open_active_tab() const {
    TerminalTab* tab = active_tab();
    return tab != nullptr && !tab->ended() ? tab : nullptr;
}

// ---- construction ----------------------------------------------------------

void TerminalPage::load_quick_commands() {
    auto loaded = sources_.load_quick_commands();
    if (!loaded) {
        // On failure the commands stay empty, and the message is shown in place of the panel.
        quick_commands_error_ = loaded.error().fmt();
        return;
    }
    quick_commands_ = std::move(loaded).value();
    collapsed_categories_ = initially_collapsed(quick_commands_);
}

void TerminalPage::build_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    tab_bar_ = new TerminalTabBar;
    root->addWidget(tab_bar_);

    auto* retry = new QPushButton(theme::icons::icon(QStringLiteral("refresh-cw")), QStringLiteral("重试"));
    retry->setObjectName(QStringLiteral("terminal-retry"));
    error_bar_ = components::ErrorBar::with_button(QString(), retry);
    error_bar_->setObjectName(QStringLiteral("terminal-error"));
    root->addWidget(error_bar_);
    // Retry opens a new tab rather than restarting the ended one.
    connect(retry, &QPushButton::clicked, this, [this] { new_tab(); });

    toolbar_ = new TerminalToolbar;
    root->addWidget(toolbar_);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    root->addLayout(body, 1);

    auto* main_column = new QVBoxLayout;
    main_column->setSpacing(0);
    body->addLayout(main_column, 1);

    output_ = new OutputView(output_model_);
    main_column->addWidget(output_, 1);

    suggestion_list_ = new SuggestionList;
    main_column->addWidget(suggestion_list_);

    auto* input_row = new QFrame;
    input_row->setObjectName(QStringLiteral("terminal-input-row"));
    theme::set_palette_style_sheet(
        input_row, QStringLiteral("QFrame#terminal-input-row { border: none; border-top: 1px solid {border}; }"));
    auto* input_layout = new QHBoxLayout(input_row);
    input_layout->setContentsMargins(12, 8, 12, 8);
    input_layout->setSpacing(8);
    auto* prompt = new QLabel(QStringLiteral("\u203A"));
    theme::set_text_role(prompt, theme::TextRole::Muted);
    input_layout->addWidget(prompt);
    input_ = new QLineEdit;
    input_->setObjectName(QStringLiteral("terminal-input"));
    input_->setPlaceholderText(QStringLiteral("输入命令，回车执行"));
    input_->setMinimumWidth(0);
    // The filter sees key presses first, for Tab, Escape and Return.
    input_->installEventFilter(this);
    input_layout->addWidget(input_, 1);
    setFocusProxy(input_);
    main_column->addWidget(input_row);

    body->addWidget(build_side_panel());
}

QWidget* TerminalPage::build_side_panel() {
    auto* side = new QWidget;
    side->setFixedWidth(260);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(8, 8, 8, 8);
    // panel_ stays null on this path; toggle_category and refresh_input check for that.
    if (quick_commands_error_) {
        auto* failed = new QLabel(QStringLiteral("快捷命令加载失败：") + qs(*quick_commands_error_));
        failed->setObjectName(QStringLiteral("quick-commands-error"));
        failed->setTextFormat(Qt::PlainText);
        failed->setWordWrap(true);
        failed->setContentsMargins(12, 12, 12, 12);
        failed->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        theme::set_text_size(failed, 12);
        theme::set_text_role(failed, theme::TextRole::Danger);
        layout->addWidget(failed, 1);
        return side;
    }
    panel_ =
        new components::QuickCommandsPanel(quick_commands_, collapsed_categories_,
                                           guarded(this, [this](const std::string& name) { toggle_category(name); }),
                                           guarded(this, [this](const std::string& text) { run_in_active_tab(text); }));
    layout->addWidget(panel_, 1);
    return side;
}

void TerminalPage::connect_signals() {
    connect(&state_, &AppState::changed, this, [this] { on_app_state_changed(); });
    connect(poll_timer_, &QTimer::timeout, this, [this] { poll_output(); });
}

void TerminalPage::connect_widget_signals() {
    connect(tab_bar_, &TerminalTabBar::select_requested, this,
            [this](int index) { select_tab(static_cast<size_t>(index)); });
    connect(tab_bar_, &TerminalTabBar::close_requested, this,
            [this](int index) { close_tab(static_cast<size_t>(index)); });
    connect(tab_bar_, &TerminalTabBar::new_tab_requested, this, [this] { new_tab(); });
    connect(toolbar_, &TerminalToolbar::clear_requested, this, [this] { clear_output(); });
    connect(toolbar_, &TerminalToolbar::copy_requested, this, [this] { copy_output(); });
    connect(toolbar_, &TerminalToolbar::paste_requested, this, [this] { paste_clipboard(); });
    connect(toolbar_, &TerminalToolbar::interrupt_requested, this, [this] { send_interrupt(); });
    connect(toolbar_, &TerminalToolbar::font_decrease_requested, this, [this] { decrease_font_size(); });
    connect(toolbar_, &TerminalToolbar::font_increase_requested, this, [this] { increase_font_size(); });
    connect(suggestion_list_, &SuggestionList::accept_requested, this,
            [this](int index) { accept_suggestion(static_cast<size_t>(index)); });
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) { on_text_edited(text); });
}

void TerminalPage::load_spec_library() {
    run_job(this, sources_.load_library, [this](Result<const SpecLibrary*> loaded) {
        // A library that cannot be built leaves the page without offers.
        if (!loaded || *loaded == nullptr) return;
        spec_library_ = *loaded;
        // Text typed before the library arrived gets its offers now.
        update_suggestions(input_text());
        refresh_suggestions();
    });
}

// ---- tabs --------------------------------------------------------------------

void TerminalPage::new_tab() {
    // A selected device gives a device tab, otherwise a local one.
    const TabKind kind = state_.active_serial ? TabKind::Adb(*state_.active_serial) : TabKind::Local();
    std::vector<std::string> titles;
    for (const auto& open : tabs_) titles.push_back(open->title());
    const std::string title = tab_title(kind, titles);
    std::optional<std::string> adb_path;
    // The adb path is resolved even for a local tab and passed whenever it is found.
    if (auto resolved = resolve_adb_path()) adb_path = resolved->string();

    auto spawned = TerminalTab::spawn(kind, adb_path, title);
    // On success the new tab becomes active and any earlier error is cleared. On failure the tabs
    // stay as they were, and the error row with its retry shows the message.
    if (spawned) {
        tabs_.push_back(std::move(spawned).value());
        active_ = tabs_.size() - 1;
        error_.reset();
        scroll_to_bottom();
    } else {
        error_ = spawned.error().fmt();
    }
    refresh();
}

void TerminalPage::select_tab(size_t index) {
    if (index >= tabs_.size() || index == active_) return;
    active_ = index;
    refresh();
    scroll_to_bottom();
}

void TerminalPage::close_tab(size_t index) {
    if (index >= tabs_.size()) return;
    // Removing the tab from device_checks_ first tells a pending device check to drop its result.
    device_checks_.erase(tabs_[index].get());
    tabs_[index]->session().hang_up(closer_);
    tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(index));
    // The page always keeps one tab: closing the last one opens a fresh one, and new_tab
    // refreshes.
    if (tabs_.empty()) {
        new_tab();
        return;
    }
    // Keeps the same tab active where it still exists. With four tabs and the third active,
    // closing the second makes index 1 active. Closing the active last tab moves to the new last
    // one. Closing any other active tab makes the next one active at the same index.
    if (index < active_) --active_;
    else if (active_ >= tabs_.size()) active_ = tabs_.size() - 1;
    refresh();
}

void TerminalPage::poll_output() {
    // Every tab is checked for its end, but only the active one's output is shown.
    for (const auto& open : tabs_) notice_end(*open);
    TerminalTab* tab = active_tab();
    if (tab == nullptr) return;
    // Both values are read before the test, so take_new_lines() runs on every tick that has an
    // active tab.
    const bool was_dirty = tab->dirty();
    const bool got_lines = !tab->take_new_lines().empty();
    if (!was_dirty && !got_lines) return;
    refresh_output();
    scroll_to_bottom();
}

// A local tab's end is told at once. A device tab's end is told once the
// device listing has said whether the device is still there: its shell ends
// as well when the device goes away.
void TerminalPage::notice_end(TerminalTab& tab) {
    // A pending device check also stops further checks of the same tab on later ticks.
    if (tab.ended() || device_checks_.count(&tab) > 0) return;
    const std::optional<int> status = tab.exit_status();
    if (!status) return;
    // A device tab with no adb path found is told at once with its exit status, like a local one.
    const std::optional<std::filesystem::path> adb = tab.kind().is_local() ? std::nullopt : resolve_adb_path();
    if (!adb) {
        tell_end(tab, TerminalTab::exit_message(*status));
        return;
    }
    // Marked before the job starts, so the next tick does not start a second check.
    device_checks_.insert(&tab);
    const std::string serial = tab.kind().serial;
    run_job(
        this, [adb = adb->string(), serial] { return tarvintel_core::device_listed(adb, serial); },
        [this, checked = &tab, serial, status = *status](Result<bool> listed) {
            // A tab closed meanwhile is no longer in the set.
            if (device_checks_.erase(checked) == 0) return;
            // Only a listing that succeeded and lacks the serial counts as gone; a failed listing
            // falls back to the exit message.
            const bool gone = listed.ok() && !*listed;
            tell_end(*checked, gone ? TerminalTab::device_gone_message(serial) : TerminalTab::exit_message(status));
        });
}

void TerminalPage::tell_end(TerminalTab& tab, std::string message) {
    tab.tell_end(std::move(message));
    // Only the active tab's end changes the enabled input and the error row.
    if (&tab == active_tab()) refresh_input();
}

// ---- command input -------------------------------------------------------------

std::string TerminalPage::input_text() const {
    // Empty before the widgets are built.
    return input_ != nullptr ? input_->text().toStdString() : std::string();
}

void TerminalPage::submit() {
    TerminalTab* tab = open_active_tab();
    if (tab == nullptr) return;
    set_error_from(tab->write_line(input_text()));
    // The line is cleared even when writing failed; the error row then shows the failure.
    input_->setText(QString());
    // Offers for the line just sent would complete the next one wrongly.
    suggestions_.clear();
    highlighted_ = 0;
    refresh();
}

void TerminalPage::run_in_active_tab(const std::string& text) {
    TerminalTab* tab = open_active_tab();
    if (tab == nullptr) return;
    // Quick commands go to the shell without touching what is typed in the input.
    set_error_from(tab->write_line(text));
    refresh();
}

void TerminalPage::set_error_from(const Result<void>& result) {
    if (result) error_.reset();
    else error_ = result.error().fmt();
}

void TerminalPage::on_text_edited(const QString& text) {
    update_suggestions(text.toStdString());
    refresh_suggestions();
}

void TerminalPage::update_suggestions(const std::string& text) {
    // Without a library, every text has no offers.
    suggestions_ = spec_library_ != nullptr ? tarvintel_core::specs::complete(*spec_library_, text)
                                            : std::vector<tarvintel_core::specs::CompletionSuggestion>();
    // Any new list starts with its first offer highlighted.
    highlighted_ = 0;
}

void TerminalPage::accept_suggestion(size_t index) {
    if (index >= suggestions_.size()) return;
    // Example: the line "adb sh" and the offer "shell" give "adb shell ", that is, the part
    // through the last space, the word, then a space.
    const std::string text = accept_completion(input_text(), suggestions_[index].text);
    input_->setText(qs(text));
    // Offers are worked out again for the new text, so the next word's offers appear at once.
    update_suggestions(text);
    refresh_suggestions();
}

bool TerminalPage::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the key, so the line edit never sees it.
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        return on_command_key(key->key(), key->modifiers());
    }
    return QWidget::eventFilter(watched, event);
}

// True when the key is used up here.
bool TerminalPage::on_command_key(int key, Qt::KeyboardModifiers modifiers) {
    // Tab accepts the highlighted offer, clamped to the list; with modifiers or without offers it
    // is left to the line edit.
    if (key == Qt::Key_Tab && modifiers == Qt::NoModifier && !suggestions_.empty()) {
        accept_suggestion(std::min(highlighted_, suggestions_.size() - 1));
        return true;
    }
    // Escape hides the offers only while some are shown; otherwise it passes on.
    if (key == Qt::Key_Escape && !suggestions_.empty()) {
        suggestions_.clear();
        refresh_suggestions();
        return true;
    }
    // Enter is always swallowed; with Shift held nothing is sent.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!modifiers.testFlag(Qt::ShiftModifier)) submit();
        return true;
    }
    return false;
}

// ---- settings and toolbar ---------------------------------------------------------

void TerminalPage::on_app_state_changed() {
    // Only a change of the clamped font size matters here; other state changes are ignored.
    const float size = tarvintel_core::clamp_terminal_font_size(state_.settings.terminal_font_size);
    if (size == font_size_) return;
    font_size_ = size;
    refresh_font();
}

void TerminalPage::decrease_font_size() {
    // Steps of one pixel within kMinFont..kMaxFont: at 24 an increase stays 24, and at 10.5 a
    // decrease gives 10.
    font_size_ = std::max(font_size_ - 1.0f, kMinFont);
    refresh_font();
}

void TerminalPage::increase_font_size() {
    font_size_ = std::min(font_size_ + 1.0f, kMaxFont);
    refresh_font();
}

void TerminalPage::clear_output() {
    // Without a tab the output is still refreshed, which shows the empty rows.
    if (TerminalTab* tab = active_tab()) tab->clear();
    refresh_output();
}

void TerminalPage::copy_output() {
    TerminalTab* tab = active_tab();
    if (tab == nullptr) return;
    const std::vector<std::string> lines = tab->lines();
    std::string text;
    // Lines are joined with line ends, and the partial line follows on its own line. Lines a and b
    // with partial c give "a\nb\nc"; no lines with partial c give "c".
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    const std::string partial = tab->partial_line();
    if (!partial.empty()) {
        if (!lines.empty()) text += '\n';
        text += partial;
    }
    QGuiApplication::clipboard()->setText(qs(text));
}

void TerminalPage::paste_clipboard() {
    if (open_active_tab() == nullptr) return;
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    if (clip == nullptr || !clip->hasText()) return;
    // The clipboard text goes as raw bytes, so the shell receives no line end and the pasted text
    // is not run.
    write_raw(clip->text().toStdString());
}

void TerminalPage::send_interrupt() {
    TerminalTab* tab = open_active_tab();
    if (tab == nullptr) return;
    auto interrupted = tab->session().interrupt();
    if (!interrupted) error_ = interrupted.error().fmt();
    refresh_error();
}

// Raw input goes to the shell as it is: no echo, no line end. Only a failure
// changes the error row.
void TerminalPage::write_raw(const std::string& bytes) {
    // paste_clipboard, the caller, checks open_active_tab() first, so active_tab() is set here.
    auto written = active_tab()->session().write_input(bytes);
    if (!written) error_ = written.error().fmt();
    refresh_error();
}

void TerminalPage::toggle_category(const std::string& name) {
    // erase returns 0 when the name was not collapsed, and the name is then inserted instead, so
    // each call toggles it.
    if (!collapsed_categories_.erase(name)) collapsed_categories_.insert(name);
    if (panel_ != nullptr) panel_->set_collapsed(collapsed_categories_);
}

// ---- refresh --------------------------------------------------------------------

void TerminalPage::scroll_to_bottom() {
    if (built()) output_->request_scroll_to_bottom();
}

// Before build() there are no widgets to update.
void TerminalPage::refresh() {
    if (!built()) return;
    refresh_tabs();
    refresh_input();
    refresh_output();
    refresh_suggestions();
    refresh_font();
}

void TerminalPage::refresh_tabs() {
    QStringList titles;
    for (const auto& open : tabs_) titles << qs(open->title());
    // -1 marks no active tab when the list is empty.
    tab_bar_->show_tabs(titles, tabs_.empty() ? -1 : static_cast<int>(active_));
}

void TerminalPage::refresh_error() {
    if (!built()) return;
    // An ended shell offers the retry as an error does.
    const TerminalTab* tab = active_tab();
    // A page error such as a failed write takes precedence over the tab's end message.
    const std::optional<std::string>& shown = error_ ? error_ : tab != nullptr ? tab->end_message() : error_;
    error_bar_->setVisible(shown.has_value());
    if (shown) error_bar_->set_message(qs(*shown));
}

void TerminalPage::refresh_input() {
    if (!built()) return;
    const TerminalTab* tab = active_tab();
    // With no tab, the input stays enabled.
    const bool takes_input = tab == nullptr || !tab->ended();
    input_->setEnabled(takes_input);
    toolbar_->set_input_enabled(takes_input);
    if (panel_ != nullptr) panel_->set_commands_enabled(takes_input);
    refresh_error();
}

void TerminalPage::refresh_output() {
    if (!built()) return;
    // position_for passes the point the rows reach, so a snapshot of the same tab can carry only
    // the newer lines.
    if (const TerminalTab* tab = active_tab())
        output_model_->show(tab, tab->snapshot(output_model_->position_for(tab)));
    else output_model_->show_empty();
}

void TerminalPage::refresh_suggestions() {
    if (built()) suggestion_list_->show_suggestions(suggestions_);
}

void TerminalPage::refresh_font() {
    if (!built()) return;
    toolbar_->show_font_size(font_size_);
    output_->set_font_px(font_size_);
}

}  // namespace tarvintel_ui::pages::terminal

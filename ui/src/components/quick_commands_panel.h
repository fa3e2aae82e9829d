#pragma once

#include <QFrame>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "terminal/quick_commands.h"

class QVBoxLayout;

namespace tarvintel_ui::components {

// The terminal page's side panel of ready-made commands: category headers
// that open and close, and command rows that run their command in the
// active tab. Both actions go back to the page through the callbacks; the
// panel keeps only copies of the page's list and collapsed set.
//
// Ids: "quick-commands-list", "quick-cat:" + category name, and, numbered by
// one running count over every shown row, "quick-cmd:" + n for a runnable
// command and "quick-cmd-off:" + n for a command shown disabled.
class QuickCommandsPanel : public QFrame {
    Q_OBJECT
public:
    using Callback = std::function<void(const std::string&)>;

    QuickCommandsPanel(std::vector<tarvintel_core::QuickCommandEntry> entries, std::set<std::string> collapsed,
                       Callback on_toggle, Callback on_run, QWidget* parent = nullptr);

    // Shows the rows again for a new collapsed set.
    void set_collapsed(std::set<std::string> collapsed);
    // Whether the runnable rows take clicks (not while the active tab has
    // ended); category headers always do.
    void set_commands_enabled(bool enabled);

    // Only "terminal" and "terminalShell" commands with a value can run.
    static bool is_runnable(const tarvintel_core::QuickCommand& command);

private:
    void build_ui();
    void show_rows();
    void clear_rows();
    QWidget* category_row(const tarvintel_core::QuickCommandCategory& category, bool open);
    QWidget* command_row(const tarvintel_core::QuickCommand& command, int number);
    QWidget* runnable_row(const tarvintel_core::QuickCommand& command, int number);
    QWidget* disabled_row(const tarvintel_core::QuickCommand& command, int number);

    std::vector<tarvintel_core::QuickCommandEntry> entries_;
    std::set<std::string> collapsed_;
    Callback on_toggle_;
    Callback on_run_;
    bool commands_enabled_ = true;
    QVBoxLayout* rows_ = nullptr;
};

}  // namespace tarvintel_ui::components

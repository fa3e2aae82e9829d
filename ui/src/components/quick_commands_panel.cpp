/*
 * Builds the terminal page's quick-commands panel: a title above a scroll area whose rows_ layout
 * show_rows rebuilds from scratch. A rebuild happens on construction, on a new collapsed set and
 * when the enabled flag changes. Each entry becomes either a command row or a category header,
 * followed by its commands when the category is open. A header click passes the category name to
 * on_toggle, and a runnable row passes its trimmed value to on_run. The panel never changes its
 * own collapsed set, so a toggle shows only after the page calls set_collapsed.
 */
#include "components/quick_commands_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/unicode.h"
#include "components/elided_label.h"
#include "components/qs.h"
#include "components/quick_command_icon.h"
#include "components/row_button.h"
#include "components/text_label.h"
#include "theme/icons.h"
#include "theme/theme.h"

namespace tarvintel_ui::components {
namespace {

using tarvintel_core::QuickCommand;
using tarvintel_core::QuickCommandCategory;
using tarvintel_core::QuickCommandEntry;

constexpr int kIconPx = 12;

QColor muted_foreground() { return theme::to_qcolor(theme::current_palette().muted_foreground); }

RowButton* new_row(const QString& id, QWidget* parent) {
    // The hover tint is the muted colour at 40% alpha. The margins and spacing pad the icon and
    // the texts inside each row.
    auto* row = new RowButton(&theme::Palette::muted, 0.4f, parent);
    row->setObjectName(id);
    row->row()->setContentsMargins(8, 6, 8, 6);
    row->row()->setSpacing(6);
    return row;
}

QLabel* icon_label(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("quick-icon"));
    label->setProperty("iconName", name);
    theme::icons::set_label_icon(label, name, kIconPx, &theme::Palette::muted_foreground);
    label->setFixedSize(kIconPx, kIconPx);
    return label;
}

// The stand-in for a missing icon: a small round dot centred in an icon box.
QWidget* placeholder_dot() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("quick-dot"));
    box->setFixedSize(kIconPx, kIconPx);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* dot = new QFrame;
    dot->setFixedSize(4, 4);
    theme::follow_palette(dot, [dot] {
        // The colour is written into the style sheet text from muted_foreground() each time this
        // lambda runs.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(muted_foreground().name()));
    });
    layout->addWidget(dot, 0, Qt::AlignCenter);
    return box;
}

bool has_shown_description(const QuickCommand& command) {
    // A description made only of whitespace counts as absent, so no empty second line is added.
    return command.description && !tarvintel_core::unicode::trim(*command.description).empty();
}

}  // namespace

QuickCommandsPanel::QuickCommandsPanel(std::vector<QuickCommandEntry> entries, std::set<std::string> collapsed,
                                       Callback on_toggle, Callback on_run, QWidget* parent)
    : QFrame(parent),
      entries_(std::move(entries)),
      collapsed_(std::move(collapsed)),
      on_toggle_(std::move(on_toggle)),
      on_run_(std::move(on_run)) {
    // build_ui must run first, because show_rows fills rows_, which only build_ui creates.
    build_ui();
    show_rows();
}

bool QuickCommandsPanel::is_runnable(const QuickCommand& command) {
    // A command needs both a value and one of the two types. Every other command becomes a
    // disabled row.
    return command.value && (command.type == "terminal" || command.type == "terminalShell");
}

void QuickCommandsPanel::build_ui() {
    setObjectName(QStringLiteral("quick-commands-panel"));
    setProperty("surface", "card");
    setMinimumSize(0, 0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* title = new QLabel(QStringLiteral("快捷命令"));
    theme::set_text_size(title, 13);
    title->setContentsMargins(12, 12, 12, 8);
    column->addWidget(title);

    auto* list = new QScrollArea;
    list->setObjectName(QStringLiteral("quick-commands-list"));
    list->setFocusPolicy(Qt::NoFocus);  // Tab stops at the controls inside, not at the area
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMinimumHeight(0);
    // The rule covers the scroll area and the content widget inside its viewport, so the card
    // surface shows through the list.
    list->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget;
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(8, 8, 8, 8);
    rows_->setSpacing(2);
    list->setWidget(content);
    column->addWidget(list, 1);
}

void QuickCommandsPanel::set_collapsed(std::set<std::string> collapsed) {
    collapsed_ = std::move(collapsed);
    show_rows();
}

void QuickCommandsPanel::set_commands_enabled(bool enabled) {
    // No rebuild happens when the flag is unchanged, since show_rows recreates every row.
    if (enabled == commands_enabled_) return;
    commands_enabled_ = enabled;
    show_rows();
}

void QuickCommandsPanel::clear_rows() {
    // Calling takeAt(0) until it returns null empties the layout, including the trailing stretch.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The row may be the one whose click is being handled.
            widget->setObjectName(QString());
            // Hiding removes the row from view at once, and deleteLater frees it only after
            // control returns to the event loop. Clearing the name meanwhile keeps lookups by id
            // from finding it.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void QuickCommandsPanel::show_rows() {
    clear_rows();
    QWidget* list = rows_->parentWidget();
    // With no entries, the notice is the only row, the loop adds nothing and the stretch still
    // follows.
    if (entries_.empty()) {
        auto* empty = new QLabel(QStringLiteral("暂无快捷命令"), list);
        empty->setObjectName(QStringLiteral("quick-commands-empty"));
        theme::set_text_size(empty, 12);
        theme::set_text_role(empty, theme::TextRole::Muted);
        empty->setContentsMargins(8, 8, 8, 8);
        rows_->addWidget(empty);
    }
    // number counts every shown row, headers included, so ids depend on position. Example:
    // [command A, open category X with B and C] gives quick-cmd:0, header 1, quick-cmd:2 and
    // quick-cmd:3.
    int number = 0;
    for (const QuickCommandEntry& entry : entries_) {
        if (const auto* command = std::get_if<QuickCommand>(&entry)) {
            rows_->addWidget(command_row(*command, number++));
            continue;
        }
        const auto& category = std::get<QuickCommandCategory>(entry);
        // Categories are matched by name, so two categories with the same name open and close
        // together.
        const bool open = !collapsed_.contains(category.name);
        rows_->addWidget(category_row(category, open));
        ++number;
        // A closed category shows only its header; its commands take no numbers.
        if (!open) continue;
        for (const QuickCommand& command : category.commands) rows_->addWidget(command_row(command, number++));
    }
    rows_->addStretch(1);
}

QWidget* QuickCommandsPanel::category_row(const QuickCommandCategory& category, bool open) {
    auto* row = new_row(QStringLiteral("quick-cat:") + qs(category.name), rows_->parentWidget());
    row->add(icon_label(open ? QStringLiteral("chevron-down") : QStringLiteral("chevron-right")));
    row->add(elided_text_label(qs(category.name), 12, theme::TextRole::Normal), 1);
    // The name is copied into the lambda, so the click still works after entries_ is replaced.
    connect(row, &QAbstractButton::clicked, this, [this, name = category.name] { on_toggle_(name); });
    return row;
}

QWidget* QuickCommandsPanel::command_row(const QuickCommand& command, int number) {
    return is_runnable(command) ? runnable_row(command, number) : disabled_row(command, number);
}

QWidget* QuickCommandsPanel::runnable_row(const QuickCommand& command, int number) {
    auto* row = new_row(QStringLiteral("quick-cmd:%1").arg(number), rows_->parentWidget());
    // Unknown or missing icon texts get the placeholder dot, so the texts of every row start at
    // the same place.
    if (auto icon = quick_command_icon(command.icon)) row->add(icon_label(*icon));
    else row->add(placeholder_dot());

    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(elided_text_label(qs(command.name), 12, theme::TextRole::Normal));
    if (has_shown_description(command)) {
        auto* description = elided_text_label(qs(*command.description), 11, theme::TextRole::Muted);
        description->setObjectName(QStringLiteral("quick-cmd-description"));
        column->addWidget(description);
    }
    texts->setMinimumWidth(0);
    // The Ignored width and zero minimum let long names and descriptions elide instead of widening
    // the panel.
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->add(texts, 1);

    connect(row, &QAbstractButton::clicked, this,
            [this, text = command.trimmed_value().value_or(std::string())] { on_run_(text); });
    // Only runnable rows follow commands_enabled_. Headers and disabled rows are built without it.
    row->setEnabled(commands_enabled_);
    return row;
}

QWidget* QuickCommandsPanel::disabled_row(const QuickCommand& command, int number) {
    // Commands that cannot run become a plain QPushButton, kept disabled with a tooltip, instead
    // of a RowButton.
    auto* button = new QPushButton(qs(command.name), rows_->parentWidget());
    button->setObjectName(QStringLiteral("quick-cmd-off:%1").arg(number));
    if (auto icon = quick_command_icon(command.icon)) {
        button->setIcon(theme::icons::icon(*icon, &theme::Palette::muted_foreground));
        button->setProperty("iconName", *icon);
    }
    theme::set_text_size(button, 12);
    button->setToolTip(QStringLiteral("暂不支持"));
    button->setEnabled(false);
    // The Ignored width lets the button narrow with the panel instead of holding its text width.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

}  // namespace tarvintel_ui::components

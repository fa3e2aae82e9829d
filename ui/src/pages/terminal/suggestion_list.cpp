/*
 * Shows completion offers as a stack of clickable rows inside a scroll area. show_suggestions()
 * rebuilds the rows only when the list differs from the one shown. Each row's click becomes
 * accept_requested with that row's index; what accepting does is left to the receiver. sizeHint()
 * lets the area shrink to its rows, up to kMaxHeight.
 */
#include "pages/terminal/suggestion_list.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "components/elided_label.h"
#include "components/qs.h"
#include "components/row_button.h"
#include "components/text_label.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::terminal {
namespace {

using tarvintel_core::specs::CompletionSuggestion;

// Text on the left, then the description stretching over the rest of the row.
components::RowButton* suggestion_row(const CompletionSuggestion& suggestion, int index, QWidget* parent) {
    auto* row = new components::RowButton(&theme::Palette::muted, 1.0f, parent);
    row->setObjectName(QStringLiteral("terminal-suggestion:%1").arg(index));
    row->row()->setContentsMargins(12, 4, 12, 4);
    row->row()->setSpacing(8);
    row->add(components::text_label(components::qs(suggestion.text), components::kInheritedTextSize));
    // A long description is cut with "…" and shown whole as tooltip.
    auto* description = components::elided_text_label(components::qs(suggestion.description),
                                                      components::kInheritedTextSize, theme::TextRole::Muted);
    row->add(description, 1);
    return row;
}

}  // namespace

SuggestionList::SuggestionList(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("terminal-suggestions"));
    setFocusPolicy(Qt::NoFocus);  // the focus stays in the command line
    setMaximumHeight(kMaxHeight);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a Maximum vertical policy the area never grows taller than its size hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    theme::set_palette_style_sheet(
        this, QStringLiteral("QScrollArea#terminal-suggestions { border: none; border-top: 1px solid {border}; }"));
    auto* content = new QWidget;
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    setWidget(content);
    hide();
}

void SuggestionList::show_suggestions(const std::vector<CompletionSuggestion>& suggestions) {
    // Visibility follows the list on every call, even when the rows are kept.
    setVisible(!suggestions.empty());
    // An unchanged list keeps its rows and its scroll position.
    if (suggestions == shown_) return;
    shown_ = suggestions;
    clear_rows();
    for (size_t i = 0; i < suggestions.size(); ++i) {
        auto* row = suggestion_row(suggestions[i], static_cast<int>(i), widget());
        // The index is captured by value, so each row reports its own position in this list.
        connect(row, &QAbstractButton::clicked, this, [this, i] { emit accept_requested(static_cast<int>(i)); });
        rows_->addWidget(row);
    }
    verticalScrollBar()->setValue(0);
    // Makes the layout read sizeHint again for the new number of rows.
    updateGeometry();
}

QSize SuggestionList::sizeHint() const {
    const int rows_height = widget()->sizeHint().height() + 2 * frameWidth() + 1;
    return QSize(QScrollArea::sizeHint().width(), std::min(rows_height, kMaxHeight));
}

void SuggestionList::clear_rows() {
    // takeAt(0) returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // The row may be the one whose click is being handled.
            row->setObjectName(QString());
            row->hide();
            // Deletion waits for the event loop; until then, the cleared name and the hidden row
            // keep it out of name lookups and painting.
            row->deleteLater();
        }
        delete item;
    }
}

}  // namespace tarvintel_ui::pages::terminal

/*
 * Lays out a placeholder page with the title as a size-20 heading above an empty state that
 * repeats the title and says the page has no content yet.
 */
#include "pages/page_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

#include "components/empty_state.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages {

PagePlaceholder::PagePlaceholder(const QString& title, const QString& icon, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    auto* heading = new QLabel(title, this);
    // Plain text, so a title is never read as rich text.
    heading->setTextFormat(Qt::PlainText);
    theme::set_text_size(heading, 20);
    column->addWidget(heading);
    // Stretch 1 gives the empty state all the height below the heading.
    column->addWidget(new components::EmptyState(icon, title, QStringLiteral("此页面尚未提供内容"), this), 1);
}

}  // namespace tarvintel_ui::pages

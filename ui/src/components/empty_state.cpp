/*
 * Builds a placeholder column for an empty view: an optional icon, a title and a wrapped
 * description, centred vertically in whatever space the parent gives.
 */
#include "components/empty_state.h"

#include <QLabel>
#include <QVBoxLayout>

#include "theme/icons.h"
#include "theme/theme.h"

namespace tarvintel_ui::components {
namespace {

constexpr int kIconSize = 32;

}  // namespace

EmptyState::EmptyState(const QString& icon, const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("empty-state"));
    // Expanding both ways, so the widget takes the free space of its parent rather than just its
    // content size.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    // This stretch and the one after the description split the leftover height equally, which
    // holds the column in the vertical middle.
    layout->addStretch(1);
    // No icon label is made for an empty name, so the title then heads the column.
    if (!icon.isEmpty()) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("empty-state-icon"));
        theme::icons::set_label_icon(picture, icon, kIconSize, &theme::Palette::muted_foreground);
        layout->addWidget(picture, 0, Qt::AlignHCenter);
    }
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("empty-state-title"));
    heading->setTextFormat(Qt::PlainText);
    theme::set_text_size(heading, 14);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    auto* text = new QLabel(description, this);
    text->setObjectName(QStringLiteral("empty-state-description"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    theme::set_text_size(text, 12);
    theme::set_text_role(text, theme::TextRole::Muted);
    // The full width, so that a long hint wraps and gets the height it needs.
    layout->addWidget(text);
    layout->addStretch(1);
}

}  // namespace tarvintel_ui::components

/*
 * Builds the terminal's 40-pixel action row from left to right: clear, copy, paste, interrupt, a
 * divider, then font decrease, a size label and font increase. Each button click is re-emitted as
 * its own signal for the page to act on. The page in turn calls show_font_size and
 * set_input_enabled to reflect its state. paintEvent draws a one-pixel border line along the
 * bottom edge.
 */
#include "pages/terminal/terminal_toolbar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "theme/icons.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::terminal {

TerminalToolbar::TerminalToolbar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    // The one-pixel bottom margin keeps the buttons off the border line that paintEvent draws.
    row->setContentsMargins(12, 0, 12, 1);
    row->setSpacing(4);

    // The text buttons pass an empty tooltip and show their label; the font buttons further on do
    // the opposite.
    auto* clear = add_button("terminal-clear", QStringLiteral("delete"), QStringLiteral("清屏"), {});
    auto* copy = add_button("terminal-copy", QStringLiteral("copy"), QStringLiteral("复制"), {});
    paste_ = add_button("terminal-paste", QStringLiteral("replace"), QStringLiteral("粘贴"), {});
    interrupt_ = add_button("terminal-interrupt", QStringLiteral("ban"), QStringLiteral("中断"), {});

    auto* divider = new QFrame;
    divider->setFixedSize(1, 20);
    theme::set_palette_style_sheet(divider, QStringLiteral("background: {border};"));
    row->addWidget(divider);

    auto* decrease = add_button("terminal-font-dec", QStringLiteral("minus"), {}, QStringLiteral("减小字号"));
    font_size_ = new QLabel;
    font_size_->setObjectName(QStringLiteral("terminal-font-size"));
    font_size_->setMinimumWidth(24);
    font_size_->setAlignment(Qt::AlignCenter);
    theme::set_text_size(font_size_, 12);
    theme::set_text_role(font_size_, theme::TextRole::Muted);
    row->addWidget(font_size_);
    auto* increase = add_button("terminal-font-inc", QStringLiteral("plus"), {}, QStringLiteral("增大字号"));
    row->addStretch(1);

    connect(clear, &QPushButton::clicked, this, [this] { emit clear_requested(); });
    connect(copy, &QPushButton::clicked, this, [this] { emit copy_requested(); });
    connect(paste_, &QPushButton::clicked, this, [this] { emit paste_requested(); });
    connect(interrupt_, &QPushButton::clicked, this, [this] { emit interrupt_requested(); });
    connect(decrease, &QPushButton::clicked, this, [this] { emit font_decrease_requested(); });
    connect(increase, &QPushButton::clicked, this, [this] { emit font_increase_requested(); });
}

QPushButton* TerminalToolbar::add_button(const char* id, const QString& icon, const QString& label,
                                         const QString& tooltip) {
    // Buttons are appended to the layout in call order. add_button therefore needs the
    // constructor's layout to be set first, and the call order gives the on-screen order.
    auto* button = new QPushButton(theme::icons::icon(icon), label);
    button->setObjectName(QString::fromLatin1(id));
    button->setProperty("variant", "ghost");
    button->setFocusPolicy(Qt::NoFocus);
    if (!tooltip.isEmpty()) button->setToolTip(tooltip);
    layout()->addWidget(button);
    return button;
}

// The size is truncated, so 13.5 shows as "13".
void TerminalToolbar::show_font_size(float px) { font_size_->setText(QString::number(static_cast<int>(px))); }

// Only paste and interrupt send to the shell. Clear, copy and the font buttons stay usable on an
// ended tab.
void TerminalToolbar::set_input_enabled(bool enabled) {
    paste_->setEnabled(enabled);
    interrupt_->setEnabled(enabled);
}

void TerminalToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the bottom pixel row with the palette's border colour.
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme::colour(&theme::Palette::border));
}

}  // namespace tarvintel_ui::pages::terminal

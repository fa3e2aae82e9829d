/*
 * Builds the files page's name bar: a label, a 240-pixel input, and 确定 and 取消 buttons in a
 * 46-pixel row tinted with the accent colour. The page uses show_mode to show or hide the bar and
 * set its label, and ask to fill and focus the input. It reads name() when confirmed fires;
 * cancelled is relayed straight from the button.
 */
#include "pages/files/name_prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "components/text_label.h"
#include "theme/palette_style.h"

namespace tarvintel_ui::pages::files {

NamePrompt::NamePrompt(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("files-prompt"));
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    theme::set_palette_style_sheet(
        this, QStringLiteral("QFrame#files-prompt { border: none; border-bottom: 1px solid {border};"
                             " background: {accent@0.1}; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    // Starts empty; show_mode sets its text.
    label_ = components::text_label(QString(), 12, theme::TextRole::Normal, this);
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("files-name"));
    input_->setPlaceholderText(QStringLiteral("名称"));
    input_->setFixedWidth(240);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("files-prompt-ok"));
    ok->setProperty("variant", QStringLiteral("primary"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("files-prompt-cancel"));
    for (QWidget* item : {static_cast<QWidget*>(label_), static_cast<QWidget*>(input_), static_cast<QWidget*>(ok),
                          static_cast<QWidget*>(cancel)}) {
        row->addWidget(item);
    }
    row->addStretch(1);
    // The button and Enter in the input both emit the same confirmed signal, so the page handles
    // both in one place.
    connect(ok, &QPushButton::clicked, this, &NamePrompt::confirmed);
    connect(cancel, &QPushButton::clicked, this, &NamePrompt::cancelled);
    connect(input_, &QLineEdit::returnPressed, this, &NamePrompt::confirmed);
}

void NamePrompt::ask(const QString& text) {
    input_->setText(text);
    input_->setFocus(Qt::OtherFocusReason);
    input_->selectAll();
}

QString NamePrompt::name() const { return input_->text(); }

void NamePrompt::show_mode(PromptMode mode) {
    // The bar is hidden only for None. Every mode other than Rename, None included, gets the
    // new-folder label.
    setVisible(mode != PromptMode::None);
    label_->setText(mode == PromptMode::Rename ? QStringLiteral("新名称") : QStringLiteral("新建文件夹名称"));
}

}  // namespace tarvintel_ui::pages::files

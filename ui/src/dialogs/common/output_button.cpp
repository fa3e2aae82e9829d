/*
 * A fixed-caption button keeps the last title and text given to set_output. On each click it opens
 * an output dialog over its own window with whatever they hold at that moment.
 */
#include "dialogs/common/output_button.h"

#include "dialogs/common/output_dialog.h"

namespace tarvintel_ui::dialogs {

OutputButton::OutputButton(const QString& id, QWidget* parent) : QPushButton(QStringLiteral("查看输出"), parent) {
    setObjectName(id);
    connect(this, &QPushButton::clicked, this, [this] { open_output_dialog(this, title_, text_); });
}

void OutputButton::set_output(const QString& title, const QString& text) {
    title_ = title;
    text_ = text;
}

}  // namespace tarvintel_ui::dialogs

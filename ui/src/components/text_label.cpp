/*
 * Creates plain or eliding labels and styles both the same way through style_text: an object name
 * when one is given, a text size unless kInheritedTextSize, and the colour of a text role.
 */
#include "components/text_label.h"

#include "components/elided_label.h"

namespace tarvintel_ui::components {
namespace {

void style_text(QLabel* label, int px, theme::TextRole role, const QString& id) {
    if (!id.isEmpty()) label->setObjectName(id);
    if (px != kInheritedTextSize) theme::set_text_size(label, px);
    theme::set_text_role(label, role);
}

}  // namespace

QLabel* text_label(const QString& text, int px, theme::TextRole role, QWidget* parent, const LabelOptions& options) {
    auto* label = new QLabel(text, parent);
    // PlainText rather than Qt's AutoText guess, so text that looks like HTML shows exactly as
    // written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(options.wrap);
    style_text(label, px, role, options.id);
    return label;
}

ElidedLabel* elided_text_label(const QString& text, int px, theme::TextRole role, QWidget* parent, const QString& id) {
    auto* label = new ElidedLabel(text, parent);
    style_text(label, px, role, id);
    return label;
}

}  // namespace tarvintel_ui::components

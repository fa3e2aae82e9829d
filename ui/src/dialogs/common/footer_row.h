#pragma once

class QLayout;
class QWidget;

namespace tarvintel_ui::dialogs {

// A 1 px line in the theme's border colour, full width.
QWidget* top_rule();

// The bottom row of a dialog body: a top rule, 8 px of space, then `content`
// (a layout of the row's items) full width.
QWidget* footer_row(QLayout* content);

// The common footer: one button at the right end.
QWidget* footer_row(QWidget* trailing);

}  // namespace tarvintel_ui::dialogs

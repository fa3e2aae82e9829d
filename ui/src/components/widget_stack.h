#pragma once

#include <QFrame>

class QGridLayout;

namespace tarvintel_ui::components {

// Widgets on top of each other of which only the current one shows, like
// QStackedWidget, except that a stack not yet on screen shows nothing early:
// a widget made current before the window first shows is styled and laid
// out once, with the window, and not first at a size it never has.
class WidgetStack : public QFrame {
    Q_OBJECT
public:
    explicit WidgetStack(QWidget* parent = nullptr);

    // Puts `widget` in the stack, as a child of it; the first one added is
    // the current one, the others are hidden.
    void add(QWidget* widget);
    // Shows `widget` (one added before) in place of the current one. When
    // the focus was in the current one, it moves into `widget`: where it
    // last was there, else to its first control.
    void set_current(QWidget* widget);
    QWidget* current() const { return current_; }

private:
    QGridLayout* layout_ = nullptr;
    QWidget* current_ = nullptr;
};

}  // namespace tarvintel_ui::components

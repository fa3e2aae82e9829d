#pragma once

#include <QPushButton>

namespace tarvintel_ui::dialogs {

// A button that reports the left mouse button going down on it, and coming
// up while the pointer is still over it. Dragging off and releasing elsewhere
// reports nothing; coming back over it does not report a new press.
class HoldButton : public QPushButton {
    Q_OBJECT
public:
    explicit HoldButton(const QString& text, QWidget* parent = nullptr);

signals:
    void held();
    void let_go();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tarvintel_ui::dialogs

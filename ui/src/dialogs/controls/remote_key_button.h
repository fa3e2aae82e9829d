#pragma once

#include <QPushButton>

namespace tarvintel_ui::dialogs {

// A key of the virtual remote: as wide as its key (`width`) when the row has
// room, narrower when it has not, never narrower than its face. It reports
// the left mouse button going down on it, and letting go: the button coming
// up wherever the pointer is, or the pointer leaving while the button is
// already up (a release that went elsewhere). Coming back over it does not
// report a new press.
class RemoteKeyButton : public QPushButton {
    Q_OBJECT
public:
    RemoteKeyButton(const QString& face, int width, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void held();
    void let_go();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int width_;
};

}  // namespace tarvintel_ui::dialogs

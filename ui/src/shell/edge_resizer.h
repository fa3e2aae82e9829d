#pragma once

#include <QObject>

class QWidget;

namespace tarvintel_ui::shell {

// Gives a frameless window its edge resizing back: near an edge the cursor
// changes and a press hands the resize to the window system.
class EdgeResizer : public QObject {
    Q_OBJECT
public:
    explicit EdgeResizer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edges edges_at(const QPoint& global) const;

    QWidget* window_;
    bool cursor_set_ = false;
};

}  // namespace tarvintel_ui::shell

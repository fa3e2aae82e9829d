#pragma once

#include "theme/theme.h"

#include <QAbstractButton>
#include <QColor>

class QHBoxLayout;

namespace tarvintel_ui::components {

// A clickable row that holds any widgets in its horizontal layout (icon,
// texts): rounded corners, a pointing-hand cursor and a tinted background
// under the mouse. The children let clicks through to the row.
class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    // `hover` at `hover_alpha` is looked up in the current palette as it paints.
    explicit RowButton(theme::Colour hover, float hover_alpha, QWidget* parent = nullptr);

    QHBoxLayout* row() const { return row_; }
    // Adds a widget to the row; it takes no mouse events of its own.
    void add(QWidget* widget, int stretch = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
    theme::Colour hover_;
    float hover_alpha_;
};

}  // namespace tarvintel_ui::components

#pragma once

#include <QWidget>

namespace tarvintel_ui::pages::devices {

// Holds one widget that fills it, outside any layout of its own: a child
// that measures itself again with a new text asks only the held widget to
// be laid out, and never the layouts above. For content whose size does not
// follow its texts (fixed heights, widths given by the layout around it).
class LayoutBoundary : public QWidget {
    Q_OBJECT
public:
    LayoutBoundary(QWidget* content, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_;
};

}  // namespace tarvintel_ui::pages::devices

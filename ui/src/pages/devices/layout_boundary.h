#pragma once

#include <QWidget>

#include <optional>

#include "theme/theme.h"

namespace tarvintel_ui::pages::devices {

// Holds one widget that fills it, outside any layout of its own: a child
// that measures itself again with a new text asks only the held widget to
// be laid out, and never the layouts above. For content whose size does not
// follow its texts (fixed heights, widths given by the layout around it).
//
// Given a backdrop, the boundary paints its rectangle in that palette colour
// and counts as opaque: a change inside it is drawn from the boundary up,
// not from the window down through every layer above it. Only for a
// boundary that lies wholly on a surface of that one colour (so that nothing
// looks different), such as the inside of a card away from its corners.
class LayoutBoundary : public QWidget {
    Q_OBJECT
public:
    explicit LayoutBoundary(QWidget* parent, std::optional<theme::Colour> backdrop = std::nullopt);

    // The held widget, built as a child of the boundary: a widget moved in
    // from elsewhere would be styled again, with all its children.
    void hold(QWidget* content);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_ = nullptr;
    std::optional<theme::Colour> backdrop_;
};

}  // namespace tarvintel_ui::pages::devices

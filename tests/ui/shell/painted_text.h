#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

// The texts a widget paints in its own paint event (not its children's), as
// the paint event draws them: what delegates and custom-painted labels show,
// which no widget property tells.
namespace tarvintel_test::ui_walk {

struct PaintedText {
    QString text;
    QFont font;
    // In the widget's coordinates: the text's advance from the start of its
    // baseline, from the font's ascent above it to its descent below.
    QRectF box;
    qreal baseline = 0;  // in the widget's coordinates
    // The painter's clip, in the widget's coordinates, when one was set.
    std::optional<QRectF> clip;
};

std::vector<PaintedText> painted_texts(QWidget* widget);

}  // namespace tarvintel_test::ui_walk

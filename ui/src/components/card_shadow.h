#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

namespace tarvintel_ui::components {

// How a shadow falls: shifted by `offset`, softened over `blur` px, in the
// colour `colour` gives, under corners of the radius `corner_radius` gives
// (both read again after every palette change).
struct ShadowLook {
    QPoint offset;
    int blur = 0;
    std::function<QColor()> colour;
    std::function<qreal()> corner_radius;
};

// The soft shadow of a rounded card, drawn by a widget of its own just below
// the card among the card's siblings, so that it may reach past the card's
// edges as far as the parent shows. It follows the card's parent, geometry,
// visibility and stacking, takes no input, and ends with the card.
//
// The blurred image is made only when the card's size or the palette
// changes; a repaint inside the card copies the part of the image under the
// repainted area and re-renders nothing of the card. A card whose corners lie
// apart is drawn from one small image per look, its edges repeated.
class CardShadow : public QWidget {
public:
    CardShadow(QWidget* card, ShadowLook look);

    // The image the shadow was last painted from (null until then): the size
    // of this widget, or the shared image whose edges are repeated along it.
    const QImage& image() const { return image_; }
    bool sliced() const { return sliced_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow_parent();
    void follow_geometry();
    void make_image();

    QWidget* card_;
    ShadowLook look_;
    QImage image_;
    QSize made_for_;  // the card's size when image_ was made
    bool sliced_ = false;
    int slice_ = 0;  // logical pixels of image_ copied as they are from each side
};

// The shadow of a `size` rounded rectangle with corners of `corner_radius`:
// its outline, blurred over `blur` px as a drop-shadow filter does (half
// resolution, one exponential pass each way), filled with `colour`. The image
// has `blur` px of room on every side; `dpr` is the device pixel ratio.
QImage blurred_outline(QSize size, qreal corner_radius, int blur, const QColor& colour, qreal dpr);

}  // namespace tarvintel_ui::components

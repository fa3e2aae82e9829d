#pragma once

#include <QPixmap>
#include <QSize>
#include <QWidget>

namespace tarvintel_ui::components {

// A picture centred in its area, shrunk with its aspect kept to fit both the
// area and `limit`, never enlarged. The area may be smaller than the
// picture: it shrinks the picture instead of growing.
class FittedImage : public QWidget {
    Q_OBJECT
public:
    explicit FittedImage(QSize limit, QWidget* parent = nullptr);

    void set_pixmap(const QPixmap& pixmap);
    const QPixmap& pixmap() const { return pixmap_; }
    // Where the picture is drawn now, in the widget.
    QRect picture_rect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize limit_;
    QPixmap pixmap_;
};

}  // namespace tarvintel_ui::components

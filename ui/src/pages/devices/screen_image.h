#pragma once

#include <QPixmap>
#include <QWidget>

namespace tarvintel_ui::pages::devices {

// The screen capture drawn as large as the area allows, aspect kept, centred.
class ScreenImage : public QWidget {
    Q_OBJECT
public:
    explicit ScreenImage(QWidget* parent = nullptr);
    void set_pixmap(const QPixmap& pixmap);
    const QPixmap& pixmap() const { return pixmap_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap pixmap_;
};

}  // namespace tarvintel_ui::pages::devices

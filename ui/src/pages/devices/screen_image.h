#pragma once

#include <QImage>
#include <QWidget>

#include <string>

namespace tarvintel_ui::pages::devices {

// A screen capture ready to draw: the decoded picture and the same picture
// already scaled for the area it was taken for (device pixels), so that the
// UI thread neither decodes nor scales when it arrives.
struct ScreenPicture {
    QImage full;
    QImage fitted;

    bool is_null() const { return full.isNull(); }
};

// Decodes PNG bytes (a null picture when they are not an image) and fits the
// result into `area`, aspect kept. Safe on any thread.
ScreenPicture decode_screen_picture(const std::string& png, QSize area);

// The screen capture drawn as large as the area allows, aspect kept, centred.
// The scaled picture is kept between paints; it is made again only when the
// widget's size changes.
class ScreenImage : public QWidget {
    Q_OBJECT
public:
    explicit ScreenImage(QWidget* parent = nullptr);
    void set_picture(const ScreenPicture& picture);
    const QImage& image() const { return picture_.full; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScreenPicture picture_;
};

}  // namespace tarvintel_ui::pages::devices

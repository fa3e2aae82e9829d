#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tarvintel_ui::shell {

// The shared 256 × 256 logo image, made on first use.
const QImage& init_app_logo();

// The window's own title bar: logo and title on an accent gradient, a drag
// region that moves the window, and minimise, maximise and close.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(QWidget* parent = nullptr);

    void set_title(const QString& title);
    void set_colors(const QColor& accent, const QColor& accent_hover, const QColor& foreground);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_ui();
    void connect_signals();
    QPushButton* title_button(const char* id, const char* icon, double hover_alpha);
    void toggle_maximized();

    QColor accent_;
    QColor accent_hover_;
    QColor foreground_;
    bool styled_ = false;
    QWidget* drag_region_ = nullptr;
    QLabel* title_label_ = nullptr;
    QPushButton* minimize_ = nullptr;
    QPushButton* maximize_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace tarvintel_ui::shell

/*
 * Builds the window's own title bar: a drag region holding the logo and the title, then three flat
 * caption buttons, all over an accent gradient. build_ui lays out the widgets and ties restyle to
 * palette changes so the colours follow the theme, and connect_signals wires the buttons to the
 * top-level window. Presses and double-clicks on the region or the title are caught by
 * eventFilter, which hands the move to the window system or toggles maximisation. The logo comes
 * from an SVG resource, registered before each render.
 */
#include "shell/title_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QWindow>

#include "theme/icons.h"

// The shell's resources live in a static library: register them by hand
// (outside any namespace, as the macro requires).
static void register_shell_resources() { Q_INIT_RESOURCE(shell); }

namespace tarvintel_ui::shell {
namespace {

// Both the bar and each caption button get this fixed height, so the buttons fill the bar from top
// to bottom.
constexpr int kBarHeight = 34;
constexpr int kButtonWidth = 46;
constexpr int kLogoSize = 18;

// Registers the resources before opening the resource path, so the logo resolves whichever caller
// renders it first; the renderer draws the SVG over the whole px × px image.
QImage render_logo(int px) {
    register_shell_resources();
    QImage image(px, px, QImage::Format_RGBA8888);
    // A new QImage's pixels are not initialised, so this fill gives the logo a transparent
    // background wherever the SVG draws nothing.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/shell/logo.svg"));
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

}  // namespace

const QImage& init_app_logo() {
    static const QImage logo = render_logo(256);  // thread-safe once-only init
    return logo;
}

// connect_signals uses the button pointers that build_ui sets, so the order matters.
TitleBar::TitleBar(QWidget* parent) : QWidget(parent) {
    build_ui();
    connect_signals();
}

void TitleBar::build_ui() {
    setFixedHeight(kBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    drag_region_ = new QWidget(this);
    drag_region_->setObjectName(QStringLiteral("titlebar-drag"));
    // Ignored lets the region shrink below its contents' width, so a long title never pushes the
    // caption buttons out of the bar; stretch 1 below gives it all the spare width.
    drag_region_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Mouse presses on the region go to eventFilter, which starts the system move.
    drag_region_->installEventFilter(this);
    auto* drag_row = new QHBoxLayout(drag_region_);
    drag_row->setContentsMargins(12, 0, 0, 0);
    drag_row->setSpacing(8);
    auto* logo = new QLabel(drag_region_);
    logo->setFixedSize(kLogoSize, kLogoSize);
    // Drawn at the size shown: the full-size logo and its scaling cost the start.
    QPixmap logo_pixmap = QPixmap::fromImage(render_logo(kLogoSize * 2));
    // 36 × 36 pixels at a device pixel ratio of 2 are shown as 18 × 18 logical pixels, still sharp
    // on displays scaled by 2.
    logo_pixmap.setDevicePixelRatio(2.0);
    logo->setPixmap(logo_pixmap);
    title_label_ = new QLabel(drag_region_);
    title_label_->setObjectName(QStringLiteral("titlebar-title"));
    // The title is shown as given, never read as rich text.
    title_label_->setTextFormat(Qt::PlainText);
    title_label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Presses and double-clicks on the title go through the same filter as those on the region, so
    // the title drags and maximises too.
    title_label_->installEventFilter(this);
    drag_row->addWidget(logo);
    drag_row->addWidget(title_label_, 1);
    row->addWidget(drag_region_, 1);

    // Close gets a stronger hover (0.32 × 255 rounds to 82) than minimise and maximise (0.18 × 255
    // rounds to 46).
    minimize_ = title_button("window-minimize", "window-minimize", 0.18);
    maximize_ = title_button("window-maximize", "window-maximize", 0.18);
    close_ = title_button("window-close", "window-close", 0.32);
    // Icons only: the tooltips name them, as the system's own caption buttons do.
    minimize_->setToolTip(QStringLiteral("最小化"));
    maximize_->setToolTip(QStringLiteral("最大化"));
    close_->setToolTip(QStringLiteral("关闭"));
    row->addWidget(minimize_);
    row->addWidget(maximize_);
    row->addWidget(close_);
    // The colours are set only in restyle, which follow_palette ties to palette changes.
    theme::follow_palette(this, [this] { restyle(); });
}

void TitleBar::connect_signals() {
    // window() is the top-level widget, so the buttons act on the whole window rather than on the
    // bar.
    connect(minimize_, &QPushButton::clicked, this, [this] { window()->showMinimized(); });
    connect(maximize_, &QPushButton::clicked, this, [this] { toggle_maximized(); });
    connect(close_, &QPushButton::clicked, this, [this] { window()->close(); });
}

QPushButton* TitleBar::title_button(const char* id, const char* icon, double hover_alpha) {
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(id));
    // These dynamic properties are read back in restyle, which rebuilds each icon and hover colour
    // whenever the palette changes.
    button->setProperty("icon_name", QString::fromLatin1(icon));
    button->setProperty("hover_alpha", hover_alpha);
    button->setFixedSize(kButtonWidth, kBarHeight);
    // Clicking a caption button never takes keyboard focus away from the window's content.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    return button;
}

void TitleBar::set_title(const QString& title) { title_label_->setText(title); }

// Text and icons in the colour on the accent; the gradient is read as it paints.
void TitleBar::restyle() {
    const QColor foreground = theme::colour(&theme::Palette::accent_foreground);
    title_label_->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; background: transparent;").arg(foreground.name()));
    for (QPushButton* button : {minimize_, maximize_, close_}) {
        QColor hover = theme::colour(&theme::Palette::title_button_hover);
        // The theme's hover colour keeps its RGB, and its alpha is replaced by the button's own
        // share, for example 0.32 → 82.
        hover.setAlpha(qRound(button->property("hover_alpha").toDouble() * 255));
        button->setIcon(
            theme::icons::icon(button->property("icon_name").toString(), &theme::Palette::accent_foreground));
        button->setIconSize(QSize(14, 14));
        // "#AARRGGBB" carries the opacity in whole steps of 255, as it was rounded.
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; border-radius: 10px; background: transparent; }"
                           "QPushButton:hover { background: %1; }")
                .arg(hover.name(QColor::HexArgb)));
    }
    // Repaints the gradient, which paintEvent reads from the palette each time it draws.
    update();
}

// Shared by the maximise button and a double-click on the drag region.
void TitleBar::toggle_maximized() {
    QWidget* w = window();
    if (w->isMaximized()) w->showNormal();
    else w->showMaximized();
}

// A left press is consumed and handed to the window system as a move; other buttons, or a window
// with no native handle, fall through to the default handling. A double-click toggles maximisation
// whichever button made it.
bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == drag_region_ || watched == title_label_) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
                window()->windowHandle()->startSystemMove();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            toggle_maximized();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // 135 degrees: from the top-left corner towards the bottom-right.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, theme::colour(&theme::Palette::accent));
    gradient.setColorAt(1, theme::colour(&theme::Palette::accent_hover));
    painter.fillRect(rect(), gradient);
}

}  // namespace tarvintel_ui::shell

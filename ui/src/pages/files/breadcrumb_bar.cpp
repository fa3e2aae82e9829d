#include "pages/files/breadcrumb_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "device/files.h"
#include "theme/focus_ring.h"
#include "theme/palette_style.h"
#include "theme/theme.h"

namespace tarvintel_ui::pages::files {

BreadcrumbBar::BreadcrumbBar(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("files-breadcrumb"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumWidth(0);
    setWidgetResizable(false);
    // The crumbs sit on the same centre line as the buttons beside the bar.
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The crumbs take the focus, the strip that holds them does not.
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    strip_ = new QWidget;
    strip_->setAutoFillBackground(false);
    layout_ = new QHBoxLayout(strip_);
    // Room for a crumb's focus ring: the bar clips the strip.
    const int ring = theme::kFocusRingOutset;
    layout_->setContentsMargins(ring, ring, ring, ring);
    layout_->setSpacing(4);
    setWidget(strip_);
    viewport()->setAutoFillBackground(false);
    // Every path starts at the root: its crumb stays, in the Tab order where the bar stands.
    root_ = make_crumb({"/", "/"}, 0);
}

QPushButton* BreadcrumbBar::make_crumb(const tarvintel_core::files::Breadcrumb& crumb, size_t index) {
    auto* button = new QPushButton(QString::fromStdString(crumb.label), strip_);
    button->setObjectName(QStringLiteral("files-crumb:%1").arg(index));
    button->setProperty("variant", QStringLiteral("ghost"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    connect(button, &QPushButton::clicked, this, [this, target = crumb.path] { emit crumb_clicked(target); });
    layout_->addWidget(button);
    return button;
}

// Only the current folder is drawn in the text colour.
void BreadcrumbBar::mark_current(QPushButton* crumb, bool current) {
    theme::set_palette_style_sheet(crumb, current ? QString() : QStringLiteral("color: {muted_foreground};"));
}

void BreadcrumbBar::clear_crumbs() {
    // The clicked crumb is still inside its signal: detach now, delete later.
    while (QLayoutItem* item = layout_->takeAt(1)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

void BreadcrumbBar::show_path(const std::string& path) {
    if (shown_ == path) return;
    shown_ = path;
    clear_crumbs();
    const auto crumbs = tarvintel_core::files::breadcrumbs(path);
    mark_current(root_, crumbs.size() == 1);
    // Crumbs added to a shown strip stay hidden until the layout shows them
    // later; shown now, they count in the strip's size.
    QWidget* previous = root_;
    for (size_t i = 1; i < crumbs.size(); ++i) {
        auto* separator = new QLabel(QStringLiteral("/"), strip_);
        theme::set_text_role(separator, theme::TextRole::Muted);
        layout_->addWidget(separator);
        separator->show();
        QPushButton* crumb = make_crumb(crumbs[i], i);
        mark_current(crumb, i + 1 == crumbs.size());
        crumb->show();
        // A new widget joins the end of the Tab order: this puts it after the crumb before it.
        QWidget::setTabOrder(previous, crumb);
        previous = crumb;
    }
    strip_->adjustSize();
}

}  // namespace tarvintel_ui::pages::files

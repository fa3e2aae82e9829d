#include "pages/files/breadcrumb_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "device/files.h"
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
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    strip_ = new QWidget;
    strip_->setAutoFillBackground(false);
    layout_ = new QHBoxLayout(strip_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    setWidget(strip_);
    viewport()->setAutoFillBackground(false);
}

void BreadcrumbBar::clear_crumbs() {
    // The clicked crumb is still inside its signal: detach now, delete later.
    while (QLayoutItem* item = layout_->takeAt(0)) {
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
    for (size_t i = 0; i < crumbs.size(); ++i) {
        if (i > 0) {
            auto* separator = new QLabel(QStringLiteral("/"), strip_);
            theme::set_text_role(separator, theme::TextRole::Muted);
            layout_->addWidget(separator);
        }
        auto* crumb = new QPushButton(QString::fromStdString(crumbs[i].label), strip_);
        crumb->setObjectName(QStringLiteral("files-crumb:%1").arg(i));
        crumb->setProperty("variant", QStringLiteral("ghost"));
        crumb->setCursor(Qt::PointingHandCursor);
        crumb->setFlat(true);
        if (i + 1 < crumbs.size()) {
            theme::set_palette_style_sheet(crumb, QStringLiteral("color: {muted_foreground};"));
        }
        connect(crumb, &QPushButton::clicked, this, [this, target = crumbs[i].path] { emit crumb_clicked(target); });
        layout_->addWidget(crumb);
    }
    // Crumbs added to a shown strip stay hidden until the layout shows them
    // later; shown now, they count in the strip's size.
    for (QWidget* crumb : strip_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) crumb->show();
    strip_->adjustSize();
}

}  // namespace tarvintel_ui::pages::files

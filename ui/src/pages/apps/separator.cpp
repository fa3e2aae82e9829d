/*
 * Makes a one-pixel-high widget filled with the palette's Mid colour for use as a horizontal
 * divider.
 */
#include "pages/apps/separator.h"

#include <QPalette>
#include <QWidget>

namespace tarvintel_ui::pages::apps {

QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);  // the theme's border colour
    return line;
}

}  // namespace tarvintel_ui::pages::apps

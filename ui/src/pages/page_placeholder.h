#pragma once

#include <QWidget>

namespace tarvintel_ui::pages {

// A page's title over an empty state, shown until the page has its content.
class PagePlaceholder : public QWidget {
    Q_OBJECT
public:
    PagePlaceholder(const QString& title, const QString& icon, QWidget* parent);
};

}  // namespace tarvintel_ui::pages

/*
 * Declares this AboutPage as a bare PagePlaceholder subclass whose only member is a constructor
 * taking a parent.
 */
#pragma once

#include "pages/page_placeholder.h"

namespace tarvintel_ui::pages::about {

class AboutPage : public PagePlaceholder {
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent = nullptr);
};

}  // namespace tarvintel_ui::pages::about

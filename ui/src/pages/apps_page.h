/*
 * Declares an apps page that is only a titled placeholder, plus a stored AppState reference.
 */
#pragma once

#include "pages/page_placeholder.h"

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::pages::apps {

class AppsPage : public PagePlaceholder {
    Q_OBJECT
public:
    AppsPage(AppState& state, QWidget* parent = nullptr);

private:
    AppState& state_;
};

}  // namespace tarvintel_ui::pages::apps

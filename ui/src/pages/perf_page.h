/*
 * Declares the performance page as a placeholder page that holds a reference to the app state.
 */
#pragma once

#include "pages/page_placeholder.h"

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::pages::perf {

class PerfPage : public PagePlaceholder {
    Q_OBJECT
public:
    PerfPage(AppState& state, QWidget* parent = nullptr);

private:
    AppState& state_;
};

}  // namespace tarvintel_ui::pages::perf

/*
 * Declares a processes page that derives from PagePlaceholder and holds a reference to the app
 * state.
 */
#pragma once

#include "pages/page_placeholder.h"

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::pages::processes {

class ProcessesPage : public PagePlaceholder {
    Q_OBJECT
public:
    ProcessesPage(AppState& state, QWidget* parent = nullptr);

private:
    AppState& state_;
};

}  // namespace tarvintel_ui::pages::processes

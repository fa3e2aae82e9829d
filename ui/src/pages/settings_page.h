/*
 * Declares a settings page that is only a placeholder page holding a reference to the shared
 * application state.
 */
#pragma once

#include "pages/page_placeholder.h"

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::pages::settings {

class SettingsPage : public PagePlaceholder {
    Q_OBJECT
public:
    SettingsPage(AppState& state, QWidget* parent = nullptr);

private:
    // Held by reference, so the AppState must outlive the page.
    AppState& state_;
};

}  // namespace tarvintel_ui::pages::settings

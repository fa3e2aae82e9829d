/*
 * Declares the mirroring page: a placeholder that keeps a reference to the app state.
 */
#pragma once

#include "pages/page_placeholder.h"

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::pages::mirror {

class MirrorPage : public PagePlaceholder {
    Q_OBJECT
public:
    MirrorPage(AppState& state, QWidget* parent = nullptr);

private:
    // Held by reference, so the page does not own the state.
    AppState& state_;
};

}  // namespace tarvintel_ui::pages::mirror

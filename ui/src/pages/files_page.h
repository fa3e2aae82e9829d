/*
 * Declares the files page, a placeholder page that holds a reference to the app state, which must
 * outlive it.
 */
#pragma once

#include "pages/page_placeholder.h"

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::pages::files {

class FilesPage : public PagePlaceholder {
    Q_OBJECT
public:
    FilesPage(AppState& state, QWidget* parent = nullptr);

private:
    AppState& state_;
};

}  // namespace tarvintel_ui::pages::files

#pragma once

#include <memory>

namespace tarvintel_ui::shell {

class MainWindow;

// Loads the settings, applies the theme and opens the main window centred on
// the primary display with the title of the settings. Null when the window
// could not be shown.
std::unique_ptr<MainWindow> open_main_window();

}  // namespace tarvintel_ui::shell

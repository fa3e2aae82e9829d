#pragma once

#include "pages/page_placeholder.h"

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::pages::devices {

class DevicesPage : public PagePlaceholder {
    Q_OBJECT
public:
    DevicesPage(AppState& state, QWidget* parent = nullptr);
    // Lists the devices through adb in the background and merges them into the state.
    void refresh_devices();

private:
    AppState& state_;
};

}  // namespace tarvintel_ui::pages::devices

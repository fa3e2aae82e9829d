#pragma once

#include "pages/page_placeholder.h"

namespace tarvintel_ui::pages::log {

class LogPage : public PagePlaceholder {
    Q_OBJECT
public:
    explicit LogPage(QWidget* parent = nullptr);
    // Lists the log files and loads the selected one.
    void reload();
};

}  // namespace tarvintel_ui::pages::log

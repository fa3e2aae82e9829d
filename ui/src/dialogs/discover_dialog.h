/*
 * Declares the "发现设备" widget. Because its constructor is private, it is created only through the
 * static open.
 */
#pragma once

#include <QWidget>

namespace tarvintel_ui {
class AppState;
}

namespace tarvintel_ui::dialogs {

// "发现设备".
class DiscoverDialog : public QWidget {
    Q_OBJECT
public:
    static void open(QWidget* window, AppState& state);

private:
    explicit DiscoverDialog(AppState& state);

    AppState& state_;
};

}  // namespace tarvintel_ui::dialogs

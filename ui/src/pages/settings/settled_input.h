#pragma once

#include <QObject>

#include <functional>

class QLineEdit;
class QTimer;

namespace tarvintel_ui::pages::settings {

// A text input whose edits are taken once they settle: after a pause in
// typing, when focus leaves it, or when asked. A key costs only a timer
// restart, so one settled text is saved, applied and logged once.
class SettledInput : public QObject {
    Q_OBJECT
public:
    // Lives as long as `input`; `settled` runs on the UI thread.
    SettledInput(QLineEdit* input, int settle_ms, std::function<void()> settled);

    QLineEdit* input() const { return input_; }
    // An edit of the user's has not been taken yet.
    bool pending() const { return pending_; }
    // Runs `settled` now when an edit is pending.
    void settle();
    // Takes a pending edit without running `settled`: for saving its text
    // along with another change, or dropping it for a text set from code.
    // Whether one was pending.
    bool take_pending();

signals:
    // Focus left the input, after a pending edit has settled.
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* input_;
    QTimer* timer_;
    std::function<void()> settled_;
    bool pending_ = false;
};

}  // namespace tarvintel_ui::pages::settings

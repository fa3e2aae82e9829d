#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace tarvintel_ui::components {

enum class ToastKind { Success, Error, Info };

struct ShownToast {
    ToastKind kind;
    QString text;
    bool operator==(const ShownToast&) const = default;
};

// The notification list of a window: a transparent overlay along the bottom
// right of its parent that stacks toasts, newest at the bottom, each for a
// few seconds. When a burst is taller than the window, the oldest go early so
// that the newest stay in view. One host per main window; views reach it
// through `toast`.
class ToastHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;

    explicit ToastHost(QWidget* window);

    void show_toast(ToastKind kind, const QString& text);
    // The toasts on screen now, oldest first.
    std::vector<ShownToast> shown() const;
    void set_duration_ms(int ms) { duration_ms_ = ms; }

    // The host of the window that holds `widget`, or null.
    static ToastHost* of(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    int stack_height(int width) const;
    void drop_oldest_above(int width, int room);

    QVBoxLayout* stack_ = nullptr;
    int duration_ms_ = kDefaultDurationMs;
};

// Shows a toast in the window of `from`; does nothing when it has no host.
void toast(const QWidget* from, ToastKind kind, const QString& text);
// The same for news found while the window's views are created: shown once
// the window is up (just after its first frame while the shell starts its
// pages, at once after that). Dropped when `from` is gone by then.
void toast_when_up(QWidget* from, ToastKind kind, const QString& text);

}  // namespace tarvintel_ui::components

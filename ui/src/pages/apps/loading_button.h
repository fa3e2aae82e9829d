#pragma once

#include <QPushButton>
#include <QString>

namespace tarvintel_ui::pages::apps {

// A small tool-bar button with an optional icon and a loading state: while
// loading it shows the loader icon and ignores clicks, whatever its own
// disabled rule says.
class LoadingButton : public QPushButton {
    Q_OBJECT
public:
    // `id` is the element id; `icon` may be empty for none.
    LoadingButton(const QString& id, const QString& label, const QString& icon, QWidget* parent = nullptr);

    void set_state(bool disabled, bool loading);
    bool loading() const { return loading_; }

private:
    QString icon_;
    bool loading_ = false;
};

}  // namespace tarvintel_ui::pages::apps

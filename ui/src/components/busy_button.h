#pragma once

#include <QIcon>
#include <QPushButton>
#include <QString>

namespace tarvintel_ui::components {

// A toolbar button with a loading state: while loading it shows the loader
// icon and ignores clicks, without being drawn disabled. Views connect to
// `triggered`, which fires only for clicks outside the loading state.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    // `id` is the element id; `icon` names the idle icon ("refresh-cw").
    BusyButton(const QString& id, const QString& icon, const QString& text, QWidget* parent = nullptr);

    void set_loading(bool loading);
    bool loading() const { return loading_; }

signals:
    void triggered();

private:
    QString icon_name_;
    bool loading_ = false;
};

}  // namespace tarvintel_ui::components

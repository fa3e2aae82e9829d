#pragma once

#include <QIcon>
#include <QPushButton>
#include <QString>

namespace tarvintel_ui::components {

// A small push button with an optional icon and a busy (loading) state:
// while busy it takes no clicks and shows the loader icon in place of its
// own. The property "loading" mirrors the state for whoever inspects the
// button. A button with an icon of its own draws the loader in its place at
// paint time: the busy state then costs a repaint of the button alone,
// neither a new measure nor a layout of the row it sits in.
// `triggered` fires for the clicks a view should act on.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    // `icon_name` as the icon helper knows it; empty for a button without one.
    BusyButton(const QString& id, const QString& label, const QString& icon_name = {}, QWidget* parent = nullptr);

    // Busy or `disabled` buttons take no clicks.
    void set_busy(bool busy, bool disabled = false);
    bool busy() const { return busy_; }
    // The icon shown while not busy.
    void set_icon_name(const QString& icon_name);

signals:
    void triggered();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show_icon();

    QString icon_name_;
    QIcon loader_;  // drawn in place of the own icon while busy
    bool busy_ = false;
};

}  // namespace tarvintel_ui::components

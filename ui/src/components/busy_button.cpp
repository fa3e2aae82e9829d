#include "components/busy_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "theme/icons.h"

namespace tarvintel_ui::components {

BusyButton::BusyButton(const QString& id, const QString& label, const QString& icon_name, QWidget* parent)
    : QPushButton(label, parent), icon_name_(icon_name) {
    setObjectName(id);
    setProperty("size", QStringLiteral("small"));
    setProperty("loading", false);
    show_icon();
    connect(this, &QPushButton::clicked, this, [this] {
        if (!busy_) emit triggered();
    });
}

void BusyButton::set_busy(bool busy, bool disabled) {
    setEnabled(!busy && !disabled);
    if (busy == busy_) return;
    busy_ = busy;
    setProperty("loading", busy);           // no style rule reads it: nothing to repolish
    if (icon_name_.isEmpty()) show_icon();  // the loader needs room the button did not have
    else update();
}

void BusyButton::set_icon_name(const QString& icon_name) {
    if (icon_name == icon_name_) return;
    icon_name_ = icon_name;
    show_icon();
}

void BusyButton::show_icon() {
    const QString name = icon_name_.isEmpty() && busy_ ? QStringLiteral("loader") : icon_name_;
    setIcon(name.isEmpty() ? QIcon() : theme::icons::icon(name));
}

// As QPushButton draws itself, with the loader for the button's own icon
// while busy: the same size, so nothing around it moves.
void BusyButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (busy_ && !icon_name_.isEmpty()) {
        if (loader_.isNull()) loader_ = theme::icons::icon(QStringLiteral("loader"));
        option.icon = loader_;
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace tarvintel_ui::components

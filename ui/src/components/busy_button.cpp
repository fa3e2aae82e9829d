#include "components/busy_button.h"

#include "theme/icons.h"
#include "theme/theme.h"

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
    setProperty("loading", busy);
    show_icon();
    theme::restyle(this);
}

void BusyButton::set_icon_name(const QString& icon_name) {
    if (icon_name == icon_name_) return;
    icon_name_ = icon_name;
    show_icon();
}

void BusyButton::show_icon() {
    const QString name = busy_ ? QStringLiteral("loader") : icon_name_;
    setIcon(name.isEmpty() ? QIcon() : theme::icons::icon(name));
}

}  // namespace tarvintel_ui::components

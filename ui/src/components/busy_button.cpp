#include "components/busy_button.h"

#include "icons.h"

namespace tarvintel_ui::components {

BusyButton::BusyButton(const QString& id, const QString& icon, const QString& text, QWidget* parent)
    : QPushButton(text, parent), icon_name_(icon) {
    setObjectName(id);
    setIcon(icons::icon(icon_name_));
    setProperty("loading", false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (!loading_) emit triggered();
    });
}

void BusyButton::set_loading(bool loading) {
    if (loading == loading_) return;
    loading_ = loading;
    setProperty("loading", loading);
    setIcon(icons::icon(loading ? QStringLiteral("loader") : icon_name_));
}

}  // namespace tarvintel_ui::components
